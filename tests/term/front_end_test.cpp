// The terminal front-end on the real window framework: a driver thread acts
// as the user at the terminal (keys, clicks, stop requests, as the terminal
// session hands them over) and reads the frames that the front-end draws.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/term/shell_names.h"
#include "platform/term/terminal_front_end.h"
#include "tests/support/scratch_dir.h"
#include "tests/term/dialog_pages.h"
#include "tests/term/gate_clock.h"
#include "tests/term/input_events.h"
#include "tests/term/screen_checks.h"
#include "tests/term/wizard_fixture.h"

namespace norvane::platform::term {
namespace {

using namespace testing;  // Key, Char and their modifiers (tests/term/input_events.h)

using ::testing::ElementsAre;
using testing::U8;

constexpr auto kBound = std::chrono::seconds(10);

class RecordingDisplay final : public Display {
 public:
  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }
  void Resize() override {
    columns_ = nextColumns_;
    rows_ = nextRows_;
  }
  void Show(const CellGrid& grid) override {
    std::lock_guard lock(mutex_);
    if (!first_) first_ = grid;
  }
  std::optional<CellGrid> FirstFrame() const {
    std::lock_guard lock(mutex_);
    return first_;
  }
  // Takes effect when the front-end reads the size again.
  void SetSize(int columns, int rows) {
    nextColumns_ = columns;
    nextRows_ = rows;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<CellGrid> first_;
  int columns_ = 100;
  int rows_ = 40;
  int nextColumns_ = 100;
  int nextRows_ = 40;
};

// Holds stop requests while the lock is set, as the terminal session does.
class FakeTerminal final : public TerminalControl {
 public:
  void EndStartup() override { started = true; }
  void SetLocked(bool locked) override {
    StopRequest act;
    {
      std::lock_guard lock(mutex_);
      act = policy_.SetLocked(locked);
      locks_.push_back(locked);
    }
    changed_.notify_all();
    if (act != StopRequest::kNone) sink->OnStop(act);
  }
  void Request(StopRequest request) {
    StopRequest act;
    {
      std::lock_guard lock(mutex_);
      act = policy_.OnRequest(request);
    }
    if (act != StopRequest::kNone) sink->OnStop(act);
  }
  bool WaitLocked(bool locked) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kBound, [&] { return policy_.Locked() == locked; });
  }
  std::vector<bool> Locks() {
    std::lock_guard lock(mutex_);
    return locks_;
  }

  TerminalSession::Sink* sink = nullptr;
  std::atomic<bool> started{false};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  InterruptPolicy policy_;
  std::vector<bool> locks_;
};

// The welcome page's side picture: red over a band of the page background
// over blue.
bool ShowsSidePicture(const CellGrid& g) {
  bool redOverBackground = false;
  bool blue = false;
  for (int r = 0; r < g.Rows(); ++r) {
    for (int c = 0; c < g.Columns(); ++c) {
      const Cell& cell = g.At(c, r);
      redOverBackground |=
          cell.glyph == U8(u8"▀") && cell.style.fg == Colour::Rgb(0xC80000) && !cell.style.bg.set;
      blue |= cell.style.fg == Colour::Rgb(0x0000C8);
    }
  }
  return redOverBackground && blue;
}

bool NextDimmed(const CellGrid& grid) {
  const auto at = Find(grid, U8(u8"次へ"));
  return at.first >= 0 && grid.At(at.first, at.second).style.dim;
}

std::string Dump(const CellGrid& grid) {
  std::string out;
  for (int r = 0; r < grid.Rows(); ++r) out += grid.RowText(r) + "\n";
  return out;
}

InputEvent Press(std::pair<int, int> cell) {
  InputEvent e;
  e.kind = InputEvent::Kind::kMouse;
  e.column = cell.first;
  e.row = cell.second;
  e.press = true;
  return e;
}

class FrontEndTest : public ::testing::Test {
 protected:
  using Script = std::function<void()>;

  void SetUp() override { terminal_.sink = &frontEnd_; }

  // Runs the sheet with `script` acting on another thread as the user.
  INT_PTR Run(const Script& script) {
    std::thread user([&] { script(); });
    const INT_PTR result = sheet_.DoModal();
    user.join();
    return result;
  }

  // Waits for a frame that shows `text`; otherwise the test fails and the
  // wizard is ended.
  bool See(const std::string& text) {
    return SeeThat([&](const CellGrid& g) { return Shows(g, text); }, text);
  }
  bool NotSee(const std::string& text) {
    return SeeThat([&](const CellGrid& g) { return !Shows(g, text); }, "no " + text);
  }
  bool SeeThat(const std::function<bool(const CellGrid&)>& done, const std::string& what) {
    if (frontEnd_.Screen().WaitForFrame(done)) return true;
    const std::optional<CellGrid> last = frontEnd_.Screen().LastFrame();
    ADD_FAILURE() << "never on screen: " << what << "\n" << (last ? Dump(*last) : "no frame");
    BailOut();
    return false;
  }
  void BailOut() {
    if (HWND sheet = GetModalSheet()) PostMessage(sheet, testing::WM_TEST_BAIL_OUT, 0, 0);
  }
  CellGrid Frame() { return frontEnd_.Screen().LastFrame().value_or(CellGrid(1, 1)); }
  void Type(const InputEvent& e) { frontEnd_.OnInput(e); }

  testing::WizardResources resources_;
  testing::WizardSheet sheet_;
  RecordingDisplay display_;
  FakeTerminal terminal_;
  TerminalFrontEnd frontEnd_{display_, terminal_, nullptr};
  ScopedFrontEnd installed_{&frontEnd_};
};

TEST_F(FrontEndTest, WalksTheWizardFromTheKeyboard) {
  const INT_PTR result = Run([&] {
    if (!See(U8(u8"テストウィザードへようこそ。")) || !See(U8(u8"テストウィザード & 1"))) return;
    EXPECT_TRUE(terminal_.started);
    if (!SeeThat(ShowsSidePicture, "the side picture")) return;

    // Escape asks first; No keeps the page.
    Type(Key(VK_ESCAPE));
    if (!See(U8(u8"中断しますか？")) || !See(U8(u8"[ いいえ(N) ]"))) return;
    EXPECT_TRUE(Shows(Frame(), "(?)"));  // the question's icon
    Type(Char('n'));
    if (!NotSee(U8(u8"中断しますか？"))) return;

    Type(Char('n', kAlt));  // Alt+N: Next
    if (!See(U8(u8"( ) 同意しない")) || !See(U8(u8"第1条"))) return;
    if (!SeeThat([](const CellGrid& g) { return NextDimmed(g); }, "Next disabled")) return;

    // The agreement's lines are wrapped to the screen; Page Down reaches the
    // last of them, Page Up the first again.
    bool end = false;
    for (int i = 0; i < 40 && !end; ++i) {
      const std::string before = Dump(Frame());
      Type(Key(VK_NEXT));
      // Each page moves the text until its end is in view.
      frontEnd_.Screen().WaitForFrame([&](const CellGrid& g) { return Dump(g) != before; }, 500);
      end = Shows(Frame(), U8(u8"第40条"));
    }
    EXPECT_TRUE(end) << Dump(Frame());
    EXPECT_FALSE(Shows(Frame(), U8(u8"第1条")));
    for (int i = 0; i < 40; ++i) Type(Key(VK_PRIOR));
    if (!See(U8(u8"第1条"))) return;

    // The arrow moves from "同意しない" (the focus) to "同意する" and checks it.
    Type(Key(VK_UP));
    if (!See(U8(u8"(*) 同意する"))) return;
    if (!SeeThat([](const CellGrid& g) { return !NextDimmed(g); }, "Next enabled")) return;
    Type(Char('N', kAlt));

    if (!See(U8(u8"処理中です。"))) return;
    EXPECT_TRUE(terminal_.WaitLocked(true));
    // Nothing the user or the terminal does ends the wizard now.
    Type(Key(VK_ESCAPE));
    Type(Key(VK_F4, kAlt));
    Type(Char('B', kAlt));
    terminal_.Request(StopRequest::kInterrupt);
    terminal_.Request(StopRequest::kTerminate);
    // The work ends; the closing page lifts the lock and the held request
    // ends the wizard there.
    PostMessage(sheet_.progressWindow.load(), testing::WM_TEST_DONE, 0, 0);
    EXPECT_TRUE(terminal_.WaitLocked(false));
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_THAT(sheet_.log, ElementsAre("cancel: no", "closing page"));
  EXPECT_THAT(terminal_.Locks(), ElementsAre(true, false));
}

TEST_F(FrontEndTest, FinishByMouseThenTheNoticeByKey) {
  sheet_.SetActivePage(testing::kClosing);
  const INT_PTR result = Run([&] {
    if (!See(U8(u8"処理が終わりました。")) || !See(U8(u8"[ 完了 ]"))) return;
    Type(Press(Find(Frame(), U8(u8"完了"))));
    if (!See(U8(u8"ご注意：")) || !See(U8(u8"[ OK ]"))) return;
    EXPECT_TRUE(Shows(Frame(), "(!)"));  // the notice's icon
    Type(Key(VK_ESCAPE));                // a box with OK alone closes on Escape
  });
  EXPECT_EQ(result, ID_WIZFINISH);
  EXPECT_THAT(sheet_.log, ElementsAre("closing page", "notice: ok"));
}

struct StopCase {
  const char* name;
  StopRequest request;
  int answer;  // typed into the question, 0 for none
  INT_PTR result;
  std::vector<std::string> log;
};

class StopTest : public FrontEndTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopTest, OnAnUnlockedPage) {
  const StopCase& c = GetParam();
  const INT_PTR result = Run([&] {
    if (!See(U8(u8"テストウィザードへようこそ。"))) return;
    terminal_.Request(c.request);
    if (c.answer == 0) return;
    if (!See(U8(u8"中断しますか？"))) return;
    Type(Char(c.answer));
  });
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(sheet_.log, c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, StopTest,
    ::testing::Values(
        // Ctrl+C is the Cancel button: the page asks.
        StopCase{"InterruptAsksFirst", StopRequest::kInterrupt, 'y', IDCANCEL, {"cancel: yes"}},
        // Termination and a closed terminal end the wizard without asking.
        StopCase{"TerminateEndsWithoutAsking", StopRequest::kTerminate, 0, IDCANCEL, {}},
        StopCase{"HangupEndsWithoutAsking", StopRequest::kHangup, 0, IDCANCEL, {}}),
    [](const ::testing::TestParamInfo<StopCase>& test) { return test.param.name; });

TEST_F(FrontEndTest, AHangUpWhileABoxIsOpenAnswersItAndEnds) {
  const INT_PTR result = Run([&] {
    if (!See(U8(u8"テストウィザードへようこそ。"))) return;
    Type(Key(VK_ESCAPE));
    if (!See(U8(u8"中断しますか？"))) return;
    // Ctrl+C over a Yes/No question: Escape, which such a box ignores.
    frontEnd_.OnStop(StopRequest::kInterrupt);
    terminal_.Request(StopRequest::kHangup);
  });
  EXPECT_EQ(result, IDCANCEL);
  // The question got the answer that changes nothing; the wizard ended anyway.
  EXPECT_THAT(sheet_.log, ElementsAre("cancel: no"));
}

// The first page appears whole: its first frame waits for the page's own
// paint (its picture), so no frame interval passes between its texts and its
// picture; so too when a timer keeps the queue from ever being idle.
TEST_F(FrontEndTest, TheFirstFrameShowsTheFirstPageWhole) {
  for (const bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "a busy queue" : "a queue that goes idle");
    testing::WizardSheet sheet;
    sheet.welcome.busyTimer = busy;
    RecordingDisplay display;
    FakeTerminal terminal;
    TerminalFrontEnd frontEnd{display, terminal, nullptr};
    terminal.sink = &frontEnd;
    ScopedFrontEnd installed{&frontEnd};
    std::thread user([&] {
      if (!frontEnd.Screen().WaitForFrame(ShowsSidePicture)) ADD_FAILURE() << "no picture";
      terminal.Request(StopRequest::kTerminate);
    });
    sheet.DoModal();
    user.join();
    const std::optional<CellGrid> first = display.FirstFrame();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(Shows(*first, U8(u8"テストウィザードへようこそ。"))) << Dump(*first);
    EXPECT_TRUE(ShowsSidePicture(*first)) << Dump(*first);
  }
}

// A timer that is always due leaves the sheet's loop never idle (the hidden
// version-up page's animation does so on the closing pages of a sped-up run):
// what changes is drawn all the same, and a stop request still ends it.
TEST_F(FrontEndTest, ABusyQueueStillShowsChangesAndStops) {
  sheet_.consent.busyTimer = true;
  sheet_.SetActivePage(testing::kConsent);
  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;
  std::thread user([&] {
    if (!See(U8(u8"( ) 同意する"))) return;
    Type(Key(VK_UP));
    if (!See(U8(u8"(*) 同意する"))) return;
    if (!SeeThat([](const CellGrid& g) { return !NextDimmed(g); }, "Next enabled")) return;
    terminal_.Request(StopRequest::kTerminate);
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, kBound, [&] { return ended; })) {
      ADD_FAILURE() << "the wizard did not end";
      BailOut();
    }
  });
  const INT_PTR result = sheet_.DoModal();
  {
    std::lock_guard lock(mutex);
    ended = true;
  }
  changed.notify_all();
  user.join();
  EXPECT_EQ(result, IDCANCEL);
}

// A page that sets its bar and its label and then pauses (a controller's
// Sleep, with nothing pumped) shows both during the pause, and each later
// setting before the next pause.
TEST_F(FrontEndTest, WhatAPageSetsShowsWhileItsThreadPauses) {
  // The clock in use (a real one) goes behind the gate; a fresh real one
  // comes back after the test.
  auto gate = std::make_shared<testing::GateClock>(InstallClock(nullptr));
  ScopedClock installed(gate);
  sheet_.progress.done = [this] {
    auto* bar = static_cast<CProgressCtrl*>(sheet_.progress.GetDlgItem(1014));
    CWnd* label = sheet_.progress.GetDlgItem(1001);
    for (int percent : {1, 37, 100}) {
      bar->SetPos(percent);
      label->SetWindowText((std::to_string(percent) + "%").c_str());
      Sleep(2400);
    }
    sheet_.EnableNavigation(true);
    sheet_.SetActivePage(testing::kClosing);
  };
  sheet_.SetActivePage(testing::kProgress);
  const INT_PTR result = Run([&] {
    if (!See(U8(u8"処理中です。"))) return;
    PostMessage(sheet_.progressWindow.load(), testing::WM_TEST_DONE, 0, 0);
    int pause = 0;
    for (const char* shown : {"1%", "37%", "100%"}) {
      ASSERT_TRUE(gate->WaitUntilSleeping(++pause));
      if (!See(shown)) return;
      gate->EndPause();
    }
    if (!See(U8(u8"処理が終わりました。"))) return;
    terminal_.Request(StopRequest::kTerminate);
  });
  EXPECT_EQ(result, IDCANCEL);
}

// Outside the dialog, while the lock is set: how long the work has run, and a
// note when a key or a signal was refused, naming the check (the lock taken
// first) or the version-up (the lock taken again). Neither is part of the
// page: the line has a row of its own, also where the dialog fills the
// terminal, and the note goes with the page it was refused on.
struct OutsideCase {
  const char* name;
  int columns;
  int rows;
};

class OutsideLineTest : public FrontEndTest, public ::testing::WithParamInterface<OutsideCase> {};

int RowOf(const CellGrid& grid, const std::string& text) {
  for (int r = 0; r < grid.Rows(); ++r) {
    if (grid.RowText(r).find(text) != std::string::npos) return r;
  }
  return -1;
}

TEST_P(OutsideLineTest, ForItsPageInARowOfItsOwn) {
  const OutsideCase& c = GetParam();
  int done = 0;
  sheet_.progress.done = [&] {
    ++done;
    sheet_.EnableNavigation(done != 2);  // lifted, taken again, lifted
    if (done == 3) sheet_.SetActivePage(testing::kClosing);
  };
  sheet_.SetActivePage(testing::kProgress);
  const std::string check = U8(u8"バージョン確認中は中断できません");
  const std::string versionUp = U8(u8"バージョンアップ中は中断できません");
  auto locked = [&](bool wanted) {
    if (terminal_.WaitLocked(wanted)) return true;
    ADD_FAILURE() << "the lock did not change";
    BailOut();
    return false;
  };
  auto lineHasItsRow = [&](const std::string& note) {
    const CellGrid frame = Frame();
    const int row = RowOf(frame, note);
    EXPECT_GE(row, 0) << Dump(frame);
    EXPECT_EQ(RowOf(frame, U8(u8"経過時間")), row) << Dump(frame);
    const int caption = RowOf(frame, U8(u8"テストウィザード & 1"));
    EXPECT_NE(caption, row) << Dump(frame);
    EXPECT_GE(caption, 0) << "the caption was overwritten\n" << Dump(frame);
    EXPECT_TRUE(Shows(frame, U8(u8"処理中です。"))) << Dump(frame);
    EXPECT_TRUE(Shows(frame, U8(u8"キャンセル"))) << Dump(frame);
  };
  const INT_PTR result = Run([&] {
    display_.SetSize(c.columns, c.rows);
    frontEnd_.OnResize();
    if (!SeeThat([&](const CellGrid& g) { return g.Columns() == c.columns; }, "the size")) return;
    if (!See(U8(u8"経過時間 0:"))) return;
    frontEnd_.OnRefused(StopRequest::kInterrupt);
    if (!See(check)) return;
    lineHasItsRow(check);
    PostMessage(sheet_.progressWindow.load(), testing::WM_TEST_DONE, 0, 0);
    if (!locked(false) || !NotSee(check)) return;
    PostMessage(sheet_.progressWindow.load(), testing::WM_TEST_DONE, 0, 0);
    if (!locked(true) || !See(U8(u8"経過時間 0:"))) return;
    frontEnd_.OnRefused(StopRequest::kInterrupt);
    if (!See(versionUp)) return;
    lineHasItsRow(versionUp);
    EXPECT_FALSE(Shows(Frame(), check));
    // The page changes within the note's few seconds: the note stays behind.
    PostMessage(sheet_.progressWindow.load(), testing::WM_TEST_DONE, 0, 0);
    if (!See(U8(u8"処理が終わりました。"))) return;
    EXPECT_FALSE(Shows(Frame(), versionUp)) << Dump(Frame());
    if (!NotSee(U8(u8"経過時間"))) return;
    terminal_.Request(StopRequest::kTerminate);
  });
  EXPECT_EQ(result, IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Sizes, OutsideLineTest,
                         ::testing::Values(OutsideCase{"Roomy", 100, 40},
                                           OutsideCase{"Smallest", 80, 24}),
                         [](const auto& test) { return std::string(test.param.name); });

// A terminal too small for the dialog says so in one line; the wizard goes
// on, and comes back whole when the terminal grows.
TEST_F(FrontEndTest, ATerminalTooSmallSaysSoUntilItGrows) {
  const INT_PTR result = Run([&] {
    if (!See(U8(u8"テストウィザードへようこそ。"))) return;
    display_.SetSize(40, 12);
    frontEnd_.OnResize();
    if (!See(U8(u8"端末が小さすぎます（80×24以上）"))) return;
    EXPECT_FALSE(Shows(Frame(), U8(u8"次へ")));
    display_.SetSize(80, 24);
    frontEnd_.OnResize();
    if (!See(U8(u8"テストウィザードへようこそ。"))) return;
    EXPECT_FALSE(Shows(Frame(), U8(u8"端末が小さすぎます")));
    terminal_.Request(StopRequest::kTerminate);
  });
  EXPECT_EQ(result, IDCANCEL);
}

TEST_F(FrontEndTest, AResizeDrawsTheWizardAtTheNewSize) {
  const INT_PTR result = Run([&] {
    if (!See(U8(u8"テストウィザードへようこそ。"))) return;
    EXPECT_EQ(Frame().Columns(), 100);
    display_.SetSize(80, 24);
    frontEnd_.OnResize();
    SeeThat([](const CellGrid& g) { return g.Columns() == 80 && g.Rows() == 24; }, "80 x 24");
    EXPECT_TRUE(Shows(Frame(), U8(u8"テストウィザードへようこそ。")));
    terminal_.Request(StopRequest::kTerminate);
  });
  EXPECT_EQ(result, IDCANCEL);
}

// The sleep inhibitor is held while the lock is: a stand-in for
// systemd-inhibit notes that it runs and holds the lock with its holder.
class InhibitorTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    ASSERT_TRUE(dir_.ok());
    fake_ = dir_ / "systemd-inhibit";
    std::ofstream(fake_) << "#!/bin/sh\n"
                         << "echo held > \"$0.ready\"\n"
                         << "for last; do :; done\n"
                         << "exec \"$last\"\n";
    chmod(fake_.c_str(), 0755);
    mkfifo((fake_ + ".ready").c_str(), 0600);
  }
  norvane::testsupport::ScratchDir dir_{"norvane-front-end"};
  std::string fake_;
};

TEST_F(InhibitorTest, HeldWhileTheLockIs) {
  SleepInhibitor inhibitor({fake_, "/bin/cat", [] { return true; }});
  TerminalFrontEnd frontEnd(display_, terminal_, &inhibitor);
  ScopedFrontEnd installed(&frontEnd);
  terminal_.sink = &frontEnd;
  sheet_.SetActivePage(testing::kProgress);
  std::thread user([&] {
    ASSERT_TRUE(terminal_.WaitLocked(true));
    // Opening the fifo waits until the stand-in runs.
    std::ifstream ready(fake_ + ".ready");
    std::string line;
    std::getline(ready, line);
    EXPECT_EQ(line, "held");
    PostMessage(sheet_.progressWindow.load(), testing::WM_TEST_DONE, 0, 0);
    ASSERT_TRUE(terminal_.WaitLocked(false));
    terminal_.Request(StopRequest::kTerminate);
  });
  EXPECT_EQ(sheet_.DoModal(), IDCANCEL);
  user.join();
  EXPECT_FALSE(inhibitor.Held());
  // Standard error hears nothing of a lock that held.
  EXPECT_THAT(frontEnd.Notes(), ::testing::IsEmpty());
}

// Without logind nothing is held. Standard error says so only when a
// version-up ran, which takes the lock the second time (the check takes it
// first): never after a check alone.
class InhibitorMissingTest : public FrontEndTest, public ::testing::WithParamInterface<int> {};

TEST_P(InhibitorMissingTest, SaidOnlyAfterAVersionUp) {
  const int periods = GetParam();
  SleepInhibitor inhibitor({"/usr/bin/systemd-inhibit", "/bin/cat", [] { return false; }});
  TerminalFrontEnd frontEnd(display_, terminal_, &inhibitor);
  ScopedFrontEnd installed(&frontEnd);
  terminal_.sink = &frontEnd;
  int done = 0;
  sheet_.progress.done = [&] {
    ++done;
    if (done == 2 * periods - 1) {
      sheet_.EnableNavigation(true);
      sheet_.SetActivePage(testing::kClosing);
    } else {
      sheet_.EnableNavigation(done % 2 == 1);  // lifts the lock, then sets it again
    }
  };
  sheet_.SetActivePage(testing::kProgress);
  std::thread user([&] {
    for (int i = 0; i < 2 * periods; ++i) {
      if (!terminal_.WaitLocked(i % 2 == 0)) {
        ADD_FAILURE() << "the lock did not change, step " << i;
        BailOut();
        return;
      }
      if (i + 1 < 2 * periods)
        PostMessage(sheet_.progressWindow.load(), testing::WM_TEST_DONE, 0, 0);
    }
    terminal_.Request(StopRequest::kTerminate);
  });
  EXPECT_EQ(sheet_.DoModal(), IDCANCEL);
  user.join();
  EXPECT_EQ(terminal_.Locks().size(), static_cast<std::size_t>(2 * periods));
  EXPECT_EQ(done, 2 * periods - 1);
  if (periods >= 2) {
    EXPECT_THAT(frontEnd.Notes(),
                ElementsAre("systemd-logind is not running: the version-up runs without a sleep "
                            "inhibitor"));
  } else {
    EXPECT_THAT(frontEnd.Notes(), ::testing::IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Periods, InhibitorMissingTest, ::testing::Values(1, 2));

}  // namespace
}  // namespace norvane::platform::term
