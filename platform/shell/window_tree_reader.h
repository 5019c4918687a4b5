// Reads what the wizard shows from the window tree: the sheet's caption, the
// active page with its controls (kind, dialog rectangle, text, state), the
// side picture, the wizard buttons. Texts are converted from the system's
// Shift_JIS to UTF-8, and the "&" of a mnemonic is dropped as the screen
// shows it ("次へ(&N) >" reads "次へ(N) >").
//
// User-interface thread only, as everything that touches the tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/surface.h"

#include "platform/shell/sheet_snapshot.h"

namespace norvane::platform::shell {

class WindowTreeReader {
 public:
  // An empty snapshot (no page) for a window that is not a live sheet.
  SheetSnapshot Read(HWND sheet);

 private:
  // Converted texts are kept: most of them stay the same from one read to
  // the next.
  const std::string& Utf8(const std::string& shiftJis);
  std::shared_ptr<const PixelSurface> SidePicture(HWND page);
  std::shared_ptr<const PixelSurface> FramePixels(HWND animation, const Surface& frame);
  std::shared_ptr<const IconPixels> Icon(HWND sheet);

  std::unordered_map<std::string, std::string> texts_;
  std::shared_ptr<const PixelSurface> picture_;
  // The page's pixels that picture_ was found in: a page that has not
  // repainted is not searched again.
  Surface pictureSource_;
  bool pictureRead_ = false;  // pictureSource_ has been searched (a page may have none)
  // Each animation's frames as they were converted, by the stamp of the
  // frame's surface: a clip that loops is converted once, and a frame shown
  // again is handed on as the same object.
  struct Frame {
    std::uint64_t stamp = 0;
    std::shared_ptr<const PixelSurface> pixels;
  };
  std::unordered_map<HWND, std::vector<Frame>> frames_;
  HICON iconOf_ = nullptr;  // the icon that icon_ was read from
  std::shared_ptr<const IconPixels> icon_;
};

// "&&" is a plain "&"; a single "&" marks the next character as the mnemonic.
std::string WithoutMnemonic(const std::string& text);

}  // namespace norvane::platform::shell
