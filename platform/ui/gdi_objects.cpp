/*
 * Wraps the handle functions in objects that release what they hold when destroyed. CGdiObject
 * owns its handle until Detach or a successful delete. CDC deletes only a DC it created, while
 * CPaintDC pairs BeginPaint in its constructor with EndPaint in its destructor.
 */
#include "platform/ui/gdi_objects.h"

#include "platform/ui/app.h"
#include "platform/ui/window.h"

namespace norvane::platform {

CGdiObject::~CGdiObject() {
  DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (m_hObject != nullptr || object == nullptr) return FALSE;
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ object = m_hObject;
  m_hObject = nullptr;
  return object;
}

BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  // Deletion is refused while the bitmap is selected into a DC. The handle is then kept, so the
  // call can be repeated after the bitmap is selected out.
  const BOOL ok = platform::DeleteObject(m_hObject);
  if (ok) m_hObject = nullptr;
  return ok;
}

int CGdiObject::GetObject(int bufferSize, void* buffer) const {
  return platform::GetObject(m_hObject, bufferSize, buffer);
}

BOOL CBitmap::LoadBitmap(UINT id) {
  return LoadBitmap(MAKEINTRESOURCE(static_cast<WORD>(id)));
}

BOOL CBitmap::LoadBitmap(LPCSTR name) {
  // Checked before loading: Attach would refuse a second handle and leave the new bitmap without
  // an owner. A failed load yields null, which Attach turns into FALSE.
  if (m_hObject != nullptr) return FALSE;
  return Attach(platform::LoadBitmap(AfxGetResourceHandle(), name));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  if (m_hObject != nullptr) return FALSE;
  return Attach(platform::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

int CBitmap::GetBitmap(BITMAP* info) const {
  return GetObject(static_cast<int>(sizeof(BITMAP)), info);
}

CDC::~CDC() {
  // The wrappers only borrow their bitmaps, and ~CBitmap would delete them, so each is detached
  // first.
  for (auto& wrapper : previous_) wrapper->Detach();
  if (owned_) DeleteDC();
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  if (m_hDC != nullptr) return FALSE;
  m_hDC = platform::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
  owned_ = m_hDC != nullptr;
  return m_hDC != nullptr ? TRUE : FALSE;
}

BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr) return FALSE;
  const BOOL ok = platform::DeleteDC(m_hDC);
  m_hDC = nullptr;
  owned_ = false;
  return ok;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  HGDIOBJ previous = SelectObject(bitmap != nullptr ? bitmap->m_hObject : nullptr);
  if (previous == nullptr) return nullptr;
  auto wrapper = std::make_unique<CBitmap>();
  wrapper->m_hObject = previous;
  previous_.push_back(std::move(wrapper));
  // The pointer stays valid as the vector grows, because growth moves the unique_ptrs and not the
  // wrappers.
  return previous_.back().get();
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
  return platform::SelectObject(m_hDC, object);
}

BOOL CDC::TransparentBlt(int xDest, int yDest, int widthDest, int heightDest, CDC* src, int xSrc,
                         int ySrc, int widthSrc, int heightSrc, UINT transparent) {
  return platform::TransparentBlt(m_hDC, xDest, yDest, widthDest, heightDest,
                                  src ? src->m_hDC : nullptr, xSrc, ySrc, widthSrc, heightSrc,
                                  transparent);
}

COLORREF CDC::GetPixel(int x, int y) const {
  return platform::GetPixel(m_hDC, x, y);
}
COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
  return platform::SetPixel(m_hDC, x, y, color);
}

CPaintDC::CPaintDC(CWnd* window) : hwnd_(window ? window->m_hWnd : nullptr) {
  m_hDC = BeginPaint(hwnd_, &m_ps);
}

CPaintDC::~CPaintDC() {
  // `owned_` stays false here, so the base destructor does not call DeleteDC; EndPaint releases
  // the DC recorded in m_ps.
  if (m_hDC != nullptr) EndPaint(hwnd_, &m_ps);
  m_hDC = nullptr;
}

}  // namespace norvane::platform
