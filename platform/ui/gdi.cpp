/*
 * Resolves handles to bitmaps and device contexts held in two tables, and draws on the surfaces
 * behind them. A drawing call goes from the DC's handle through TargetOf to a Surface, which
 * belongs either to a window or to the bitmap selected into a memory DC. Selection is recorded at
 * both ends, in the context's `selected` and the bitmap's `selectedInto`, and the two must stay in
 * step. A bitmap has to leave its DC, by another selection or by DeleteDC, before DeleteObject
 * accepts it.
 */
#include "platform/ui/gdi.h"

#include <memory>

#include "platform/ui/bmp.h"
#include "platform/ui/handle_table.h"
#include "platform/ui/ui_errors.h"
#include "platform/ui/window.h"

namespace norvane::platform {
namespace {

struct Bitmap {
  Surface pixels;
  HDC selectedInto = nullptr;
  bool isDefault = false;  // a memory DC's own 1 × 1 bitmap
};

// Either `window` is set and both bitmap handles are null, or `window` is null and both handles
// are set; the code tells the two kinds apart by testing `window`.
struct DeviceContext {
  HWND window = nullptr;       // a window DC
  HBITMAP selected = nullptr;  // a memory DC
  HBITMAP own = nullptr;       // the memory DC's default bitmap
};

detail::HandleTable<Bitmap>& Bitmaps() {
  static detail::HandleTable<Bitmap> table;
  return table;
}

detail::HandleTable<DeviceContext>& Contexts() {
  static detail::HandleTable<DeviceContext> table;
  return table;
}

DeviceContext* ContextOrError(HDC dc) {
  DeviceContext* context = Contexts().Find(dc);
  if (context == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return context;
}

// The pixels a DC draws on; nullptr (and the last error) when they are gone.
Surface* TargetOf(HDC dc) {
  DeviceContext* context = ContextOrError(dc);
  if (context == nullptr) return nullptr;
  if (context->window != nullptr) {
    detail::WindowState* state = detail::StateOf(context->window);
    if (state == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    // A window without a surface gets one here, from its current size and background colour, so
    // even GetPixel can create it.
    if (!state->surface) {
      state->surface =
          std::make_unique<Surface>(state->rect.right - state->rect.left,
                                    state->rect.bottom - state->rect.top, state->background);
    }
    return state->surface.get();
  }
  Bitmap* bitmap = Bitmaps().Find(context->selected);
  if (bitmap == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &bitmap->pixels;
}

HBITMAP AddBitmap(Surface pixels) {
  auto bitmap = std::make_unique<Bitmap>();
  bitmap->pixels = std::move(pixels);
  return Bitmaps().Add<HBITMAP>(std::move(bitmap));
}

}  // namespace

HDC GetDC(HWND hwnd) {
  if (detail::StateOf(hwnd) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto context = std::make_unique<DeviceContext>();
  context->window = hwnd;
  return Contexts().Add<HDC>(std::move(context));
}

// The window argument is ignored. A memory DC is refused with 0 and stays alive, since its default
// bitmap must go with it, which DeleteDC sees to.
int ReleaseDC(HWND, HDC dc) {
  DeviceContext* context = ContextOrError(dc);
  if (context == nullptr || context->window == nullptr) return 0;
  Contexts().Remove(dc);
  return 1;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  if (paint == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HDC dc = GetDC(hwnd);
  if (dc == nullptr) return nullptr;
  paint->hdc = dc;
  // The DC has to exist before this message, which carries it in wParam for the handler to draw
  // on. A nonzero reply means erased, so fErase becomes FALSE.
  paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  GetClientRect(hwnd, &paint->rcPaint);
  ValidateWindow(hwnd);
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  return ReleaseDC(hwnd, paint->hdc) != 0 ? TRUE : FALSE;
}

HDC CreateCompatibleDC(HDC dc) {
  if (dc != nullptr && ContextOrError(dc) == nullptr) return nullptr;
  // Bitmap and DC refer to each other: the bitmap is added first to give the DC its handle, and
  // the link back is filled in once the DC's own handle is known.
  HBITMAP own = AddBitmap(Surface(1, 1, RGB(0, 0, 0)));
  auto context = std::make_unique<DeviceContext>();
  context->selected = own;
  context->own = own;
  HDC memory = Contexts().Add<HDC>(std::move(context));
  Bitmap* bitmap = Bitmaps().Find(own);
  bitmap->isDefault = true;
  bitmap->selectedInto = memory;
  return memory;
}

BOOL DeleteDC(HDC dc) {
  DeviceContext* context = ContextOrError(dc);
  if (context == nullptr) return FALSE;
  // Clearing the link lets DeleteObject accept a caller's bitmap that was still selected. For a
  // window DC both bitmap handles are null and nothing is found. The default bitmap is removed
  // even when another one is selected, because DeleteObject refuses it.
  if (Bitmap* selected = Bitmaps().Find(context->selected)) selected->selectedInto = nullptr;
  if (context->own != nullptr) Bitmaps().Remove(context->own);
  Contexts().Remove(dc);
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContext* context = ContextOrError(dc);
  if (context == nullptr) return nullptr;
  auto wanted = static_cast<HBITMAP>(object);
  Bitmap* bitmap = Bitmaps().Find(wanted);
  if (bitmap == nullptr || context->window != nullptr) {
    // Only bitmaps exist here, and only a memory DC takes one.
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (bitmap->selectedInto != nullptr && bitmap->selectedInto != dc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A default bitmap fits only the DC that made it, because deleting that DC removes it.
  if (bitmap->isDefault && wanted != context->own) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HBITMAP previous = context->selected;
  // The old link is cleared before the new one is set: when both are the same bitmap, the reverse
  // order would leave it marked as unselected.
  if (Bitmap* old = Bitmaps().Find(previous)) old->selectedInto = nullptr;
  bitmap->selectedInto = dc;
  context->selected = wanted;
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  auto handle = static_cast<HBITMAP>(object);
  Bitmap* bitmap = Bitmaps().Find(handle);
  if (bitmap == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (bitmap->selectedInto != nullptr || bitmap->isDefault) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Bitmaps().Remove(handle);
  return TRUE;
}

int GetObject(HGDIOBJ object, int bufferSize, void* buffer) {
  Bitmap* bitmap = Bitmaps().Find(static_cast<HBITMAP>(object));
  if (bitmap == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (buffer == nullptr) return static_cast<int>(sizeof(BITMAP));
  if (bufferSize < static_cast<int>(sizeof(BITMAP))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto* info = static_cast<BITMAP*>(buffer);
  *info = BITMAP{};
  info->bmWidth = bitmap->pixels.width();
  info->bmHeight = bitmap->pixels.height();
  // Rows are counted as padded to a multiple of 4 bytes: 5 pixels take 15 bytes, (15 + 3) / 4
  // gives 4, and 4 × 4 gives 16. bmBits stays null.
  info->bmWidthBytes = ((bitmap->pixels.width() * 3 + 3) / 4) * 4;
  info->bmPlanes = 1;
  info->bmBitsPixel = 24;
  return static_cast<int>(sizeof(BITMAP));
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
  HRSRC resource = FindResource(instance, name, RT_BITMAP);
  if (resource == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
  Surface pixels;
  if (data == nullptr || !DecodeBmp({data, SizeofResource(instance, resource)}, &pixels)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return AddBitmap(std::move(pixels));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (ContextOrError(dc) == nullptr) return nullptr;
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return AddBitmap(Surface(width, height, RGB(0, 0, 0)));
}

COLORREF GetPixel(HDC dc, int x, int y) {
  Surface* target = TargetOf(dc);
  return target != nullptr ? target->Pixel(x, y) : CLR_INVALID;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  Surface* target = TargetOf(dc);
  if (target == nullptr || !target->Contains(x, y)) return CLR_INVALID;
  target->SetPixel(x, y, color);
  return color;
}

BOOL TransparentBlt(HDC dest, int xDest, int yDest, int widthDest, int heightDest, HDC src,
                    int xSrc, int ySrc, int widthSrc, int heightSrc, UINT transparent) {
  Surface* to = TargetOf(dest);
  Surface* from = to != nullptr ? TargetOf(src) : nullptr;
  if (to == nullptr || from == nullptr) return FALSE;
  // The sizes are compared with what remains after xSrc and ySrc, already known to be
  // non-negative, so no sum can overflow.
  if (widthDest <= 0 || heightDest <= 0 || widthSrc <= 0 || heightSrc <= 0 || xSrc < 0 ||
      ySrc < 0 || widthSrc > from->width() - xSrc || heightSrc > from->height() - ySrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const COLORREF key = transparent & 0x00FFFFFF;
  for (int dy = 0; dy < heightDest; ++dy) {
    // The division rounds down: 2 source rows over 4 destination rows give 0, 0, 1, 1 for dy 0 to
    // 3, so the result stays below heightSrc. The product is taken as long long because two large
    // ints could overflow.
    const int sy = ySrc + static_cast<int>(static_cast<long long>(dy) * heightSrc / heightDest);
    for (int dx = 0; dx < widthDest; ++dx) {
      const int sx = xSrc + static_cast<int>(static_cast<long long>(dx) * widthSrc / widthDest);
      const COLORREF c = from->Pixel(sx, sy);
      if (c != key) to->SetPixel(xDest + dx, yDest + dy, c);
    }
  }
  return TRUE;
}

const Surface* GetBitmapSurface(HBITMAP bitmap) {
  Bitmap* b = Bitmaps().Find(bitmap);
  return b != nullptr ? &b->pixels : nullptr;
}

}  // namespace norvane::platform
