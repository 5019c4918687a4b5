// One wizard per machine prefix. While a wizard with the trace log on is in
// the middle of its version-up, the program started a second time on the same
// prefix ends at once with status 3, saying which process holds the prefix;
// the first run's version-up and its log go on untouched.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/norvane_app.h"
#include "app/ver_up_sheet.h"
#include "platform/dev/prefix_lock.h"
#include "platform/ui/app.h"
#include "res/resource_ids.h"
#include "sim/package_reference.h"
#include "tests/app/wizard_run.h"
#include "tests/support/read_file.h"

namespace norvane::app::test {
namespace {

using namespace platform;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

struct ProgramEnd {
  int status = -1;
  std::string errors;  // its standard error
};

// The norvane program, started as a user would start it, with our
// environment (so the same NORVANE_PREFIX); no terminal.
ProgramEnd RunProgram() {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], STDERR_FILENO);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    execl(NORVANE_PROGRAM, "norvane", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  ProgramEnd end;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    end.errors.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) end.status = WEXITSTATUS(status);
  return end;
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(PrefixInUse, ASecondWizardEndsWithStatus3AndTheFirstGoesOn) {
  WizardRun run;
  ASSERT_TRUE(HoldPrefixForProcess("norvane")) << "the first wizard takes its prefix";
  const std::string log = run.prefix() + "/drive_c/HV82TL.log";
  HeadlessFrontEnd& ui = run.ui();
  ui.HoldKeys({VK_CONTROL, VK_SHIFT, VK_F5});

  ProgramEnd second;
  ino_t logBefore = 0;
  std::size_t logSizeBefore = 0;
  ui.OnPage(PAGE_START, [](HeadlessFrontEnd& u) { u.PressNext(); })
      .OnPage(PAGE_USE_CONSENT, [](HeadlessFrontEnd& u) { u.Click(res::IDC_AGREE); })
      .Step(
          "Next after agreeing", [](HeadlessFrontEnd& u) { return u.ButtonEnabled(ID_WIZNEXT); },
          [](HeadlessFrontEnd& u) { u.PressNext(); })
      .OnPage(PAGE_CONFIRM_VERUP,
              [](HeadlessFrontEnd& u) {
                u.ReleaseKeys();
                u.PressNext();
              })
      .Step(
          "the confirm page",
          [](HeadlessFrontEnd& u) {
            return u.ActivePage() == PAGE_CONFIRM_DOWNLOAD && u.ButtonEnabled(ID_WIZNEXT);
          },
          [](HeadlessFrontEnd& u) { u.PressNext(); })
      .Step(
          "the success page",
          [](HeadlessFrontEnd& u) {
            return u.ActivePage() == PAGE_FINISH_SUCCESS && u.ButtonEnabled(ID_WIZFINISH);
          },
          [](HeadlessFrontEnd& u) {
            u.AnswerMessageBoxes({IDOK});
            u.PressFinish();
          });

  // The version-up page paints its bar as the transfer goes on, while the
  // user-interface thread is busy in it: the second wizard starts there.
  bool started = false;
  ui.Watch([&](HeadlessFrontEnd& u, HWND) {
    struct stat st {};
    if (started || u.ActivePage() != PAGE_DOWNLOAD_PROCEED || stat(log.c_str(), &st) != 0 ||
        st.st_size < 100000) {
      return;
    }
    started = true;
    logBefore = st.st_ino;
    logSizeBefore = static_cast<std::size_t>(st.st_size);
    second = RunProgram();
  });

  EXPECT_EQ(run.Run(), EXIT_AFTER_SUCCESS);
  EXPECT_THAT(ui.Failures(), IsEmpty());

  EXPECT_EQ(second.status, EXIT_NOT_STARTED);
  EXPECT_THAT(second.errors,
              HasSubstr("norvane: the machine prefix " + run.prefix() +
                        " is in use by another wizard (process " + std::to_string(getpid()) + ")"));

  // The version-up: both images whole in the handset's flash, finalised.
  std::string error;
  const auto reference = sim::LoadPackageReference(NORVANE_PACKAGE_FILE, &error);
  ASSERT_TRUE(reference.has_value()) << error;
  const sim::HandsetReport report = run.handset()->report();
  EXPECT_EQ(report.outcome, sim::Outcome::kFinalized);
  ASSERT_EQ(report.images.size(), reference->images.size());
  for (std::size_t i = 0; i < report.images.size(); ++i) {
    EXPECT_TRUE(report.images[i].bytes == reference->images[i].transferred) << "image " << i + 1;
  }
  // The log: the same file, grown on from where it was, through to the end.
  ASSERT_NE(logBefore, 0u) << "the log was not there when the second wizard started";
  EXPECT_EQ(InodeOf(log), logBefore);
  const std::string text = testsupport::ReadFile(log);
  EXPECT_GT(text.size(), logSizeBefore);
  EXPECT_EQ(text.rfind("----- CLOSE -----\r\n"), text.size() - 19) << "the log ends with a close";
}

}  // namespace
}  // namespace norvane::app::test
