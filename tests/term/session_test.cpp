// The terminal session on a pseudo-terminal: what is typed before the wizard
// appears are the start-up keys, later bytes are input, and the requests to
// stop wait while the version-up holds the lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/term/terminal_session.h"
#include "platform/win/messages.h"
#include "tests/term/terminal_pty.h"

namespace norvane::platform::term {
namespace {

// Waits that end as soon as the awaited thing happened; the bound only keeps
// a broken build from hanging.
constexpr auto kBound = std::chrono::seconds(10);

// For a state that no event announces: looks again every few milliseconds,
// within the bound.
bool Eventually(const std::function<bool()>& done) {
  std::mutex mutex;
  std::condition_variable never;
  std::unique_lock lock(mutex);
  for (auto waited = std::chrono::milliseconds(0); waited < kBound;
       waited += std::chrono::milliseconds(5)) {
    if (done()) return true;
    never.wait_for(lock, std::chrono::milliseconds(5));
  }
  return done();
}

class RecordingSink : public TerminalSession::Sink {
 public:
  void OnInput(const InputEvent& event) override {
    std::lock_guard lock(mutex_);
    inputs_.push_back(event);
    changed_.notify_all();
  }
  void OnStop(StopRequest request) override {
    std::lock_guard lock(mutex_);
    stops_.push_back(request);
    changed_.notify_all();
  }
  void OnRefused(StopRequest request) override {
    std::lock_guard lock(mutex_);
    refused_.push_back(request);
  }
  void OnResize() override {}
  std::vector<StopRequest> Refused() {
    std::lock_guard lock(mutex_);
    return refused_;
  }

  bool WaitForInputs(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kBound, [&] { return inputs_.size() >= count; });
  }
  bool WaitForStops(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kBound, [&] { return stops_.size() >= count; });
  }
  std::vector<InputEvent> Inputs() {
    std::lock_guard lock(mutex_);
    return inputs_;
  }
  std::vector<StopRequest> Stops() {
    std::lock_guard lock(mutex_);
    return stops_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<InputEvent> inputs_;
  std::vector<StopRequest> stops_;
  std::vector<StopRequest> refused_;
};

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TERM", "xterm-256color", 1);
    ASSERT_NO_FATAL_FAILURE(pty_.Open());
  }
  void TearDown() override {
    session_.reset();
    pty_.Close();
  }
  void Type(const std::string& bytes) { pty_.Type(bytes); }

  testing::TerminalPty pty_;
  std::unique_ptr<TerminalSession> session_;
  RecordingSink sink_;
};

TEST_F(SessionTest, KeysTypedBeforeTheStartAreTheStartupKeysAndNotInput) {
  Type("\x1b[1;6D");  // Ctrl+Shift+Left, typed while the program starts
  std::string why;
  session_ = TerminalSession::Open(pty_.slave(), &why);
  ASSERT_TRUE(session_) << why;
  EXPECT_TRUE(session_->Startup().IsHeld(VK_CONTROL));
  EXPECT_TRUE(session_->Startup().IsHeld(VK_SHIFT));
  EXPECT_TRUE(session_->Startup().IsHeld(VK_LEFT));
  EXPECT_FALSE(session_->Startup().IsHeld(VK_F5));
  session_->Start(&sink_);
  session_->EndStartup();
  Type("\t");
  ASSERT_TRUE(sink_.WaitForInputs(1));
  EXPECT_EQ(sink_.Inputs().front().code, VK_TAB);
  EXPECT_FALSE(session_->Startup().IsHeld(VK_LEFT));
}

TEST_F(SessionTest, StopRequestsWaitForTheLockToLift) {
  std::string why;
  session_ = TerminalSession::Open(pty_.slave(), &why);
  ASSERT_TRUE(session_) << why;
  session_->Start(&sink_);
  session_->EndStartup();
  session_->SetLocked(true);
  ASSERT_EQ(raise(SIGINT), 0);
  ASSERT_EQ(raise(SIGTERM), 0);
  ASSERT_EQ(raise(SIGTSTP), 0);
  // Escape alone (it counts once the terminal is quiet), then Alt+F4, Ctrl+C,
  // Ctrl+Z, and a key to know all was read.
  Type("\x1b");
  ASSERT_TRUE(Eventually([&] { return sink_.Refused().size() >= 4; }));
  Type("\x1b[1;3S\x03\x1a\t");
  ASSERT_TRUE(sink_.WaitForInputs(1));
  // The refused keys are forgotten: none of them is a key press that would
  // wait for the page after.
  ASSERT_EQ(sink_.Inputs().size(), 1u);
  EXPECT_EQ(sink_.Inputs().front().code, VK_TAB);
  EXPECT_TRUE(sink_.Stops().empty());  // still running, nothing acted on
  // Each was refused where the user can see it; SIGTSTP never stops anything,
  // and gets the note that Ctrl+Z gets.
  EXPECT_EQ(sink_.Refused(),
            (std::vector<StopRequest>{StopRequest::kInterrupt, StopRequest::kTerminate,
                                      StopRequest::kInterrupt, StopRequest::kInterrupt,
                                      StopRequest::kInterrupt, StopRequest::kInterrupt,
                                      StopRequest::kInterrupt}));
  session_->SetLocked(false);
  // The termination was held; the interrupts were refused and are forgotten.
  ASSERT_TRUE(sink_.WaitForStops(1));
  EXPECT_EQ(sink_.Stops(), std::vector<StopRequest>{StopRequest::kTerminate});
  // Unlocked, a request is acted on at once, and Escape is a key again.
  Type("\x03");
  ASSERT_TRUE(sink_.WaitForStops(2));
  EXPECT_EQ(sink_.Stops().back(), StopRequest::kInterrupt);
  Type("\x1b");
  ASSERT_TRUE(sink_.WaitForInputs(2));
  EXPECT_EQ(sink_.Inputs().back().code, VK_ESCAPE);
}

TEST_F(SessionTest, AHangUpSignalWaitsLikeTheRestAndTheTerminalIsRestored) {
  termios before{};
  ASSERT_EQ(tcgetattr(pty_.slave(), &before), 0);
  std::string why;
  session_ = TerminalSession::Open(pty_.slave(), &why);
  ASSERT_TRUE(session_) << why;
  session_->Start(&sink_);
  session_->EndStartup();
  session_->SetLocked(true);
  ASSERT_EQ(raise(SIGHUP), 0);
  Type("\t");  // read after the signal, so once it is in the signal was seen
  ASSERT_TRUE(sink_.WaitForInputs(1));
  EXPECT_FALSE(session_->HungUp()) << "the terminal is still there";
  EXPECT_FALSE(session_->Screen().Abandoned());
  EXPECT_TRUE(sink_.Stops().empty());
  session_->SetLocked(false);
  ASSERT_TRUE(sink_.WaitForStops(1));
  EXPECT_EQ(sink_.Stops(), std::vector<StopRequest>{StopRequest::kHangup});
  session_.reset();
  termios after{};
  ASSERT_EQ(tcgetattr(pty_.slave(), &after), 0);
  EXPECT_EQ(after.c_lflag & (ECHO | ICANON | ISIG), before.c_lflag & (ECHO | ICANON | ISIG));
}

// A pty of its own, whose output is kept for the test to read.
struct BarePty {
  BarePty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master);
    unlockpt(master);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~BarePty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  std::string Output() const {
    std::string out;
    char buffer[4096];
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  int master = -1;
  int slave = -1;
};

TEST(Session, AClosedTerminalStopsTheDrawingAndWaitsLikeTheRest) {
  setenv("TERM", "xterm-256color", 1);
  BarePty pty;
  ASSERT_GE(pty.slave, 0);
  RecordingSink sink;
  std::string why;
  auto session = TerminalSession::Open(pty.slave, &why);
  ASSERT_TRUE(session) << why;
  session->Start(&sink);
  session->EndStartup();
  session->SetLocked(true);
  close(pty.master);  // the terminal goes
  pty.master = -1;
  ASSERT_TRUE(Eventually([&] { return session->HungUp(); }));
  EXPECT_TRUE(session->Screen().Abandoned());
  EXPECT_TRUE(sink.Stops().empty());
  session->SetLocked(false);
  ASSERT_TRUE(sink.WaitForStops(1));
  EXPECT_EQ(sink.Stops(), std::vector<StopRequest>{StopRequest::kHangup});
}

// An exception that nobody catches ends the program without its destructors:
// the terminal is put back all the same.
TEST(Session, AnUncaughtExceptionLeavesTheTerminalAsItWasFound) {
  setenv("TERM", "xterm-256color", 1);
  BarePty pty;
  ASSERT_GE(pty.slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  const pid_t child = fork();
  if (child == 0) {
    std::string why;
    auto session = TerminalSession::Open(pty.slave, &why);
    if (!session) _exit(2);
    // As an exception thrown on the user-interface thread and never caught.
    std::thread([] { throw std::bad_alloc(); }).join();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << "status " << status;
  const std::string out = pty.Output();
  EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos) << "the screen was taken";
  EXPECT_GT(out.rfind("\x1b[?1049l"), out.rfind("\x1b[?1049h")) << "and given back";
  EXPECT_GT(out.rfind("\x1b[?25h"), out.rfind("\x1b[?25l")) << "the cursor shows again";
  EXPECT_NE(out.find("\x1b[?1000l"), std::string::npos) << "mouse reports are off";
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_EQ(after.c_lflag & (ECHO | ICANON | ISIG), before.c_lflag & (ECHO | ICANON | ISIG));
}

TEST(Session, NoTerminalIsAClearRefusal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string why;
  EXPECT_FALSE(TerminalSession::Open(fds[0], &why));
  EXPECT_EQ(why, "standard input is not a terminal");
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace norvane::platform::term
