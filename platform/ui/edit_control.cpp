// The multi-line, read-only edit box: text, a selection (anchor and caret)
// and the first visible line. A line is 8 dialog units high (12 pixels), so
// the box shows as many lines as its height holds.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/control_impl.h"

namespace norvane::platform::detail {
namespace {

// Clicks and the visible line count both divide by this, so they agree on where a line lies.
constexpr int kLineHeight = 12;  // pixels: the dialog font's height

// Keeps only offsets and a line number; line starts are worked out from the current text at each
// use, so there is no table to refresh when the text changes.
class EditControl final : public CEdit {
 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_SETTEXT: {
        const LRESULT result = CEdit::DefWindowProc(message, wParam, lParam);
        // The old offsets could lie past the end of the new text, so selection and scroll position
        // start again at 0.
        anchor_ = caret_ = first_ = 0;
        return result;
      }
      case EM_SETSEL:
        SetSelection(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
      case EM_GETSEL: {
        // The caret may stand before the anchor, so the ends are sorted before they are reported.
        const auto low = static_cast<DWORD>(std::min(anchor_, caret_));
        const auto high = static_cast<DWORD>(std::max(anchor_, caret_));
        if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = low;
        if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = high;
        // The result has 16 bits for each end. The pointers above have already received the full
        // values, so a caller that passed them loses nothing.
        if (high > 0xFFFF) return -1;
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(low), static_cast<WORD>(high)));
      }
      case EM_SCROLLCARET:
        ScrollToLine(LineOf(caret_));
        return TRUE;
      case EM_GETFIRSTVISIBLELINE:
        return first_;
      case EM_GETLINECOUNT:
        return static_cast<LRESULT>(LineStarts().size());
      case EM_LINEINDEX: {
        const std::vector<int> starts = LineStarts();
        // Line -1 means the caret's line; a line outside the text gives -1.
        const int line = static_cast<int>(wParam) == -1 ? LineOf(caret_) : static_cast<int>(wParam);
        return line >= 0 && line < static_cast<int>(starts.size()) ? starts[line] : -1;
      }
      case EM_LINEFROMCHAR:
        return LineOf(static_cast<int>(wParam) == -1 ? caret_ : static_cast<int>(wParam));
      case EM_LINESCROLL:
        // Only the vertical amount is used; the horizontal one in wParam has no effect.
        SetFirstLine(first_ + static_cast<int>(lParam));
        return TRUE;
      case EM_SETREADONLY:
        // ModifyStyle takes the bits to remove first, then the bits to add.
        ModifyStyle(wParam ? 0 : ES_READONLY, wParam ? ES_READONLY : 0);
        return TRUE;
      case WM_SETFOCUS:
        NotifyParent(m_hWnd, EN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        NotifyParent(m_hWnd, EN_KILLFOCUS);
        return 0;
      case WM_LBUTTONDOWN:
        if (IsWindowInteractive(m_hWnd)) {
          // The caret goes to the clicked line before the focus arrives, so a
          // parent's EN_SETFOCUS handler has the last word.
          const int line = first_ + static_cast<SHORT>(HIWORD(lParam)) / kLineHeight;
          const std::vector<int> starts = LineStarts();
          // With first_ 4 and a click at y 30, the line is 4 + 30 / 12 = 6. A click below the text
          // lands on the last line; the clamp is valid because there is at least one line.
          anchor_ = caret_ = starts[std::clamp(line, 0, static_cast<int>(starts.size()) - 1)];
          InvalidateWindow(m_hWnd);
          platform::SetFocus(m_hWnd);
        }
        return 0;
      case WM_KEYDOWN:
        MoveCaret(static_cast<int>(wParam));
        return 0;
      default:
        return CEdit::DefWindowProc(message, wParam, lParam);
    }
  }

 private:
  const std::string& Text() { return FrameworkState().text; }

  std::vector<int> LineStarts() {
    std::vector<int> starts{0};
    const std::string& text = Text();
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') starts.push_back(static_cast<int>(i + 1));
    }
    return starts;
  }

  int LineOf(int index) {
    const std::vector<int> starts = LineStarts();
    return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), index) -
                            starts.begin()) -
           1;
  }

  int VisibleLines() {
    const RECT& r = FrameworkState().rect;
    // A height of 100 pixels shows 8 whole lines. The minimum of 1 keeps the page keys moving in a
    // very low box.
    return std::max(1, static_cast<int>(r.bottom - r.top) / kLineHeight);
  }

  void SetSelection(int start, int end) {
    const int length = static_cast<int>(Text().size());
    if (start == -1) {
      anchor_ = caret_;  // removes the selection, keeps the caret
    } else {
      anchor_ = std::clamp(start, 0, length);
      // With 10 characters, (0, -1) selects 0 to 10, while (8, 3) leaves the caret before the
      // anchor.
      caret_ = (end < 0 || end > length) ? length : end;
    }
    InvalidateWindow(m_hWnd);
  }

  void SetFirstLine(int line) {
    const int lines = static_cast<int>(LineStarts().size());
    const int last = std::max(0, lines - VisibleLines());
    const int first = std::clamp(line, 0, last);
    if (first == first_) return;
    first_ = first;
    InvalidateWindow(m_hWnd);
  }

  void ScrollToLine(int line) {
    if (line < first_) {
      SetFirstLine(line);
    } else if (line >= first_ + VisibleLines()) {
      SetFirstLine(line - VisibleLines() + 1);
    }
  }

  void MoveCaret(int key) {
    int delta = 0;
    switch (key) {
      case VK_UP:
        delta = -1;
        break;
      case VK_DOWN:
        delta = 1;
        break;
      case VK_PRIOR:
        delta = -VisibleLines();
        break;
      case VK_NEXT:
        delta = VisibleLines();
        break;
      default:
        return;
    }
    const std::vector<int> starts = LineStarts();
    const int line = std::clamp(LineOf(caret_) + delta, 0, static_cast<int>(starts.size()) - 1);
    // The caret goes to the line's start, so its column is lost and any selection collapses.
    anchor_ = caret_ = starts[line];
    ScrollToLine(line);
    InvalidateWindow(m_hWnd);
  }

  // Byte offsets into the text: the anchor is the selection's fixed end, the caret its moving end.
  // Equal values mean no selection.
  int anchor_ = 0;
  int caret_ = 0;
  // Zero-based index of the top line, not a text offset.
  int first_ = 0;
};

}  // namespace

std::unique_ptr<CWnd> MakeEditControl() {
  return std::make_unique<EditControl>();
}

}  // namespace norvane::platform::detail
