#include "platform/gtk/window_program.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/gtk/gtk_view.h"
#include "platform/gtk/window_front_end.h"
#include "platform/shell/lock_watch.h"
#include "platform/shell/signal_pipe.h"
#include "platform/shell/sleep_inhibitor.h"
#include "platform/ui/app.h"
#include "platform/ui/front_end.h"

// After the platform's headers: GLib defines TRUE and FALSE as macros.
#include <glib-unix.h>
#include <gtk/gtk.h>

namespace norvane::platform::gtk {
namespace {

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool DisplayNamed() {
  return Named("WAYLAND_DISPLAY") || Named("DISPLAY");
}

struct WindowProgram::Parts {
  GMainLoop* loop = nullptr;
  std::unique_ptr<shell::SignalPipe> signals;
  shell::SleepInhibitor inhibitor;
  std::unique_ptr<FrameMailbox> mailbox;
  std::unique_ptr<WindowFrontEnd> frontEnd;
  std::unique_ptr<GtkView> view;
  guint signalSource = 0;

  static gboolean OnMail(gpointer data) {
    auto* parts = static_cast<Parts*>(data);
    if (parts->view != nullptr && !parts->view->Update()) g_main_loop_quit(parts->loop);
    return G_SOURCE_REMOVE;
  }

  static gboolean OnSignal(gint, GIOCondition, gpointer data) {
    auto* parts = static_cast<Parts*>(data);
    for (int signal : parts->signals->Take()) {
      shell::StopRequest request = shell::StopRequest::kNone;
      switch (signal) {
        case SIGINT:
        case SIGQUIT:
          request = shell::StopRequest::kInterrupt;
          break;
        case SIGTERM:
          request = shell::StopRequest::kTerminate;
          break;
        case SIGHUP:
          request = shell::StopRequest::kHangup;
          break;
        default:
          break;  // SIGTSTP: the wizard is not suspended
      }
      if (request == shell::StopRequest::kNone) continue;
      const bool taken = parts->frontEnd->Request(request);
      if (!taken && request == shell::StopRequest::kInterrupt && parts->view != nullptr) {
        parts->view->ShowNote(parts->view->RefusedNote());
      }
    }
    return G_SOURCE_CONTINUE;
  }
};

WindowProgram::WindowProgram() : parts_(std::make_unique<Parts>()) {}

WindowProgram::~WindowProgram() {
  if (parts_->signalSource != 0) g_source_remove(parts_->signalSource);
  parts_->view.reset();
  parts_->frontEnd.reset();
  if (parts_->loop != nullptr) g_main_loop_unref(parts_->loop);
}

std::unique_ptr<WindowProgram> WindowProgram::Open(std::string* why) {
  if (!DisplayNamed()) {
    if (why != nullptr) *why = "no display: neither WAYLAND_DISPLAY nor DISPLAY is set";
    return nullptr;
  }
  // The desktop (and its accessibility interface) knows the program by name.
  g_set_prgname("norvane");
  // The window is a small dialog whose only motion is a 10-frame animation
  // and a bar: GTK's cairo renderer draws it on the main thread alone, where
  // its OpenGL renderer keeps a GL context (on a display without a graphics
  // card, a dozen software rasteriser threads) awake for every frame, five
  // times the CPU. A renderer the user names stays theirs.
  g_setenv("GSK_RENDERER", "cairo", FALSE);
  if (!gtk_init_check()) {
    if (why != nullptr) *why = "the display cannot be opened";
    return nullptr;
  }
  std::unique_ptr<WindowProgram> program(new WindowProgram());
  Parts& p = *program->parts_;
  // Catch the signals first: nothing may end the program from here on
  // without the wizard deciding.
  p.signals = std::make_unique<shell::SignalPipe>();
  p.loop = g_main_loop_new(nullptr, FALSE);
  Parts* raw = &p;
  p.mailbox = std::make_unique<FrameMailbox>([raw] { g_idle_add(Parts::OnMail, raw); });
  p.frontEnd = std::make_unique<WindowFrontEnd>(*p.mailbox, &p.inhibitor);
  if (p.signals->Ok()) {
    p.signalSource = g_unix_fd_add(p.signals->Fd(), G_IO_IN, Parts::OnSignal, raw);
  }
  return program;
}

int WindowProgram::Run(const std::function<int()>& wizard) {
  Parts& p = *parts_;
  int status = 0;
  // The user-interface thread: GTK is called from this one only.
  std::thread ui([&] {
    {
      ScopedFrontEnd installed(p.frontEnd.get());
      status = wizard();
    }
    p.mailbox->Quit();
  });
  // The window is made while the wizard starts (its fonts take a while to
  // load); what the wizard hands over meanwhile waits in the mailbox, which
  // GTK's loop looks at once it runs.
  Parts* raw = &p;
  GtkView::Hooks hooks;
  hooks.close = [raw] { return raw->frontEnd->Request(shell::StopRequest::kInterrupt); };
  hooks.wantFrame = [raw] { raw->frontEnd->Poke(); };
  hooks.answered = [] { TheClock().Notify(); };
  p.view = std::make_unique<GtkView>(*p.mailbox, std::move(hooks));
  g_main_loop_run(p.loop);
  ui.join();
  const std::vector<std::string> notes = p.frontEnd->Notes();
  if (p.signalSource != 0) g_source_remove(p.signalSource);
  p.signalSource = 0;
  p.view.reset();
  // The window is gone once the display has heard of it.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  p.frontEnd.reset();
  p.signals.reset();
  const std::string program = ProgramBaseName();
  for (const std::string& note : notes)
    std::fprintf(stderr, "%s: %s\n", program.c_str(), note.c_str());
  return status;
}

}  // namespace norvane::platform::gtk
