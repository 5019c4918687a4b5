// The terminal as the user has it (a pty, the terminal session and the
// front-end) over the test wizard: a key or click made while a page refuses
// it, at each kind of moment the work gives (a wait for the handset that
// pumps the queue, a pause that pumps nothing), never acts on the page that
// follows. That page is shown and stays until the user acts on it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/term/terminal_front_end.h"
#include "platform/term/terminal_session.h"
#include "tests/term/dialog_pages.h"
#include "tests/term/gate_clock.h"
#include "tests/term/screen_checks.h"
#include "tests/term/terminal_pty.h"
#include "tests/term/wizard_fixture.h"

namespace norvane::platform::term {
namespace {

using testing::Find;
using testing::Shows;
using testing::U8;

enum class Act { kEscape, kCtrlC, kAltN, kClickCancel };
enum class Moment { kProtocolWait, kPauseBeforeFailurePage, kPauseBeforeConfirmPage };

struct Row {
  Act act;
  Moment moment;
};

void PrintTo(const Row& row, std::ostream* os) {
  static const char* const kActs[] = {"Escape", "CtrlC", "AltN", "ClickCancel"};
  static const char* const kMoments[] = {"ProtocolWait", "PauseBeforeFailurePage",
                                         "PauseBeforeConfirmPage"};
  *os << kActs[static_cast<int>(row.act)] << "_" << kMoments[static_cast<int>(row.moment)];
}

// For a state that no event announces: looks again every few milliseconds,
// within a bound that only keeps a broken build from hanging.
bool Eventually(const std::function<bool()>& done) {
  std::mutex mutex;
  std::condition_variable never;
  std::unique_lock lock(mutex);
  for (int i = 0; i < 2000 && !done(); ++i) never.wait_for(lock, std::chrono::milliseconds(5));
  return done();
}

class RefusedInputTest : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    setenv("TERM", "xterm-256color", 1);
    ASSERT_NO_FATAL_FAILURE(pty_.Open(40, 100));
    std::string why;
    session_ = TerminalSession::Open(pty_.slave(), &why);
    ASSERT_TRUE(session_) << why;
    frontEnd_ = std::make_unique<TerminalFrontEnd>(session_->Screen(), *session_, nullptr);
    previous_ = InstallFrontEnd(frontEnd_.get());
    session_->Start(frontEnd_.get());
  }
  void TearDown() override {
    StopSession();
    pty_.Close();
  }

  // The terminal's reader and drawing threads reach the clock: they stop
  // before a clock of the test's goes.
  void StopSession() {
    if (frontEnd_ != nullptr) {
      InstallFrontEnd(previous_);
      frontEnd_->StopDrawing();
    }
    session_.reset();
    frontEnd_.reset();
  }
  struct SessionStopper {
    RefusedInputTest* test;
    ~SessionStopper() { test->StopSession(); }
  };

  void Type(const std::string& bytes) { pty_.Type(bytes); }
  bool See(const std::string& text) {
    if (frontEnd_->Screen().WaitForFrame([&](const CellGrid& g) { return Shows(g, text); })) {
      return true;
    }
    ADD_FAILURE() << "never on screen: " << text;
    if (HWND sheet = GetModalSheet()) PostMessage(sheet, testing::WM_TEST_BAIL_OUT, 0, 0);
    return false;
  }
  CellGrid Frame() { return frontEnd_->Screen().LastFrame().value_or(CellGrid(1, 1)); }

  testing::WizardResources resources_;
  testing::WizardSheet sheet_;
  testing::TerminalPty pty_;
  std::unique_ptr<TerminalSession> session_;
  std::unique_ptr<TerminalFrontEnd> frontEnd_;
  FrontEnd* previous_ = nullptr;
};

TEST_P(RefusedInputTest, ThePageThatFollowsStaysUntilTheUserActs) {
  const Row& row = GetParam();
  auto gate = std::make_shared<testing::GateClock>(InstallClock(nullptr));
  ScopedClock installed(gate);
  const SessionStopper stopFirst{this};
  const bool toConfirm = row.moment == Moment::kPauseBeforeConfirmPage;
  std::atomic<bool> waiting{false};
  std::atomic<bool> released{false};

  // The progress page's work: a wait for the handset that pumps the queue
  // (the key is handled there, refused), or a pause that pumps nothing (the
  // key waits in the queue); then the page that follows.
  sheet_.progress.done = [&] {
    if (row.moment == Moment::kProtocolWait) {
      waiting = true;
      while (!released || HasWork()) {
        PumpMessages();
        WaitForWork(TheClock().Now() + 20);
      }
    } else {
      Sleep(6000);
    }
    sheet_.EnableNavigation(true);
    sheet_.SetActivePage(toConfirm ? testing::kWelcome : testing::kClosing);
  };
  // As the failure page: Cancel closes it at once, without asking.
  sheet_.closing.setActive = [&] {
    sheet_.log.push_back("failure page");
    sheet_.SetWizardButtons(PSWIZB_FINISH);
    return TRUE;
  };
  sheet_.closing.queryCancel = [&] {
    sheet_.log.push_back("closed");
    return TRUE;
  };
  // As the confirm page: Next goes on, Cancel asks first.
  sheet_.welcome.setActive = [&] {
    sheet_.log.push_back("confirm page");
    sheet_.SetWizardButtons(PSWIZB_NEXT);
    return TRUE;
  };
  sheet_.SetActivePage(testing::kProgress);

  std::thread user([&] {
    if (!See(U8(u8"経過時間"))) return;  // the lock is set, and the terminal knows it
    PostMessage(sheet_.progressWindow.load(), testing::WM_TEST_DONE, 0, 0);
    if (row.moment == Moment::kProtocolWait) {
      ASSERT_TRUE(Eventually([&] { return waiting.load(); }));
    } else {
      ASSERT_TRUE(gate->WaitUntilSleeping(1));
    }
    // Ctrl+C after a key or a click: its note says that all before it was read.
    switch (row.act) {
      case Act::kEscape:
        Type("\x1b");
        break;
      case Act::kCtrlC:
        Type("\x03");
        break;
      case Act::kAltN:
        Type("\x1bn\x03");
        break;
      case Act::kClickCancel: {
        const auto at = Find(Frame(), U8(u8"キャンセル"));
        ASSERT_GE(at.first, 0);
        char click[64];
        std::snprintf(click, sizeof click, "\x1b[<0;%d;%dM\x1b[<0;%d;%dm", at.first + 1,
                      at.second + 1, at.first + 1, at.second + 1);
        Type(std::string(click) + "\x03");
        break;
      }
    }
    if (!See(U8(u8"バージョン確認中は中断できません"))) return;
    if (row.moment == Moment::kProtocolWait) {
      released = true;
      TheClock().Notify();
    } else {
      gate->EndPause();
    }
    if (!See(toConfirm ? U8(u8"テストウィザードへようこそ。") : U8(u8"処理が終わりました。"))) {
      return;
    }
    // What was typed before would act at once; give it the time to show.
    frontEnd_->Screen().WaitForFrame([](const CellGrid&) { return false; }, 300);
    EXPECT_FALSE(Shows(Frame(), U8(u8"中断しますか？"))) << "a cancel was asked for";
    EXPECT_FALSE(Shows(Frame(), U8(u8"バージョン確認中は中断できません")))
        << "the note outlived its page";
    // The user acts: Escape closes the failure page at once; the confirm
    // page asks first.
    Type("\x1b");
    if (toConfirm) {
      if (!See(U8(u8"中断しますか？"))) return;
      Type("y");
    }
  });
  const INT_PTR result = sheet_.DoModal();
  user.join();
  EXPECT_EQ(result, IDCANCEL);
  if (toConfirm) {
    EXPECT_EQ(sheet_.log, (std::vector<std::string>{"confirm page", "cancel: yes"}));
  } else {
    EXPECT_EQ(sheet_.log, (std::vector<std::string>{"failure page", "closed"}));
  }
}

std::vector<Row> AllRows() {
  std::vector<Row> rows;
  for (Act act : {Act::kEscape, Act::kCtrlC, Act::kAltN, Act::kClickCancel}) {
    for (Moment moment : {Moment::kProtocolWait, Moment::kPauseBeforeFailurePage,
                          Moment::kPauseBeforeConfirmPage}) {
      rows.push_back({act, moment});
    }
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(KeyAndMoment, RefusedInputTest, ::testing::ValuesIn(AllRows()),
                         [](const ::testing::TestParamInfo<Row>& test) {
                           std::ostringstream name;
                           PrintTo(test.param, &name);
                           return name.str();
                         });

}  // namespace
}  // namespace norvane::platform::term
