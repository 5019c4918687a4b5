#include "platform/gtk/gtk_view.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/clock/clock.h"
#include "platform/gtk/sheet_layout.h"
#include "platform/shell/elapsed_time.h"
#include "platform/shell/lock_watch.h"
#include "platform/ui/front_end.h"
#include "platform/ui/message_box.h"
#include "platform/win/messages.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace norvane::platform::gtk {
namespace {

using shell::ControlKind;
using shell::WizardButton;

// The dialog font of the templates (9 points) in the Japanese face the
// machine has; the base units are measured from it.
constexpr const char* kCss =
    "window.norvane, window.norvane * { font-family: \"Noto Sans CJK JP\", \"IPAGothic\", "
    "sans-serif; font-size: 9pt; }\n"
    "window.norvane button { padding: 0; min-height: 0; min-width: 0; }\n"
    "window.norvane checkbutton { padding: 0; min-height: 0; }\n"
    "window.norvane checkbutton check, window.norvane checkbutton radio "
    "{ margin: 0 4px 0 0; min-width: 12px; min-height: 12px; padding: 0; }\n"
    "window.norvane progressbar trough, window.norvane progressbar progress "
    "{ min-height: 8px; }\n"
    "window.norvane progressbar > trough { min-width: 0; }\n"
    "window.norvane label.sunken { border: 1px solid #8a8a8a; background: #ffffff; }\n"
    "window.norvane frame.group { padding: 0; }\n"
    "window.norvane .status { padding: 2px 6px; }\n";

// How often GTK takes a frame at most; the animation's pace is far slower.
constexpr guint kFrameIntervalMs = 30;
constexpr auto kNoteShown = std::chrono::seconds(4);

std::chrono::steady_clock::time_point ScreenNow() {
  return std::chrono::steady_clock::now();  // clock-exempt: the screen's pace, not the program's
}

struct BoxLabel {
  int id;
  const char* label;
};
constexpr BoxLabel kBoxLabels[] = {
    {IDOK, "OK"},           {IDCANCEL, "キャンセル"},
    {IDABORT, "中止(_A)"},  {IDRETRY, "再試行(_R)"},
    {IDIGNORE, "無視(_I)"}, {IDYES, "はい(_Y)"},
    {IDNO, "いいえ(_N)"},
};

const char* BoxLabelOf(int id) {
  for (const BoxLabel& b : kBoxLabels) {
    if (b.id == id) return b.label;
  }
  return "OK";
}

const char* IconNameOf(UINT icon) {
  switch (icon) {
    case MB_ICONQUESTION:
      return "dialog-question";
    case MB_ICONEXCLAMATION:
      return "dialog-warning";
    case MB_ICONINFORMATION:
      return "dialog-information";
    case MB_ICONHAND:
      return "dialog-error";
    default:
      return nullptr;
  }
}

// A picture drawn pixel for pixel: white is left out (the page's pictures
// are painted over the background with white transparent), and scaling to a
// high-density display keeps the pixels square.
struct Picture {
  shell::PixelSurface pixels;
  cairo_surface_t* surface = nullptr;
  ~Picture() {
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
};

// Into a surface of the picture's size.
void CopyPixels(const shell::PixelSurface& p, cairo_surface_t* s) {
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < p.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < p.width; ++x) {
      const std::uint32_t rgb = p.At(x, y);
      row[x] = rgb == shell::kTransparentWhite ? 0u : (0xFF000000u | rgb);
    }
  }
  cairo_surface_mark_dirty(s);
}

// Centred in its place (the animation's box is larger than its clip), on
// whole pixels.
void DrawPicture(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
  auto* picture = static_cast<Picture*>(data);
  if (picture == nullptr || picture->surface == nullptr) return;
  cairo_set_source_surface(cr, picture->surface, std::max(0, (width - picture->pixels.width) / 2),
                           std::max(0, (height - picture->pixels.height) / 2));
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
}

constexpr const char* kPictureKey = "norvane-picture";

// An animation's next frame is written into the surface of the last one:
// the area keeps its drawing function, and nothing is allocated per frame.
void SetPicture(GtkWidget* area, const shell::PixelSurface& pixels) {
  auto* picture = static_cast<Picture*>(g_object_get_data(G_OBJECT(area), kPictureKey));
  if (picture == nullptr || picture->pixels.width != pixels.width ||
      picture->pixels.height != pixels.height) {
    picture = new Picture;  // owned by the drawing area from here
    picture->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
    g_object_set_data(G_OBJECT(area), kPictureKey, picture);
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), DrawPicture, picture,
                                   [](gpointer p) { delete static_cast<Picture*>(p); });
  }
  picture->pixels = pixels;
  CopyPixels(picture->pixels, picture->surface);
  gtk_widget_queue_draw(area);
}

// The system's texts end their lines in CR LF, as Windows draws them; GTK
// takes LF alone.
std::string Lines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

// The characters of the longest line of a UTF-8 text.
int LongestLine(const std::string& text) {
  int longest = 0;
  int line = 0;
  for (unsigned char ch : text) {
    if (ch == '\n') {
      line = 0;
    } else if ((ch & 0xC0) != 0x80) {
      longest = std::max(longest, ++line);
    }
  }
  return longest;
}

constexpr int kBoxLineChars = 60;

// A text that its rectangle cannot hold in the window's font (whose lines
// and glyphs differ from the template's font) is set a little smaller, so
// that nothing is cut off and nothing runs into the next control.
void FitLabel(GtkWidget* label, const PixelRect& rect) {
  const char* text = gtk_label_get_text(GTK_LABEL(label));
  PangoLayout* layout = gtk_widget_create_pango_layout(label, text);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_width(layout, rect.width * PANGO_SCALE);
  // Past a fifth smaller, a text is better whole at its size: its label then
  // grows down into the room below it (the failure's reason, two lines in a
  // place for one).
  double scale = 1.0;
  bool fits = false;
  for (; scale > 0.79 && !fits; scale -= 0.05) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_scale_new(scale));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    fits = height <= rect.height;
    if (fits) break;
  }
  if (!fits) scale = 1.0;
  g_object_unref(layout);
  PangoAttrList* attrs = pango_attr_list_new();
  if (scale < 1.0) pango_attr_list_insert(attrs, pango_attr_scale_new(scale));
  gtk_label_set_attributes(GTK_LABEL(label), attrs);
  pango_attr_list_unref(attrs);
}

// A button's name as the user reads it on the button: its label alone, once
// (the label child's relation would add it a second time).
void NameForAccessibility(GtkWidget* button, const std::string& text) {
  gtk_accessible_reset_relation(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_RELATION_LABELLED_BY);
  gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 text.c_str(), -1);
}

const char* WizardButtonName(WizardButton which) {
  switch (which) {
    case WizardButton::kBack:
      return "back";
    case WizardButton::kNext:
      return "next";
    case WizardButton::kFinish:
      return "finish";
    case WizardButton::kCancel:
      return "cancel";
  }
  return "";
}

// "&" marks a mnemonic in the tree; GTK marks it with "_".
std::string WithUnderscore(const std::string& label, WizardButton which) {
  std::string out;
  for (char ch : label) {
    if (ch == '_')
      out += "__";
    else
      out.push_back(ch);
  }
  const char* letter = which == WizardButton::kBack   ? "(B)"
                       : which == WizardButton::kNext ? "(N)"
                                                      : nullptr;
  if (letter != nullptr) {
    const std::size_t at = out.find(letter);
    if (at != std::string::npos) out.insert(at + 1, "_");
  }
  return out;
}

}  // namespace

GtkView::GtkView(FrameMailbox& mailbox, Hooks hooks) : mailbox_(mailbox), hooks_(std::move(hooks)) {
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kCss, -1);
  gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  window_ = gtk_window_new();
  gtk_widget_add_css_class(window_, "norvane");
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  gtk_window_set_icon_name(GTK_WINDOW(window_), "norvane");
#ifdef GDK_WINDOWING_X11
  // The window draws ten frames a second at most and needs no pacing by a
  // compositor: without frame sync, a frame costs no answer from the window
  // manager to wait for (and, without one, no question to the X server
  // whether it has one, which GDK would ask again at every frame).
  g_signal_connect_after(window_, "realize", G_CALLBACK(+[](GtkWidget* window, gpointer) {
                           GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
                           if (surface != nullptr && GDK_IS_X11_SURFACE(surface))
                             gdk_x11_surface_set_frame_sync_enabled(surface, FALSE);
                         }),
                         nullptr);
#endif
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // A box for its order (the tab order), laid out as a dialog.
  sheetArea_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_layout_manager(sheetArea_, NewSheetLayout());
  gtk_widget_set_name(sheetArea_, "sheet");
  // An inscription, not a label: its size is one line of the window's
  // width whatever it says, so the elapsed time that changes each second
  // costs a redraw of the line, not a layout of the whole window (which, on
  // X11, also tells the window manager the window's size hints again).
  status_ = gtk_inscription_new(" ");
  gtk_widget_add_css_class(status_, "status");
  gtk_inscription_set_xalign(GTK_INSCRIPTION(status_), 0);
  gtk_widget_set_name(status_, "status");
  gtk_box_append(GTK_BOX(column), sheetArea_);
  gtk_box_append(GTK_BOX(column), status_);
  gtk_window_set_child(GTK_WINDOW(window_), column);

  // The base units of the dialog font, as the window will draw it.
  PangoLayout* layout = gtk_widget_create_pango_layout(window_, kLatinLetters);
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  PangoFontMetrics* metrics = pango_context_get_metrics(
      pango_layout_get_context(layout),
      pango_context_get_font_description(pango_layout_get_context(layout)), nullptr);
  const int fontHeight = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics) +
                                      pango_font_metrics_get_descent(metrics));
  pango_font_metrics_unref(metrics);
  // The Japanese face loads now, while the wizard starts, rather than when
  // the first page is laid out.
  pango_layout_set_text(layout, "ウィザード", -1);
  int ignored = 0;
  pango_layout_get_pixel_size(layout, &ignored, &ignored);
  g_object_unref(layout);
  units_ = BaseUnitsOf(width, fontHeight > 0 ? fontHeight : height);

  picture_ = gtk_drawing_area_new();
  gtk_widget_set_name(picture_, "side-picture");
  gtk_box_append(GTK_BOX(sheetArea_), picture_);

  for (WizardButton which :
       {WizardButton::kBack, WizardButton::kNext, WizardButton::kFinish, WizardButton::kCancel}) {
    WizardButtonWidget b;
    b.which = which;
    b.widget = gtk_button_new_with_mnemonic("");
    gtk_widget_set_name(b.widget, WizardButtonName(which));
    g_object_set_data(G_OBJECT(b.widget), "norvane-wizard-button",
                      GINT_TO_POINTER(static_cast<int>(which) + 1));
    g_signal_connect(b.widget, "clicked", G_CALLBACK(OnClicked), this);
    gtk_widget_set_visible(b.widget, FALSE);
    gtk_box_append(GTK_BOX(sheetArea_), b.widget);
    buttons_.push_back(b);
  }

  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(OnKeyPressed), this);
  gtk_widget_add_controller(window_, keys);
  g_signal_connect(window_, "close-request", G_CALLBACK(OnCloseRequest), this);
  tick_ = g_timeout_add(500, OnTick, this);
}

GtkView::~GtkView() {
  if (tick_ != 0) g_source_remove(tick_);
  if (frameTimer_ != 0) g_source_remove(frameTimer_);
  CloseBox();
  if (window_ != nullptr) gtk_window_destroy(GTK_WINDOW(window_));
}

bool GtkView::Update() {
  FrameMailbox::Taken taken = mailbox_.Take();
  if (taken.quit) return false;
  if (taken.frame) {
    waiting_ = std::move(taken.frame);
    ShowFrame();
  }
  if (taken.boxClosed && !taken.box) CloseBox();
  if (taken.box) {
    CloseBox();
    OpenBox(*taken.box);
  }
  return true;
}

void GtkView::ShowFrame() {
  if (frameTimer_ != 0 || !waiting_) return;  // the timer shows it
  // A frame that comes sooner than kFrameIntervalMs after the last waits for
  // its time (the latest state meanwhile waits on the user-interface
  // thread); any other is shown at once, and GTK is ready for the next: the
  // animation's frames, far slower than that, each cost one wake-up here.
  const auto now = ScreenNow();
  const auto due = shownAt_ + std::chrono::milliseconds(kFrameIntervalMs);
  if (now < due) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
    frameTimer_ = g_timeout_add(
        static_cast<guint>(wait),
        [](gpointer self) -> gboolean {
          auto* view = static_cast<GtkView*>(self);
          view->frameTimer_ = 0;
          view->ShowFrame();
          return G_SOURCE_REMOVE;
        },
        this);
    return;
  }
  shownAt_ = now;
  WindowFrame frame = std::move(*waiting_);
  waiting_.reset();
  Apply(frame);
  if (mailbox_.FrameShown() && hooks_.wantFrame) hooks_.wantFrame();
}

void GtkView::Place(GtkWidget* widget, const shell::DluRect& rect) {
  PlaceChild(widget, ToPixels(rect, units_));
}

void GtkView::SizeSheet(const shell::SheetSnapshot& snapshot) {
  const shell::PageView& view = snapshot.view;
  int right = view.widthDlu;
  int bottom = view.heightDlu;
  int margin = 0;
  for (std::size_t i = 0; i < snapshot.view.buttons.size() && i < snapshot.buttonRects.size();
       ++i) {
    const shell::DluRect& r = snapshot.buttonRects[i];
    if (snapshot.view.buttons[i].which == WizardButton::kCancel)
      margin = view.widthDlu - (r.x + r.width);
    bottom = std::max(bottom, r.y + r.height);
  }
  bottom += std::max(margin, 0);
  SetSheetSize(gtk_widget_get_layout_manager(sheetArea_), DluToPixelsX(right, units_),
               DluToPixelsY(bottom, units_));
}

void GtkView::BuildPage(const shell::SheetSnapshot& snapshot) {
  for (Control& c : controls_) gtk_box_remove(GTK_BOX(sheetArea_), c.widget);
  controls_.clear();
  GtkWidget* groupLeader = nullptr;
  // Group boxes first, so that the controls inside them are drawn over them.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < snapshot.view.controls.size(); ++i) {
    if (snapshot.view.controls[i].kind == ControlKind::kGroupBox) order.push_back(i);
  }
  for (std::size_t i = 0; i < snapshot.view.controls.size(); ++i) {
    if (snapshot.view.controls[i].kind != ControlKind::kGroupBox) order.push_back(i);
  }
  for (std::size_t i : order) {
    const shell::ControlView& v = snapshot.view.controls[i];
    Control c;
    c.id = v.id;
    c.kind = v.kind;
    c.hwnd = i < snapshot.controls.size() ? snapshot.controls[i] : nullptr;
    switch (v.kind) {
      case ControlKind::kStatic: {
        c.widget = gtk_label_new(nullptr);
        GtkLabel* label = GTK_LABEL(c.widget);
        gtk_label_set_wrap(label, TRUE);
        gtk_label_set_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
        gtk_label_set_xalign(label, v.centred ? 0.5f : 0.0f);
        gtk_label_set_yalign(label, v.centred ? 0.5f : 0.0f);
        gtk_label_set_justify(label, v.centred ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
        // The label's natural width is its rectangle's, not its text's on one line.
        gtk_label_set_max_width_chars(label, 1);
        if (v.sunken) gtk_widget_add_css_class(c.widget, "sunken");
        break;
      }
      case ControlKind::kPushButton:
        c.widget = gtk_button_new_with_label("");
        g_signal_connect(c.widget, "clicked", G_CALLBACK(OnClicked), this);
        break;
      case ControlKind::kRadioButton:
      case ControlKind::kCheckBox:
        // A radio button says so to the accessibility interface from the start.
        c.widget = GTK_WIDGET(g_object_new(GTK_TYPE_CHECK_BUTTON, "accessible-role",
                                           v.kind == ControlKind::kRadioButton
                                               ? GTK_ACCESSIBLE_ROLE_RADIO
                                               : GTK_ACCESSIBLE_ROLE_CHECKBOX,
                                           nullptr));
        if (v.kind == ControlKind::kRadioButton) {
          if (v.groupStart || groupLeader == nullptr) {
            groupLeader = c.widget;
          } else {
            gtk_check_button_set_group(GTK_CHECK_BUTTON(c.widget), GTK_CHECK_BUTTON(groupLeader));
          }
        }
        g_signal_connect(c.widget, "toggled", G_CALLBACK(OnToggled), this);
        break;
      case ControlKind::kGroupBox:
        c.widget = gtk_frame_new(nullptr);
        gtk_widget_add_css_class(c.widget, "group");
        gtk_widget_set_can_focus(c.widget, FALSE);
        break;
      case ControlKind::kEdit: {
        c.widget = gtk_scrolled_window_new();
        c.inner = gtk_text_view_new();
        GtkTextView* text = GTK_TEXT_VIEW(c.inner);
        gtk_text_view_set_editable(text, FALSE);
        gtk_text_view_set_cursor_visible(text, FALSE);
        gtk_text_view_set_wrap_mode(text, GTK_WRAP_WORD_CHAR);
        gtk_text_view_set_left_margin(text, 2);
        gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(c.widget), c.inner);
        gtk_scrolled_window_set_has_frame(GTK_SCROLLED_WINDOW(c.widget), TRUE);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(c.widget), GTK_POLICY_NEVER,
                                       GTK_POLICY_ALWAYS);
        break;
      }
      case ControlKind::kProgress:
        c.widget = gtk_progress_bar_new();
        gtk_widget_set_valign(c.widget, GTK_ALIGN_FILL);
        break;
      case ControlKind::kAnimation:
        c.widget = gtk_drawing_area_new();
        break;
    }
    g_object_set_data(G_OBJECT(c.widget), "norvane-hwnd", c.hwnd);
    gtk_widget_set_name(c.widget, ("control-" + std::to_string(v.id)).c_str());
    gtk_box_append(GTK_BOX(sheetArea_), c.widget);
    Place(c.widget, v.rect);
    controls_.push_back(c);
  }
  // The page's controls come before the wizard buttons in the tab order, in
  // the order of their templates.
  for (WizardButtonWidget& b : buttons_) {
    gtk_box_reorder_child_after(GTK_BOX(sheetArea_), b.widget,
                                gtk_widget_get_last_child(sheetArea_));
  }
}

void GtkView::UpdateControl(Control& c, const shell::ControlView& v) {
  // Only what changed is set: each change costs GTK a layout, a redraw and a
  // word to the accessibility interface.
  if (gtk_widget_get_visible(c.widget) != v.visible) gtk_widget_set_visible(c.widget, v.visible);
  if (gtk_widget_get_sensitive(c.widget) != v.enabled) {
    gtk_widget_set_sensitive(c.widget, v.enabled);
  }
  const bool textChanged = v.text != c.text;
  c.text = v.text;
  switch (c.kind) {
    case ControlKind::kStatic:
      if (textChanged) {
        gtk_label_set_text(GTK_LABEL(c.widget), Lines(v.text).c_str());
        FitLabel(c.widget, ToPixels(v.rect, units_));
      }
      break;
    case ControlKind::kPushButton:
      if (textChanged) {
        gtk_button_set_label(GTK_BUTTON(c.widget), v.text.c_str());
        NameForAccessibility(c.widget, v.text);
      }
      break;
    case ControlKind::kRadioButton:
    case ControlKind::kCheckBox:
      if (textChanged) gtk_check_button_set_label(GTK_CHECK_BUTTON(c.widget), v.text.c_str());
      if (gtk_check_button_get_active(GTK_CHECK_BUTTON(c.widget)) != v.checked) {
        gtk_check_button_set_active(GTK_CHECK_BUTTON(c.widget), v.checked);
      }
      break;
    case ControlKind::kGroupBox:
      if (textChanged)
        gtk_frame_set_label(GTK_FRAME(c.widget), v.text.empty() ? nullptr : v.text.c_str());
      break;
    case ControlKind::kEdit:
      if (textChanged) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(c.inner));
        gtk_text_buffer_set_text(buffer, Lines(v.text).c_str(), -1);
        GtkTextIter start;
        gtk_text_buffer_get_start_iter(buffer, &start);
        gtk_text_buffer_place_cursor(buffer, &start);
      }
      break;
    case ControlKind::kProgress:
      if (v.position != c.position) {
        c.position = v.position;
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(c.widget),
                                      std::clamp(v.position, 0, 100) / 100.0);
      }
      break;
    case ControlKind::kAnimation:
      if (v.picture && v.picture->pixels != c.pixels) {
        c.pixels = v.picture->pixels;
        SetPicture(c.widget, *v.picture);
      }
      break;
  }
}

HWND GtkView::ButtonWindow(WizardButton which, bool needEnabled) const {
  for (const WizardButtonWidget& b : buttons_) {
    if (b.which == which && b.visible && (b.enabled || !needEnabled)) return b.hwnd;
  }
  return nullptr;
}

void GtkView::UpdateButtons(const shell::SheetSnapshot& snapshot) {
  for (WizardButtonWidget& b : buttons_) {
    b.visible = false;
    b.hwnd = snapshot.ButtonWindow(b.which);
    for (std::size_t i = 0; i < snapshot.view.buttons.size(); ++i) {
      const shell::ButtonView& v = snapshot.view.buttons[i];
      if (v.which != b.which) continue;
      b.visible = v.visible;
      b.enabled = v.enabled;
      const std::string label = WithUnderscore(v.label, b.which);
      if (label != gtk_button_get_label(GTK_BUTTON(b.widget))) {
        gtk_button_set_label(GTK_BUTTON(b.widget), label.c_str());
        gtk_button_set_use_underline(GTK_BUTTON(b.widget), TRUE);
        NameForAccessibility(b.widget, v.label);
      }
      if (i < snapshot.buttonRects.size()) Place(b.widget, snapshot.buttonRects[i]);
    }
    if (gtk_widget_get_visible(b.widget) != b.visible) gtk_widget_set_visible(b.widget, b.visible);
    if (gtk_widget_get_sensitive(b.widget) != b.enabled) {
      gtk_widget_set_sensitive(b.widget, b.enabled);
    }
  }
  // Enter presses Finish where it is offered, else Next.
  GtkWidget* defaultButton = nullptr;
  for (const WizardButtonWidget& b : buttons_) {
    if (b.visible &&
        (b.which == WizardButton::kFinish || (b.which == WizardButton::kNext && !defaultButton))) {
      defaultButton = b.widget;
    }
  }
  if (gtk_window_get_default_widget(GTK_WINDOW(window_)) != defaultButton) {
    gtk_window_set_default_widget(GTK_WINDOW(window_), defaultButton);
  }
}

void GtkView::FocusFromTree(const shell::SheetSnapshot& snapshot) {
  HWND focus = nullptr;
  GtkWidget* widget = nullptr;
  for (std::size_t i = 0; i < snapshot.view.controls.size(); ++i) {
    if (!snapshot.view.controls[i].focused || i >= snapshot.controls.size()) continue;
    focus = snapshot.controls[i];
    for (const Control& c : controls_) {
      if (c.hwnd == focus) widget = c.inner != nullptr ? c.inner : c.widget;
    }
  }
  for (std::size_t i = 0; i < snapshot.view.buttons.size(); ++i) {
    if (!snapshot.view.buttons[i].focused || i >= snapshot.buttons.size()) continue;
    focus = snapshot.buttons[i];
    for (const WizardButtonWidget& b : buttons_) {
      if (b.hwnd == focus) widget = b.widget;
    }
  }
  if (focus == treeFocus_) return;
  treeFocus_ = focus;
  if (widget != nullptr && gtk_widget_get_visible(widget) && gtk_widget_get_sensitive(widget)) {
    gtk_widget_grab_focus(widget);
  }
}

void GtkView::Apply(const WindowFrame& frame) {
  const bool workChanged = frame.workStart != frame_.workStart;
  frame_ = frame;
  if (frame.snapshot == nullptr) return;
  const shell::SheetSnapshot& snap = *frame.snapshot;
  updating_ = true;
  if (snap.view.caption != title_) {
    title_ = snap.view.caption;
    gtk_window_set_title(GTK_WINDOW(window_), title_.c_str());
  }
  const bool newPage = snap.sheet != shownSheet_ || snap.pageIndex != shownPage_ ||
                       snap.controls.size() != controls_.size();
  if (newPage) {
    shownSheet_ = snap.sheet;
    shownPage_ = snap.pageIndex;
    treeFocus_ = nullptr;
    note_.clear();  // a refusal's note belongs to the page it was made on
    BuildPage(snap);
    SizeSheet(snap);
  }
  for (Control& c : controls_) {
    for (std::size_t i = 0; i < snap.controls.size() && i < snap.view.controls.size(); ++i) {
      if (snap.controls[i] == c.hwnd) UpdateControl(c, snap.view.controls[i]);
    }
  }
  if (snap.sidePicture.get() != shownPicture_) {
    shownPicture_ = snap.sidePicture.get();
    if (snap.sidePicture != nullptr) {
      PlaceChild(picture_, {0, 0, snap.sidePicture->width, snap.sidePicture->height});
      SetPicture(picture_, *snap.sidePicture);
      gtk_widget_set_visible(picture_, TRUE);
    } else {
      gtk_widget_set_visible(picture_, FALSE);
    }
  }
  UpdateButtons(snap);
  FocusFromTree(snap);
  updating_ = false;
  // The elapsed time moves on with the tick alone. Changed in the frame of
  // the animation's next picture, the line at the window's foot and the
  // picture near its top would be redrawn as one rectangle, with all that
  // lies between them.
  if (workChanged || newPage) UpdateStatus();
  if (!shown_) {
    shown_ = true;
    gtk_window_present(GTK_WINDOW(window_));
  }
  if (snap.icon.get() != shownIcon_ && snap.icon != nullptr) SetIcon(*snap.icon);
}

void GtkView::SetIcon(const shell::IconPixels& icon) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
  if (surface == nullptr) return;  // not realised yet: the next frame
  shownIcon_ = &icon;
  std::vector<std::uint8_t> rgba;
  rgba.reserve(icon.argb.size() * 4);
  for (std::uint32_t p : icon.argb) {
    rgba.push_back(static_cast<std::uint8_t>(p >> 16));
    rgba.push_back(static_cast<std::uint8_t>(p >> 8));
    rgba.push_back(static_cast<std::uint8_t>(p));
    rgba.push_back(static_cast<std::uint8_t>(p >> 24));
  }
  GBytes* bytes = g_bytes_new(rgba.data(), rgba.size());
  GdkTexture* texture = gdk_memory_texture_new(icon.width, icon.height, GDK_MEMORY_R8G8B8A8, bytes,
                                               static_cast<gsize>(icon.width) * 4);
  g_bytes_unref(bytes);
  GList* list = g_list_append(nullptr, texture);
  gdk_toplevel_set_icon_list(GDK_TOPLEVEL(surface), list);
  g_list_free(list);
  g_object_unref(texture);
}

void GtkView::ShowNote(const std::string& text) {
  note_ = text;
  noteUntil_ = ScreenNow() + kNoteShown;
  UpdateStatus();
}

void GtkView::UpdateStatus() {
  std::string line;
  if (frame_.workStart) {
    const std::uint64_t now = TheClock().Now();
    line = shell::ElapsedText(now > *frame_.workStart ? now - *frame_.workStart : 0);
  }
  if (!note_.empty() && ScreenNow() < noteUntil_) line += (line.empty() ? "" : "   ") + note_;
  // The line keeps its height when empty, so that the window does not jump.
  if (line.empty()) line = " ";
  gtk_inscription_set_text(GTK_INSCRIPTION(status_), line.c_str());  // a no-op when unchanged
}

gboolean GtkView::OnTick(gpointer self) {
  static_cast<GtkView*>(self)->UpdateStatus();
  return G_SOURCE_CONTINUE;
}

void GtkView::ClickButton(WizardButton which) {
  if (HWND button = ButtonWindow(which, true)) PostClick(button, 0, 0, InputEpoch());
}

bool GtkView::OnKey(guint keyval, GdkModifierType state) {
  const bool alt = (state & GDK_ALT_MASK) != 0;
  const bool ctrl = (state & GDK_CONTROL_MASK) != 0;
  switch (keyval) {
    case GDK_KEY_Escape:
      if (frame_.locked) {
        ShowNote(RefusedNote());  // refused and forgotten
      } else {
        PostKeyPress(VK_ESCAPE, 0, InputEpoch());
      }
      return true;
    case GDK_KEY_F4:
      if (!alt) return false;
      if (hooks_.close && !hooks_.close()) ShowNote(RefusedNote());
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: {
      GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_));
      if (focus != nullptr && GTK_IS_BUTTON(focus)) return false;  // the button presses itself
      ClickButton(ButtonWindow(WizardButton::kFinish, false) != nullptr ? WizardButton::kFinish
                                                                        : WizardButton::kNext);
      return true;
    }
    default:
      break;
  }
  if (alt && !ctrl) {
    // The mnemonics of the wizard buttons ("戻る(B)", "次へ(N)").
    const guint lower = gdk_keyval_to_lower(keyval);
    if (lower == GDK_KEY_b) ClickButton(WizardButton::kBack);
    if (lower == GDK_KEY_n) ClickButton(WizardButton::kNext);
    return lower == GDK_KEY_b || lower == GDK_KEY_n;
  }
  return false;
}

gboolean GtkView::OnKeyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                               gpointer self) {
  return static_cast<GtkView*>(self)->OnKey(keyval, state) ? TRUE : FALSE;
}

gboolean GtkView::OnCloseRequest(GtkWindow*, gpointer self) {
  auto* view = static_cast<GtkView*>(self);
  // The window stays until the wizard has ended: the close button is the
  // system menu's Close, which the sheet takes or refuses.
  if (view->frame_.locked) {
    view->ShowNote(view->RefusedNote());
  } else if (view->hooks_.close && !view->hooks_.close()) {
    view->ShowNote(view->RefusedNote());
  }
  return TRUE;
}

void GtkView::OnClicked(GtkButton* button, gpointer self) {
  auto* view = static_cast<GtkView*>(self);
  if (view->updating_) return;
  if (const int which =
          GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "norvane-wizard-button"))) {
    for (const WizardButtonWidget& b : view->buttons_) {
      if (static_cast<int>(b.which) + 1 == which && b.hwnd != nullptr)
        PostClick(b.hwnd, 0, 0, view->InputEpoch());
    }
    return;
  }
  if (auto* hwnd = static_cast<HWND>(g_object_get_data(G_OBJECT(button), "norvane-hwnd")))
    PostClick(hwnd, 0, 0, view->InputEpoch());
}

void GtkView::OnToggled(GtkCheckButton* button, gpointer self) {
  auto* view = static_cast<GtkView*>(self);
  if (view->updating_) return;
  auto* hwnd = static_cast<HWND>(g_object_get_data(G_OBJECT(button), "norvane-hwnd"));
  if (hwnd == nullptr) return;
  // A radio button that was left reports too; only the one chosen is a click.
  bool radio = false;
  for (const Control& c : view->controls_) {
    if (c.hwnd == hwnd) radio = c.kind == ControlKind::kRadioButton;
  }
  if (radio && !gtk_check_button_get_active(button)) return;
  PostClick(hwnd, 0, 0, view->InputEpoch());
}

void GtkView::OpenBox(const BoxRequest& request) {
  boxRequest_ = request;
  box_ = gtk_window_new();
  gtk_widget_add_css_class(box_, "norvane");
  gtk_widget_set_name(box_, "message-box");
  gtk_window_set_title(GTK_WINDOW(box_), request.caption.c_str());
  gtk_window_set_transient_for(GTK_WINDOW(box_), GTK_WINDOW(window_));
  gtk_window_set_modal(GTK_WINDOW(box_), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(box_), FALSE);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_margin_start(column, 12);
  gtk_widget_set_margin_end(column, 12);
  gtk_widget_set_margin_top(column, 12);
  gtk_widget_set_margin_bottom(column, 12);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  if (const char* icon = IconNameOf(request.icon)) {
    GtkWidget* image = gtk_image_new_from_icon_name(icon);
    gtk_image_set_pixel_size(GTK_IMAGE(image), 32);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    gtk_box_append(GTK_BOX(row), image);
  }
  const std::string lines = Lines(request.text);
  GtkWidget* text = gtk_label_new(lines.c_str());
  // The box's lines as the text breaks them; only a line too long for a box
  // is wrapped (a wrapped label in a box that fits its content measures
  // badly in GTK 4.8).
  if (LongestLine(lines) > kBoxLineChars) {
    gtk_label_set_wrap(GTK_LABEL(text), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(text), kBoxLineChars);
  }
  gtk_label_set_xalign(GTK_LABEL(text), 0);
  gtk_box_append(GTK_BOX(row), text);
  gtk_box_append(GTK_BOX(column), row);
  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(buttons, GTK_ALIGN_END);
  gtk_box_set_homogeneous(GTK_BOX(buttons), TRUE);
  GtkWidget* focused = nullptr;
  for (std::size_t i = 0; i < request.ids.size(); ++i) {
    GtkWidget* b = gtk_button_new_with_mnemonic(BoxLabelOf(request.ids[i]));
    std::string name = BoxLabelOf(request.ids[i]);
    name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
    NameForAccessibility(b, name);
    gtk_widget_set_size_request(b, DluToPixelsX(50, units_), DluToPixelsY(14, units_));
    g_object_set_data(G_OBJECT(b), "norvane-box-index", GINT_TO_POINTER(static_cast<int>(i) + 1));
    g_signal_connect(
        b, "clicked", G_CALLBACK(+[](GtkButton* button, gpointer self) {
          static_cast<GtkView*>(self)->AnswerBox(
              GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "norvane-box-index")) - 1);
        }),
        this);
    gtk_box_append(GTK_BOX(buttons), b);
    if (static_cast<int>(i) == request.focused) focused = b;
  }
  gtk_box_append(GTK_BOX(column), buttons);
  gtk_window_set_child(GTK_WINDOW(box_), column);
  GtkEventController* keys = gtk_event_controller_key_new();
  g_signal_connect(keys, "key-pressed",
                   G_CALLBACK(+[](GtkEventControllerKey*, guint keyval, guint, GdkModifierType,
                                  gpointer self) -> gboolean {
                     auto* view = static_cast<GtkView*>(self);
                     if (keyval != GDK_KEY_Escape) return FALSE;
                     if (view->boxRequest_.cancelIndex >= 0)
                       view->AnswerBox(view->boxRequest_.cancelIndex);
                     return TRUE;
                   }),
                   this);
  gtk_widget_add_controller(box_, keys);
  g_signal_connect(box_, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer self) -> gboolean {
                     auto* view = static_cast<GtkView*>(self);
                     if (view->boxRequest_.cancelIndex >= 0)
                       view->AnswerBox(view->boxRequest_.cancelIndex);
                     return TRUE;
                   }),
                   this);
  if (focused != nullptr) {
    gtk_window_set_default_widget(GTK_WINDOW(box_), focused);
    gtk_widget_grab_focus(focused);
  }
  gtk_window_present(GTK_WINDOW(box_));
}

void GtkView::AnswerBox(int index) {
  if (box_ == nullptr) return;
  mailbox_.Answer(boxRequest_.serial, index);
  CloseBox();
  if (hooks_.answered) hooks_.answered();
}

void GtkView::CloseBox() {
  if (box_ == nullptr) return;
  GtkWidget* box = box_;
  box_ = nullptr;
  gtk_window_destroy(GTK_WINDOW(box));
}

}  // namespace norvane::platform::gtk
