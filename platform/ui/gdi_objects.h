// The framework's wrappers of GDI objects: CBitmap (owns its bitmap), CDC (a
// memory DC it made, or a DC it was given), CPaintDC (BeginPaint/EndPaint
// around a paint handler).
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/message_map.h"

namespace norvane::platform {

class CWnd;

class CGdiObject : public CObject {
 public:
  CGdiObject() = default;
  ~CGdiObject() override;  // deletes the attached object
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  HGDIOBJ m_hObject = nullptr;
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  BOOL Attach(HGDIOBJ object);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  int GetObject(int bufferSize, void* buffer) const;
};

class CBitmap : public CGdiObject {
 public:
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
  // From the program's resources (RT_BITMAP). FALSE, and nothing attached,
  // when it cannot be loaded; the last error tells why.
  BOOL LoadBitmap(UINT id);
  BOOL LoadBitmap(LPCSTR name);
  BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
  int GetBitmap(BITMAP* info) const;
};

class CDC : public CObject {
 public:
  CDC() = default;
  ~CDC() override;  // deletes a DC that CreateCompatibleDC made
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = nullptr;
  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }

  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();
  // Returns the previously selected bitmap as a wrapper that this DC keeps
  // (without owning the bitmap) until it is destroyed; nullptr on failure.
  CBitmap* SelectObject(CBitmap* bitmap);
  HGDIOBJ SelectObject(HGDIOBJ object);
  BOOL TransparentBlt(int xDest, int yDest, int widthDest, int heightDest, CDC* src, int xSrc,
                      int ySrc, int widthSrc, int heightSrc, UINT transparent);
  COLORREF GetPixel(int x, int y) const;
  COLORREF SetPixel(int x, int y, COLORREF color);

 private:
  bool owned_ = false;
  std::vector<std::unique_ptr<CBitmap>> previous_;
};

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* window);
  ~CPaintDC() override;

  PAINTSTRUCT m_ps;

 private:
  HWND hwnd_;
};

}  // namespace norvane::platform
