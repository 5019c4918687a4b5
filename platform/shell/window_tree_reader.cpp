/*
 * Walks a property sheet's window tree and fills one SheetSnapshot: caption and icon, the active
 * page's recognised child windows, the side picture, then the wizard buttons. Read drives the
 * rest; the small helpers each ask a window for one thing, such as its style, text or rectangle.
 * The view's lists and the lists of window handles grow in step, which ControlWindow and
 * ButtonWindow rely on. Converted texts, pictures and frames stay in the reader between calls, so
 * a later Read can hand on earlier results.
 */
#include "platform/shell/window_tree_reader.h"

#include <optional>

#include "platform/shell/shift_jis.h"
#include "platform/shell/side_picture.h"
#include "platform/ui/property_sheet.h"

namespace norvane::platform::shell {
namespace {

// Conversions kept before the cache starts afresh (the agreement text and a
// page's labels fit many times over).
constexpr std::size_t kCachedTexts = 256;
// Frames kept per animation (the version-up's clip has 17).
constexpr std::size_t kCachedFrames = 32;

// The table's order is the order in which Read lists the buttons; one the sheet lacks is left out.
constexpr struct {
  int id;
  WizardButton which;
} kWizardButtons[] = {{ID_WIZBACK, WizardButton::kBack},
                      {ID_WIZNEXT, WizardButton::kNext},
                      {ID_WIZFINISH, WizardButton::kFinish},
                      {IDCANCEL, WizardButton::kCancel}};

DWORD Style(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

// The bytes are still in the system's code page, so Read passes them through Utf8. A handle
// without a CWnd gives an empty text.
std::string TextOf(HWND hwnd) {
  std::string text;
  if (CWnd* window = CWnd::FromHandle(hwnd)) window->GetWindowText(text);
  return text;
}

// nullopt makes Read skip the child, so such a window appears in neither list.
std::optional<ControlKind> KindOf(HWND hwnd) {
  switch (GetWindowClass(hwnd)) {
    case WindowClass::Static:
      return ControlKind::kStatic;
    case WindowClass::Edit:
      return ControlKind::kEdit;
    case WindowClass::Progress:
      return ControlKind::kProgress;
    case WindowClass::Animation:
      return ControlKind::kAnimation;
    case WindowClass::Button:
      // One window class covers several controls, told apart by the type bits alone. Types not
      // named below count as push buttons.
      switch (Style(hwnd) & BS_TYPEMASK) {
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
          return ControlKind::kRadioButton;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
          return ControlKind::kCheckBox;
        case BS_GROUPBOX:
          return ControlKind::kGroupBox;
        default:
          return ControlKind::kPushButton;
      }
    default:
      return std::nullopt;
  }
}

// Turns edges into origin and size: left 10, top 20, right 60, bottom 34 gives {10, 20, 50, 14}.
DluRect DialogRectOf(HWND hwnd) {
  RECT r{};
  GetDialogRect(hwnd, &r);
  return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
          static_cast<int>(r.bottom - r.top)};
}

// A range of 0 to 200 at position 50 gives 25. Multiplying first keeps the fraction until the
// division, and an empty or reversed range returns 0 before it could divide by zero.
int ProgressPercent(HWND bar) {
  PBRANGE range;
  SendMessage(bar, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
  const int position = static_cast<int>(SendMessage(bar, PBM_GETPOS, 0, 0));
  if (range.iHigh <= range.iLow) return 0;
  return (position - range.iLow) * 100 / (range.iHigh - range.iLow);
}

// The page area of the sheet: every page is laid out in it, so the wizard
// keeps its size from page to page. It ends above the wizard buttons by the
// margin that the buttons keep from the sheet's right edge.
void PageArea(HWND sheet, HWND page, PageView& view) {
  // Set first, so that each early return below leaves the view at the page's own size.
  const DluRect own = DialogRectOf(page);
  view.widthDlu = own.width;
  view.heightDlu = own.height;
  const DluRect whole = DialogRectOf(sheet);
  HWND cancel = GetDlgItem(sheet, IDCANCEL);
  if (cancel == nullptr) return;
  const DluRect button = DialogRectOf(cancel);
  // In a sheet 300 wide, a Cancel button at x 243, y 170 and 50 wide leaves a margin of 7, so the
  // area is 163 high.
  const int margin = whole.width - (button.x + button.width);
  const int height = button.y - margin;
  // A button past the right edge, or an area smaller than the page, means this layout does not
  // hold.
  if (margin < 0 || height < own.height || whole.width < own.width) return;
  view.widthDlu = whole.width;
  view.heightDlu = height;
}

}  // namespace

// Index i must name the same control in both lists. The first match wins if an id repeats, and an
// id not in the snapshot gives nullptr.
HWND SheetSnapshot::ControlWindow(int id) const {
  for (std::size_t i = 0; i < view.controls.size() && i < controls.size(); ++i) {
    if (view.controls[i].id == id) return controls[i];
  }
  return nullptr;
}

HWND SheetSnapshot::ButtonWindow(WizardButton which) const {
  for (std::size_t i = 0; i < view.buttons.size() && i < buttons.size(); ++i) {
    if (view.buttons[i].which == which) return buttons[i];
  }
  return nullptr;
}

std::string WithoutMnemonic(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "A&&B" becomes "A&B", and a lone "&" at the end is dropped. Going byte by byte is fine in
    // UTF-8, where "&" never occurs inside a longer character.
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;  // "&&" keeps the second; "&N" keeps the N
    } else if (text[i] == '&') {
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

// The reference points into texts_ and dies when a later call clears the full cache, so use or
// copy it before calling again.
const std::string& WindowTreeReader::Utf8(const std::string& shiftJis) {
  auto it = texts_.find(shiftJis);
  if (it != texts_.end()) return it->second;
  if (texts_.size() >= kCachedTexts) texts_.clear();
  return texts_.emplace(shiftJis, ShiftJisToUtf8(shiftJis)).first->second;
}

std::shared_ptr<const PixelSurface> WindowTreeReader::SidePicture(HWND page) {
  const Surface* surface = GetWindowSurface(page);
  if (surface == nullptr) return nullptr;
  // A page that has not painted since has the stamp of the one searched.
  if (pictureRead_ &&
      (surface->Stamp() == pictureSource_.Stamp() || SameSideStrip(*surface, pictureSource_))) {
    return picture_;
  }
  // The whole surface is copied, as both its stamp and its pixels are needed next time. Recording
  // it before the search means a strip with nothing painted is remembered too, as a null picture_.
  pictureSource_ = *surface;
  pictureRead_ = true;
  std::optional<PixelSurface> picture = SidePictureOf(*surface, GetSysColor(COLOR_BTNFACE));
  if (!picture) {
    picture_ = nullptr;
    return nullptr;
  }
  // The same pixels keep the same object, so that the screen keeps the cells
  // it made of them.
  if (picture_ == nullptr || picture_->width != picture->width ||
      picture_->height != picture->height || picture_->pixels != picture->pixels) {
    picture_ = std::make_shared<const PixelSurface>(std::move(*picture));
  }
  return picture_;
}

std::shared_ptr<const PixelSurface> WindowTreeReader::FramePixels(HWND animation,
                                                                  const Surface& frame) {
  // With nine animations known, a tenth empties the whole map, which bounds what windows long gone
  // can hold.
  if (frames_.size() > 8 && frames_.find(animation) == frames_.end()) frames_.clear();
  std::vector<Frame>& known = frames_[animation];
  const std::uint64_t stamp = frame.Stamp();
  for (const Frame& f : known) {
    if (f.stamp == stamp) return f.pixels;
  }
  // The 33rd frame starts the list afresh. Pixels already handed out live on through their shared
  // pointers.
  if (known.size() >= kCachedFrames) known.clear();
  known.push_back(
      {stamp, std::make_shared<const PixelSurface>(PixelsOf(frame, GetSysColor(COLOR_BTNFACE)))});
  return known.back().pixels;
}

std::shared_ptr<const IconPixels> WindowTreeReader::Icon(HWND sheet) {
  const auto icon = reinterpret_cast<HICON>(SendMessage(sheet, WM_GETICON, ICON_BIG, 0));
  if (icon != iconOf_) {
    // Noted before decoding, so an icon that cannot be read is not tried again on each call.
    iconOf_ = icon;
    std::optional<IconPixels> pixels = icon != nullptr ? IconPixelsOf(icon) : std::nullopt;
    icon_ = pixels ? std::make_shared<const IconPixels>(std::move(*pixels)) : nullptr;
  }
  return icon_;
}

SheetSnapshot WindowTreeReader::Read(HWND sheetWindow) {
  SheetSnapshot snap;
  auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandle(sheetWindow));
  if (sheet == nullptr) return snap;
  snap.sheet = sheetWindow;
  snap.view.caption = Utf8(TextOf(sheetWindow));
  snap.icon = Icon(sheetWindow);
  snap.pageIndex = sheet->GetActiveIndex();
  snap.inputEpoch = InputEpoch(sheetWindow);
  CPropertyPage* page = sheet->GetActivePage();
  HWND pageWindow = page != nullptr ? page->m_hWnd : nullptr;
  // Asked once, so that controls and buttons are all compared with the same window.
  const HWND focus = GetFocus();

  if (pageWindow != nullptr) {
    PageArea(sheetWindow, pageWindow, snap.view);
    bool first = true;
    for (HWND child : GetChildWindows(pageWindow)) {
      const std::optional<ControlKind> kind = KindOf(child);
      if (!kind) continue;
      const DWORD style = Style(child);
      ControlView c;
      c.id = GetDlgCtrlID(child);
      c.kind = *kind;
      c.rect = DialogRectOf(child);
      c.visible = (style & WS_VISIBLE) != 0;
      c.enabled = (style & WS_DISABLED) == 0;
      c.focused = child == focus;
      // The first recognised control opens a group even without WS_GROUP, so every later control
      // belongs to one.
      c.groupStart = first || (style & WS_GROUP) != 0;
      first = false;
      // Refers into the cache; the switch copies from it before the next Utf8 call can clear it.
      const std::string& text = Utf8(TextOf(child));
      switch (c.kind) {
        case ControlKind::kStatic:
          c.text = WithoutMnemonic(text);
          c.centred = (style & SS_TYPEMASK) == SS_CENTER;
          c.sunken =
              (static_cast<DWORD>(GetWindowLong(child, GWL_EXSTYLE)) & WS_EX_CLIENTEDGE) != 0 ||
              (style & SS_SUNKEN) != 0;
          break;
        case ControlKind::kEdit:
          c.text = text;  // an edit box shows its text as it is
          c.firstLine = static_cast<int>(SendMessage(child, EM_GETFIRSTVISIBLELINE, 0, 0));
          break;
        case ControlKind::kProgress:
          c.position = ProgressPercent(child);
          break;
        case ControlKind::kAnimation:
          c.playing = SendMessage(child, ACM_ISPLAYING, 0, 0) != FALSE;
          if (const Surface* frame = GetWindowSurface(child); frame && frame->width() > 0) {
            c.picture = FramePixels(child, *frame);
          }
          break;
        default:
          c.text = WithoutMnemonic(text);
          c.checked = SendMessage(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
          break;
      }
      snap.view.controls.push_back(std::move(c));
      snap.controls.push_back(child);
    }
    snap.sidePicture = SidePicture(pageWindow);
    // A plain pointer to the object that snap.sidePicture keeps alive, so the view must not
    // outlive that owner.
    snap.view.sidePicture = snap.sidePicture.get();
  }

  // The buttons belong to the sheet, so they are read even when there is no page window.
  for (const auto& b : kWizardButtons) {
    HWND button = GetDlgItem(sheetWindow, b.id);
    if (button == nullptr) continue;
    const DWORD style = Style(button);
    ButtonView v;
    v.which = b.which;
    v.label = WithoutMnemonic(Utf8(TextOf(button)));
    v.visible = (style & WS_VISIBLE) != 0;
    v.enabled = (style & WS_DISABLED) == 0;
    v.focused = button == focus;
    snap.view.buttons.push_back(std::move(v));
    snap.buttons.push_back(button);
    snap.buttonRects.push_back(DialogRectOf(button));
  }
  return snap;
}

}  // namespace norvane::platform::shell
