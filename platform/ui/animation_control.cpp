// The animation control: opens an RLE8 AVI resource of type "AVI" (ACM_OPEN
// with the resource instance and the resource's id; both 0 close it), shows
// its first frame, and plays a range of frames a number of times or without
// end (ACM_PLAY) by a timer of its own at the clip's frame rate. The frame
// shown is the control's surface; the control takes the clip's size unless
// ACS_CENTER is set.
#include <memory>

#include "platform/ui/avi.h"
#include "platform/ui/control_impl.h"

namespace norvane::platform::detail {
namespace {

constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kForeverRepeat = 0xFFFFFFFF;

class AnimationControl final : public CAnimateCtrl {
 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case ACM_OPEN:
        return Open(wParam, lParam);
      case ACM_PLAY:
        return Play(static_cast<UINT>(wParam), static_cast<DWORD>(lParam));
      case ACM_STOP:
        StopPlaying();
        return TRUE;
      case ACM_ISPLAYING:
        return playing_ ? TRUE : FALSE;
      case WM_TIMER:
        if (wParam == kFrameTimer) Step();
        return 0;
      case WM_PAINT:
        // The frame is drawn when it changes; painting must not erase it.
        ValidateWindow(m_hWnd);
        return 0;
      case WM_DESTROY:
        CloseClip();
        return 0;
      default:
        return CAnimateCtrl::DefWindowProc(message, wParam, lParam);
    }
  }

 private:
  LRESULT Open(WPARAM instance, LPARAM name) {
    CloseClip();
    if (name == 0) return instance == 0 ? TRUE : FALSE;
    HMODULE module = reinterpret_cast<HMODULE>(instance);
    HRSRC resource = FindResource(module, reinterpret_cast<LPCSTR>(name), "AVI");
    if (resource == nullptr) return FALSE;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
    if (data == nullptr) return FALSE;
    auto clip = ParseRle8Avi({data, SizeofResource(module, resource)});
    if (!clip) return FALSE;
    clip_ = std::make_unique<AviClip>(std::move(*clip));
    decoder_ = std::make_unique<AviFrameDecoder>(clip_.get());
    detail::WindowState& state = FrameworkState();
    if ((state.style & ACS_CENTER) == 0) {
      state.rect.right = state.rect.left + clip_->width;
      state.rect.bottom = state.rect.top + clip_->height;
    }
    state.surface = std::make_unique<Surface>(clip_->width, clip_->height);
    Show(0);
    if (state.style & ACS_AUTOPLAY) Play(kForeverRepeat, MAKELONG(0, 0xFFFF));
    return TRUE;
  }

  LRESULT Play(UINT repeat, DWORD range) {
    if (!clip_) return FALSE;
    const int last = static_cast<int>(clip_->frames.size()) - 1;
    const int from = LOWORD(range);
    const int to = HIWORD(range) == 0xFFFF ? last : HIWORD(range);
    if (from > to || to > last) return FALSE;
    StopPlaying();
    from_ = from;
    to_ = to;
    Show(from);
    if (repeat == 0 || from == to) return TRUE;  // shows the frame only
    remaining_ = repeat;
    playing_ = true;
    const UINT period = (clip_->microSecPerFrame + 500) / 1000;
    platform::SetTimer(m_hWnd, kFrameTimer, period > 0 ? period : 1);
    return TRUE;
  }

  void Step() {
    if (!playing_) return;
    if (current_ < to_) {
      Show(current_ + 1);
    } else if (remaining_ == kForeverRepeat || --remaining_ > 0) {
      Show(from_);
    } else {
      StopPlaying();  // the last frame stays
    }
  }

  void Show(int frame) {
    current_ = frame;
    *FrameworkState().surface = decoder_->Frame(frame);
    InvalidateWindow(m_hWnd);
  }

  void StopPlaying() {
    if (playing_) platform::KillTimer(m_hWnd, kFrameTimer);
    playing_ = false;
  }

  void CloseClip() {
    StopPlaying();
    if (!clip_) return;
    decoder_.reset();
    clip_.reset();
    detail::WindowState& state = FrameworkState();
    state.surface = std::make_unique<Surface>(state.rect.right - state.rect.left,
                                              state.rect.bottom - state.rect.top, state.background);
    InvalidateWindow(m_hWnd);
  }

  std::unique_ptr<AviClip> clip_;
  std::unique_ptr<AviFrameDecoder> decoder_;
  bool playing_ = false;
  int from_ = 0;
  int to_ = 0;
  int current_ = 0;
  UINT remaining_ = 0;
};

}  // namespace

std::unique_ptr<CWnd> MakeAnimationControl() {
  return std::make_unique<AnimationControl>();
}

}  // namespace norvane::platform::detail
