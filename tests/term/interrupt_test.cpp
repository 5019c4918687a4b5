// Stop requests while the version-up holds the lock, the signal pipe, and the
// sleep inhibitor.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/term/shell_names.h"
#include "tests/support/read_file.h"
#include "tests/support/scratch_dir.h"

namespace norvane::platform::term {
namespace {

TEST(InterruptPolicy, UnlockedRequestsAreActedOnAtOnce) {
  InterruptPolicy policy;
  for (StopRequest r : {StopRequest::kInterrupt, StopRequest::kTerminate, StopRequest::kHangup}) {
    EXPECT_EQ(policy.OnRequest(r), r);
  }
  EXPECT_EQ(policy.SetLocked(false), StopRequest::kNone);
}

TEST(InterruptPolicy, LockedRequestsWaitAndTheStrongestIsActedOnWhenTheLockLifts) {
  InterruptPolicy policy;
  policy.SetLocked(true);
  EXPECT_EQ(policy.OnRequest(StopRequest::kInterrupt), StopRequest::kNone);
  EXPECT_EQ(policy.OnRequest(StopRequest::kHangup), StopRequest::kNone);
  EXPECT_EQ(policy.OnRequest(StopRequest::kTerminate), StopRequest::kNone);
  EXPECT_EQ(policy.Held(), StopRequest::kHangup);
  // The second progress page sets the lock again while the first lifts it:
  // nothing is acted on in between.
  EXPECT_EQ(policy.SetLocked(true), StopRequest::kNone);
  EXPECT_EQ(policy.SetLocked(false), StopRequest::kHangup);
  EXPECT_EQ(policy.SetLocked(false), StopRequest::kNone);  // acted on once
}

// Ctrl+C on a page that refuses cancel is refused as Escape is, and is not
// replayed on the page that follows (it would close the failure page before
// the user has read it).
TEST(InterruptPolicy, AnInterruptWhileLockedIsForgotten) {
  InterruptPolicy policy;
  policy.SetLocked(true);
  EXPECT_EQ(policy.OnRequest(StopRequest::kInterrupt), StopRequest::kNone);
  EXPECT_EQ(policy.Held(), StopRequest::kNone);
  EXPECT_EQ(policy.SetLocked(false), StopRequest::kNone);
  // Once the lock is lifted, an interrupt is the Cancel button again.
  EXPECT_EQ(policy.OnRequest(StopRequest::kInterrupt), StopRequest::kInterrupt);
}

TEST(SignalPipe, SignalsThatWouldEndTheProgramBecomeBytes) {
  SignalPipe pipe;
  ASSERT_TRUE(pipe.Ok());
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) ASSERT_EQ(raise(s), 0);
  // Still running: every one was caught.
  EXPECT_EQ(pipe.Take(), (std::vector<int>{SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}));
  EXPECT_TRUE(pipe.Take().empty());
}

class SleepInhibitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    fake_ = dir_ / "systemd-inhibit";
    // Stands in for systemd-inhibit: notes its arguments and its process id,
    // then runs the holder that it was given last, as the real one does.
    std::ofstream(fake_) << "#!/bin/sh\n"
                         << "printf '%s\\n' \"$@\" > \"$0.args\"\n"
                         << "echo $$ > \"$0.pid\"\n"
                         << "echo ready > \"$0.ready\"\n"
                         << "for last; do :; done\n"
                         << "exec \"$last\"\n";
    chmod(fake_.c_str(), 0755);
    mkfifo((fake_ + ".ready").c_str(), 0600);
  }

  testsupport::ScratchDir dir_{"norvane-inhibit"};
  std::string fake_;
};

TEST_F(SleepInhibitorTest, HoldsTheLockUntilReleased) {
  SleepInhibitor inhibitor({fake_, "/bin/cat", [] { return true; }});
  ASSERT_TRUE(inhibitor.Acquire()) << inhibitor.Note();
  EXPECT_TRUE(inhibitor.Held());
  // Opening the fifo waits until the stand-in has noted everything.
  EXPECT_EQ(testsupport::ReadFile(fake_ + ".ready"), "ready\n");
  EXPECT_TRUE(inhibitor.Acquire());  // already held: nothing more
  inhibitor.Release();
  EXPECT_FALSE(inhibitor.Held());
  EXPECT_EQ(inhibitor.Note(), "sleep, shutdown and idle were inhibited while the version-up ran");
  const std::string args = testsupport::ReadFile(fake_ + ".args");
  EXPECT_NE(args.find("--what=sleep:shutdown:idle\n"), std::string::npos) << args;
  EXPECT_NE(args.find("--why=HV82TL firmware version-up in progress\n"), std::string::npos);
  EXPECT_NE(args.find("--mode=block\n"), std::string::npos);
  // The holder has ended (it was waited for).
  const pid_t pid = std::atoi(testsupport::ReadFile(fake_ + ".pid").c_str());
  ASSERT_GT(pid, 0);
  EXPECT_NE(kill(pid, 0), 0);
}

TEST_F(SleepInhibitorTest, AHolderThatEndedByItselfHeldNothing) {
  // systemd-inhibit refuses (no bus, no right) and ends at once.
  std::ofstream(fake_) << "#!/bin/sh\n"
                       << "echo $$ > \"$0.ready\"\n"
                       << "exit 1\n";
  SleepInhibitor inhibitor({fake_, "/bin/cat", [] { return true; }});
  ASSERT_TRUE(inhibitor.Acquire()) << inhibitor.Note();
  const pid_t pid = std::atoi(testsupport::ReadFile(fake_ + ".ready").c_str());
  ASSERT_GT(pid, 0);
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);  // not reaped
  inhibitor.Release();
  EXPECT_EQ(inhibitor.Note(),
            "systemd-inhibit ended by itself (status 1): the version-up ran without a sleep "
            "inhibitor");
}

TEST_F(SleepInhibitorTest, GoesOnWithoutLogindOrWithoutTheProgram) {
  SleepInhibitor noLogind({fake_, "/bin/cat", [] { return false; }});
  EXPECT_FALSE(noLogind.Acquire());
  EXPECT_FALSE(noLogind.Held());
  EXPECT_NE(noLogind.Note().find("logind"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(fake_ + ".args"));

  SleepInhibitor noProgram({dir_ / "missing", "/bin/cat", [] { return true; }});
  EXPECT_FALSE(noProgram.Acquire());
  EXPECT_NE(noProgram.Note().find("without a sleep inhibitor"), std::string::npos);
  noProgram.Release();  // harmless
}

}  // namespace
}  // namespace norvane::platform::term
