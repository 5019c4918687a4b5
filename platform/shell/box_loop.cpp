#include "platform/shell/box_loop.h"

#include "platform/win/win.h"

namespace norvane::platform::shell {

int RunBoxLoop(const BoxLoop& loop, int fallback) {
  for (;;) {
    loop.refresh();
    if (const std::optional<int> answer = loop.takeAnswer()) return *answer;
    if (loop.ending()) return fallback;  // the box cannot be answered
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside the box
        return fallback;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      continue;
    }
    loop.wait();
  }
}

}  // namespace norvane::platform::shell
