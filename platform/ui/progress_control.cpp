// The progress bar: a position kept within its range (0 to 100 unless set).
#include <algorithm>

#include "platform/ui/control_impl.h"

namespace norvane::platform::detail {
namespace {

class ProgressControl final : public CProgressCtrl {
 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case PBM_SETRANGE:
        // LOWORD and HIWORD give unsigned 16-bit limits, so a negative limit can only come through
        // PBM_SETRANGE32.
        return SetRangeTo(LOWORD(static_cast<std::uintptr_t>(lParam)),
                          HIWORD(static_cast<std::uintptr_t>(lParam)));
      case PBM_SETRANGE32:
        return SetRangeTo(static_cast<int>(wParam), static_cast<int>(lParam));
      case PBM_GETRANGE:
        if (lParam != 0) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{low_, high_};
        return wParam ? low_ : high_;
      case PBM_SETPOS:
        return MoveTo(static_cast<int>(wParam));
      case PBM_DELTAPOS:
        return MoveTo(position_ + static_cast<int>(wParam));
      case PBM_GETPOS:
        return position_;
      default:
        return CProgressCtrl::DefWindowProc(message, wParam, lParam);
    }
  }

 private:
  // The result packs the old limits into two 16-bit words, so larger limits are cut there although
  // they are stored in full.
  LRESULT SetRangeTo(int low, int high) {
    const auto previous =
        static_cast<LRESULT>(MAKELONG(static_cast<WORD>(low_), static_cast<WORD>(high_)));
    low_ = low;
    high_ = high;
    // The new limits must already be stored, because MoveTo clamps against them: position 80 under
    // a new range of 0 to 50 becomes 50.
    MoveTo(position_);
    InvalidateWindow(m_hWnd);
    return previous;
  }

  LRESULT MoveTo(int position) {
    const int previous = position_;
    // std::clamp needs an ordered pair; with low 10 and high 5 the upper bound becomes 10, and so
    // does the position.
    position_ = std::clamp(position, low_, std::max(low_, high_));
    if (position_ != previous) InvalidateWindow(m_hWnd);
    return previous;
  }

  int low_ = 0;
  int high_ = 100;
  int position_ = 0;
};

}  // namespace

std::unique_ptr<CWnd> MakeProgressControl() {
  return std::make_unique<ProgressControl>();
}

}  // namespace norvane::platform::detail
