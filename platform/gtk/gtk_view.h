// The wizard's window on GTK's thread: the sheet's caption as its title, the
// active page's controls as native widgets at the rectangles of their dialog
// templates (converted by the base units of the dialog font), the side
// picture and the animation pixel for pixel (whole-factor scaling, no blur,
// on a high-density display), the wizard buttons, a line below the sheet for
// the elapsed time and the notes, and message boxes as modal windows over it.
//
// The window tree is the truth: what the user does is posted to the
// user-interface thread as a Windows user's input would be (a click on the
// control, a key to the sheet), and the next frame shows what became of it.
// While the sheet refuses cancel, Escape and the close button are refused
// here and forgotten, with a note below the page.
//
// GTK's thread only.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/base_units.h"
#include "platform/gtk/window_frame.h"
#include "platform/shell/lock_watch.h"

// After the platform's headers: GLib defines TRUE and FALSE as macros.
#include <gtk/gtk.h>

namespace norvane::platform::gtk {

class GtkView {
 public:
  struct Hooks {
    // A stop request from the user (the close button, Alt+F4): false when
    // it was refused (the sheet's lock), true when it went on.
    std::function<bool()> close;
    // GTK is ready for the next frame and one waits: the user-interface
    // thread is to give it.
    std::function<void()> wantFrame;
    // The user-interface thread has an answer to take (a message box).
    std::function<void()> answered;
  };
  GtkView(FrameMailbox& mailbox, Hooks hooks);
  ~GtkView();
  GtkView(const GtkView&) = delete;
  GtkView& operator=(const GtkView&) = delete;

  // Takes what the mailbox holds. false once the wizard has ended.
  bool Update();
  void ShowNote(const std::string& text);
  bool Locked() const { return frame_.locked; }
  // The page on screen: what the user does here is posted for it alone, so
  // that it never acts on a page shown after.
  // What a refused cancel or close says on the page on screen.
  const char* RefusedNote() const {
    return frame_.refusedNote != nullptr ? frame_.refusedNote : shell::RefusedNote();
  }
  std::uint64_t InputEpoch() const {
    return frame_.snapshot != nullptr ? frame_.snapshot->inputEpoch : kCurrentInputEpoch;
  }
  GtkWidget* Window() const { return window_; }
  const BaseUnits& Units() const { return units_; }

 private:
  struct Control {
    int id = 0;
    shell::ControlKind kind = shell::ControlKind::kStatic;
    HWND hwnd = nullptr;
    GtkWidget* widget = nullptr;  // what is placed in the sheet
    GtkWidget* inner = nullptr;   // the text view of an edit box
    std::string text;
    std::vector<std::uint32_t> pixels;  // the animation's frame shown
    int position = -1;                  // the progress bar's
  };

  void Apply(const WindowFrame& frame);
  void BuildPage(const shell::SheetSnapshot& snapshot);
  void UpdateControl(Control& c, const shell::ControlView& v);
  void UpdateButtons(const shell::SheetSnapshot& snapshot);
  void UpdateStatus();
  void SetIcon(const shell::IconPixels& icon);
  void SizeSheet(const shell::SheetSnapshot& snapshot);
  void Place(GtkWidget* widget, const shell::DluRect& rect);
  void OpenBox(const BoxRequest& box);
  void CloseBox();
  void AnswerBox(int index);
  bool OnKey(guint keyval, GdkModifierType state);
  void ClickButton(shell::WizardButton which);
  HWND ButtonWindow(shell::WizardButton which, bool needEnabled) const;
  void FocusFromTree(const shell::SheetSnapshot& snapshot);
  void ShowFrame();

  static gboolean OnKeyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                               gpointer self);
  static gboolean OnCloseRequest(GtkWindow*, gpointer self);
  static void OnClicked(GtkButton* button, gpointer self);
  static void OnToggled(GtkCheckButton* button, gpointer self);
  static gboolean OnTick(gpointer self);

  FrameMailbox& mailbox_;
  Hooks hooks_;
  BaseUnits units_;
  GtkWidget* window_ = nullptr;
  GtkWidget* sheetArea_ = nullptr;  // GtkFixed
  GtkWidget* status_ = nullptr;
  GtkWidget* picture_ = nullptr;
  std::vector<Control> controls_;
  struct WizardButtonWidget {
    shell::WizardButton which;
    GtkWidget* widget = nullptr;
    HWND hwnd = nullptr;
    bool visible = false;
    bool enabled = false;
  };
  std::vector<WizardButtonWidget> buttons_;
  WindowFrame frame_;
  HWND shownSheet_ = nullptr;
  int shownPage_ = -1;
  HWND treeFocus_ = nullptr;
  const void* shownPicture_ = nullptr;
  const void* shownIcon_ = nullptr;  // kept alive by frame_'s snapshot
  bool updating_ = false;
  bool shown_ = false;
  std::string note_;
  std::chrono::steady_clock::time_point noteUntil_{};
  guint tick_ = 0;
  guint frameTimer_ = 0;                             // shows waiting_ when its time has come
  std::optional<WindowFrame> waiting_;               // taken from the mailbox, not shown yet
  std::chrono::steady_clock::time_point shownAt_{};  // when the last frame was shown
  GtkWidget* box_ = nullptr;
  BoxRequest boxRequest_;
  std::string title_;
};

}  // namespace norvane::platform::gtk
