#include "app/program/front_end_choice.h"

#include <unistd.h>

#include "platform/term/open_terminal.h"
#ifdef NORVANE_HAVE_GTK
#include "platform/gtk/window_program.h"
#endif

namespace norvane::app {
namespace {

class TerminalChoice final : public ChosenFrontEnd {
 public:
  explicit TerminalChoice(std::unique_ptr<platform::FrontEnd> frontEnd)
      : frontEnd_(std::move(frontEnd)) {}
  int Run(const std::function<int()>& wizard) override {
    platform::ScopedFrontEnd installed(frontEnd_.get());
    return wizard();
  }

 private:
  std::unique_ptr<platform::FrontEnd> frontEnd_;
};

#ifdef NORVANE_HAVE_GTK
class WindowChoice final : public ChosenFrontEnd {
 public:
  explicit WindowChoice(std::unique_ptr<platform::gtk::WindowProgram> program)
      : program_(std::move(program)) {}
  int Run(const std::function<int()>& wizard) override { return program_->Run(wizard); }

 private:
  std::unique_ptr<platform::gtk::WindowProgram> program_;
};
#endif

std::unique_ptr<ChosenFrontEnd> Terminal(std::string* why) {
  // The wizard meets its user in the terminal on standard input; without one
  // it does not start. The screen is drawn on standard output and the keys
  // read from standard input: with either one a file or a pipe, the wizard
  // would draw into the file and wait for keys nobody can type.
  if (::isatty(STDOUT_FILENO) == 0) {
    if (why != nullptr) {
      *why =
          "standard output is not a terminal: the version-up wizard draws its pages in the "
          "terminal and needs one on both standard input and standard output (use --check "
          "for a report that can go to a file)";
    }
    return nullptr;
  }
  std::unique_ptr<platform::FrontEnd> frontEnd = platform::term::OpenTerminalFrontEnd(why);
  if (frontEnd == nullptr) return nullptr;
  return std::make_unique<TerminalChoice>(std::move(frontEnd));
}

}  // namespace

std::unique_ptr<ChosenFrontEnd> ChooseFrontEnd(FrontEndChoice choice, std::string* why) {
  if (choice == FrontEndChoice::kTerminal) return Terminal(why);
#ifdef NORVANE_HAVE_GTK
  if (choice == FrontEndChoice::kWindow || platform::gtk::DisplayNamed()) {
    std::string reason;
    if (auto program = platform::gtk::WindowProgram::Open(&reason)) {
      return std::make_unique<WindowChoice>(std::move(program));
    }
    if (choice == FrontEndChoice::kWindow) {
      if (why != nullptr) *why = "--window: " + reason + " (norvane --terminal runs it here)";
      return nullptr;
    }
  }
#else
  if (choice == FrontEndChoice::kWindow) {
    if (why != nullptr) *why = "--window: this build has no window (GTK 4 was not found)";
    return nullptr;
  }
#endif
  return Terminal(why);
}

}  // namespace norvane::app
