// GDI: device contexts over a window's pixel surface or over a bitmap, 24-bit
// bitmaps loaded from RT_BITMAP resources, and TransparentBlt, as the pages
// paint their side picture:
//
//   BeginPaint (the background already erased) -> memory DC -> SelectObject
//   (the bitmap) -> TransparentBlt to the window's DC -> select back ->
//   DeleteDC -> EndPaint
//
// A failed call returns FALSE or nullptr and sets the thread's last error
// (ERROR_INVALID_HANDLE for a handle that is not a live object of the right
// kind, ERROR_INVALID_PARAMETER for a bad size or rectangle, the resource
// errors for a missing or unreadable bitmap).
#pragma once

#include "platform/res/resource.h"
#include "platform/ui/surface.h"
#include "platform/ui/ui_types.h"

namespace norvane::platform {

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;  // FALSE: WM_ERASEBKGND has erased the background
  RECT rcPaint{};
};

struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 0;
  WORD bmBitsPixel = 0;
  void* bmBits = nullptr;
};

// Sends WM_ERASEBKGND (the default fills the surface with the window's
// background colour) and validates the window.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

// A memory DC holds a 1 × 1 bitmap until another is selected into it.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Selects a bitmap into a memory DC and returns the previous one; a bitmap
// can be selected into one DC at a time.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Fails for a bitmap that is selected into a DC.
BOOL DeleteObject(HGDIOBJ object);
// BITMAP for a bitmap; with `buffer` nullptr, the size it needs.
int GetObject(HGDIOBJ object, int bufferSize, void* buffer);

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

// Copies the source rectangle to the destination rectangle (stretched, nearest
// pixel, when the sizes differ), leaving the destination's pixels where the
// source has `transparent`. The source rectangle must lie within the source;
// the destination is clipped to its surface.
BOOL TransparentBlt(HDC dest, int xDest, int yDest, int widthDest, int heightDest, HDC src,
                    int xSrc, int ySrc, int widthSrc, int heightSrc, UINT transparent);

// For the front-ends and tests: the pixels of a bitmap.
const Surface* GetBitmapSurface(HBITMAP bitmap);

}  // namespace norvane::platform
