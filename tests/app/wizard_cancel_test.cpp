// Every way of cancelling, on every kind of page: asked on the first pages
// (No keeps the page and its buttons, Yes ends the program), refused without
// a word on the two progress pages, at once on the no-update and failure
// pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/norvane_app.h"
#include "app/ver_up_sheet.h"
#include "platform/clock/clock.h"
#include "platform/ui/menu.h"
#include "res/resource_ids.h"
#include "tests/app/wizard_run.h"

namespace norvane::app::test {
namespace {

using namespace platform;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// kNextButton is no way of cancelling: pressed where Next is off, it must act
// on no later page either.
enum class Way { kCancelButton, kCloseItem, kEscape, kAltF4, kWindowClose, kNextButton };

void Attempt(HeadlessFrontEnd& ui, Way way) {
  switch (way) {
    case Way::kCancelButton:
      ui.PressCancel();
      break;
    case Way::kCloseItem:
      ui.ChooseSystemMenu(SC_CLOSE);
      break;
    case Way::kEscape:
      ui.PressKey(VK_ESCAPE);
      break;
    case Way::kAltF4:
      ui.PressKey(VK_F4, KEY_ALT);
      break;
    case Way::kWindowClose:
      ui.PostClose();
      break;
    case Way::kNextButton:
      ui.PressNext();
      break;
  }
}

// What the user can do with the sheet's buttons and its Close item.
struct ButtonState {
  bool back, next, finish, cancel;
  UINT closeItem;  // greyed and disabled bits
  bool operator==(const ButtonState&) const = default;
};

ButtonState ButtonsOf(const HeadlessFrontEnd& ui) {
  return {ui.ButtonEnabled(ID_WIZBACK), ui.ButtonEnabled(ID_WIZNEXT),
          ui.ButtonEnabled(ID_WIZFINISH), ui.ButtonEnabled(IDCANCEL),
          ui.CloseItemState() & (MF_GRAYED | MF_DISABLED)};
}

// Goes through the wizard up to `page`.
void WalkTo(HeadlessFrontEnd& ui, int page) {
  if (page > PAGE_START) ui.OnPage(PAGE_START, [](HeadlessFrontEnd& u) { u.PressNext(); });
  if (page > PAGE_USE_CONSENT) {
    ui.OnPage(PAGE_USE_CONSENT, [](HeadlessFrontEnd& u) { u.Click(res::IDC_AGREE); })
        .Step(
            "agreed", [](HeadlessFrontEnd& u) { return u.ButtonEnabled(ID_WIZNEXT); },
            [](HeadlessFrontEnd& u) { u.PressNext(); });
  }
  if (page > PAGE_CONFIRM_VERUP)
    ui.OnPage(PAGE_CONFIRM_VERUP, [](HeadlessFrontEnd& u) { u.PressNext(); });
  if (page > PAGE_CONFIRM_DOWNLOAD) {
    ui.Step(
        "confirm",
        [](HeadlessFrontEnd& u) {
          return u.ActivePage() == PAGE_CONFIRM_DOWNLOAD && u.ButtonEnabled(ID_WIZNEXT);
        },
        [](HeadlessFrontEnd& u) { u.PressNext(); });
  }
}

struct AskedRow {
  int page;
  Way way;
};

void PrintTo(const AskedRow& row, std::ostream* os) {
  *os << "page " << row.page << " way " << static_cast<int>(row.way);
}

class CancelAskedTest : public ::testing::TestWithParam<AskedRow> {};

TEST_P(CancelAskedTest, NoKeepsThePageYesEndsTheProgram) {
  const AskedRow& row = GetParam();
  WizardRun run;
  HeadlessFrontEnd& ui = run.ui();
  WalkTo(ui, row.page);
  ButtonState before{};
  ButtonState afterNo{};
  int pageAfterNo = -1;
  ui.Step(
        "settled on the page",
        [&](HeadlessFrontEnd& u) {
          return u.ActivePage() == row.page &&
                 (u.ButtonEnabled(ID_WIZNEXT) || u.ButtonEnabled(ID_WIZBACK));
        },
        [&](HeadlessFrontEnd& u) {
          before = ButtonsOf(u);
          u.AnswerMessageBoxes({IDNO});
          Attempt(u, row.way);
        })
      .Step(
          "answered No", [](HeadlessFrontEnd& u) { return u.MessageBoxes().size() == 1; },
          [&](HeadlessFrontEnd& u) {
            afterNo = ButtonsOf(u);
            pageAfterNo = u.ActivePage();
            u.AnswerMessageBoxes({IDYES});
            Attempt(u, row.way);
          });

  EXPECT_EQ(run.Run(), EXIT_CANCELLED);
  EXPECT_THAT(ui.Failures(), IsEmpty());
  EXPECT_EQ(pageAfterNo, row.page);
  EXPECT_EQ(afterNo, before) << "the buttons changed";
  ASSERT_EQ(ui.MessageBoxes().size(), 2u);
  for (const MessageBoxRequest& box : ui.MessageBoxes()) {
    EXPECT_EQ(box.text, "バージョンアップを中断しますか？");
    EXPECT_EQ(box.caption, "終了確認");
    EXPECT_EQ(box.type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1);
    EXPECT_EQ(box.DefaultButton(), IDYES);
  }
  EXPECT_EQ(ui.PagesSeen().back(), row.page);
}

INSTANTIATE_TEST_SUITE_P(FirstPages, CancelAskedTest,
                         ::testing::Values(AskedRow{PAGE_START, Way::kCancelButton},
                                           AskedRow{PAGE_USE_CONSENT, Way::kCancelButton},
                                           AskedRow{PAGE_USE_CONSENT, Way::kEscape},
                                           AskedRow{PAGE_CONFIRM_VERUP, Way::kCancelButton},
                                           AskedRow{PAGE_CONFIRM_VERUP, Way::kCloseItem},
                                           AskedRow{PAGE_CONFIRM_DOWNLOAD, Way::kCancelButton},
                                           AskedRow{PAGE_CONFIRM_DOWNLOAD, Way::kAltF4},
                                           AskedRow{PAGE_CONFIRM_DOWNLOAD, Way::kWindowClose}));

struct RefusedRow {
  int page;  // a progress page
  Way way;
};

void PrintTo(const RefusedRow& row, std::ostream* os) {
  *os << "page " << row.page << " way " << static_cast<int>(row.way);
}

class CancelRefusedTest : public ::testing::TestWithParam<RefusedRow> {};

// The attempt comes as the page appears, before its procedure starts; the
// procedure then runs to its end (the check finds a newer handset, the
// version-up fails early), and the closing page cancels at once.
TEST_P(CancelRefusedTest, NothingEndsTheWizard) {
  const RefusedRow& row = GetParam();
  sim::HandsetOptions handset;
  int closingPage = PAGE_FINISH_NG;
  int exitStatus = EXIT_AFTER_FAILURE;
  if (row.page == PAGE_VERCHECK_PROCEED) {
    handset.versionText = "HV82TL Version 9 Revision 0 Release 0 $Change: 1 $";
    closingPage = PAGE_FINISH_NO_NECESSITY;
    exitStatus = EXIT_NO_UPDATE_NEEDED;
  } else {
    handset.faults.canAt = {1, 3};
  }
  WizardRun run(handset);
  HeadlessFrontEnd& ui = run.ui();
  WalkTo(ui, row.page);
  ButtonState locked{};
  int pageAfter = -1;
  ui.OnPage(row.page,
            [&](HeadlessFrontEnd& u) {
              locked = ButtonsOf(u);
              Attempt(u, row.way);
            })
      .Step(
          "the attempt handled", [](HeadlessFrontEnd&) { return true; },
          [&](HeadlessFrontEnd& u) { pageAfter = u.ActivePage(); })
      .Step(
          "the closing page",
          [&](HeadlessFrontEnd& u) {
            return u.ActivePage() == closingPage && u.ButtonEnabled(IDCANCEL);
          },
          [](HeadlessFrontEnd& u) { u.PressCancel(); });

  EXPECT_EQ(run.Run(), exitStatus);
  EXPECT_THAT(ui.Failures(), IsEmpty());
  EXPECT_EQ(locked, (ButtonState{false, false, false, false, MF_GRAYED | MF_DISABLED}));
  EXPECT_EQ(pageAfter, row.page);
  EXPECT_THAT(ui.MessageBoxes(), IsEmpty()) << "a cancel was asked or a notice shown";
  EXPECT_EQ(ui.PagesSeen().back(), closingPage);
}

INSTANTIATE_TEST_SUITE_P(ProgressPages, CancelRefusedTest,
                         ::testing::Values(RefusedRow{PAGE_VERCHECK_PROCEED, Way::kCancelButton},
                                           RefusedRow{PAGE_VERCHECK_PROCEED, Way::kCloseItem},
                                           RefusedRow{PAGE_VERCHECK_PROCEED, Way::kEscape},
                                           RefusedRow{PAGE_VERCHECK_PROCEED, Way::kAltF4},
                                           RefusedRow{PAGE_VERCHECK_PROCEED, Way::kWindowClose},
                                           RefusedRow{PAGE_DOWNLOAD_PROCEED, Way::kCancelButton},
                                           RefusedRow{PAGE_DOWNLOAD_PROCEED, Way::kCloseItem},
                                           RefusedRow{PAGE_DOWNLOAD_PROCEED, Way::kEscape},
                                           RefusedRow{PAGE_DOWNLOAD_PROCEED, Way::kAltF4},
                                           RefusedRow{PAGE_DOWNLOAD_PROCEED, Way::kWindowClose}));

// The moments of the check at which the user may press: a wait for the
// handset, which pumps the queue (the press is refused there), and the
// pauses, which pump nothing (the press waits in the queue, the last of them
// until the page changes). Whatever the press and the moment, the page that
// follows is shown and stays until the user acts on it.
enum class Moment { kProtocolWait, kPausesBeforeFailurePage, kPausesBeforeConfirmPage };

struct MomentRow {
  Way way;
  Moment moment;
};

std::string NameOf(const MomentRow& row) {
  static const char* const kWays[] = {"CancelButton", "CloseItem",   "Escape",
                                      "AltF4",        "WindowClose", "NextButton"};
  static const char* const kMoments[] = {"ProtocolWait", "PausesBeforeFailurePage",
                                         "PausesBeforeConfirmPage"};
  return std::string(kWays[static_cast<int>(row.way)]) + "_" +
         kMoments[static_cast<int>(row.moment)];
}

void PrintTo(const MomentRow& row, std::ostream* os) {
  *os << NameOf(row);
}

class RefusedAtEveryMomentTest : public ::testing::TestWithParam<MomentRow> {};

TEST_P(RefusedAtEveryMomentTest, ThePageThatFollowsStays) {
  const MomentRow& row = GetParam();
  const bool toConfirm = row.moment == Moment::kPausesBeforeConfirmPage;
  sim::HandsetOptions handset;
  if (!toConfirm) handset.faults.silence = sim::SilencePoint::kVersion;
  WizardRun run(handset);
  HeadlessFrontEnd& ui = run.ui();
  WalkTo(ui, PAGE_VERCHECK_PROCEED);
  // The check runs inside one handler of the page: the presses are made from
  // the thread's hook just before it blocks, as a user's would arrive then.
  bool paused = false;
  int presses = 0;
  SetBeforeBlocking([&](std::uint32_t pauseMs) {
    if (ui.Sheet() == nullptr || ui.ActivePage() != PAGE_VERCHECK_PROCEED) return;
    if (pauseMs > 0) {
      paused = true;  // the check has begun
      if (row.moment == Moment::kProtocolWait) return;
    } else if (row.moment != Moment::kProtocolWait || !paused || presses > 0) {
      return;
    }
    ++presses;
    Attempt(ui, row.way);
  });
  int shown = -1;
  if (toConfirm) {
    ui.Step(
        "the confirm page",
        [](HeadlessFrontEnd& u) {
          return u.ActivePage() == PAGE_CONFIRM_DOWNLOAD && u.ButtonEnabled(ID_WIZNEXT);
        },
        [&](HeadlessFrontEnd& u) {
          shown = u.ActivePage();
          EXPECT_THAT(u.MessageBoxes(), IsEmpty()) << "a cancel was asked for";
          u.AnswerMessageBoxes({IDYES});
          u.PressCancel();
        });
  } else {
    ui.Step(
        "the failure page",
        [](HeadlessFrontEnd& u) {
          return u.ActivePage() == PAGE_FINISH_NG && u.ButtonEnabled(ID_WIZFINISH);
        },
        [&](HeadlessFrontEnd& u) {
          shown = u.ActivePage();
          u.PressFinish();
        });
  }
  const int exitStatus = run.Run();
  SetBeforeBlocking(nullptr);

  EXPECT_GT(presses, 0);
  EXPECT_THAT(ui.Failures(), IsEmpty());
  EXPECT_EQ(shown, toConfirm ? PAGE_CONFIRM_DOWNLOAD : PAGE_FINISH_NG);
  EXPECT_EQ(ui.PagesSeen().back(), shown);
  EXPECT_EQ(exitStatus, toConfirm ? EXIT_CANCELLED : EXIT_AFTER_FAILURE);
  EXPECT_EQ(ui.MessageBoxes().size(), toConfirm ? 1u : 0u) << "only the user's own cancel asks";
}

std::vector<MomentRow> MomentRows() {
  std::vector<MomentRow> rows;
  for (Way way :
       {Way::kEscape, Way::kCancelButton, Way::kNextButton, Way::kCloseItem, Way::kAltF4}) {
    for (Moment moment : {Moment::kProtocolWait, Moment::kPausesBeforeFailurePage,
                          Moment::kPausesBeforeConfirmPage}) {
      rows.push_back({way, moment});
    }
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(WayAndMoment, RefusedAtEveryMomentTest, ::testing::ValuesIn(MomentRows()),
                         [](const auto& test) { return NameOf(test.param); });

// The success page disables Cancel and the Close item: Finish, with its
// notice, is the only way out. Checked on a page reached without a
// version-up: the sheet starts there.
TEST(CancelOnSuccessPage, OnlyFinishEnds) {
  WizardRun run(std::nullopt);
  HeadlessFrontEnd& ui = run.ui();
  ButtonState shown{};
  ui.OnPage(PAGE_FINISH_SUCCESS,
            [&](HeadlessFrontEnd& u) {
              shown = ButtonsOf(u);
              u.PressCancel();
              u.PressKey(VK_ESCAPE);
              u.ChooseSystemMenu(SC_CLOSE);
              u.PressKey(VK_F4, KEY_ALT);
              u.PostClose();
            })
      .Step(
          "still there", [](HeadlessFrontEnd& u) { return u.ButtonEnabled(ID_WIZFINISH); },
          [](HeadlessFrontEnd& u) {
            EXPECT_EQ(u.ActivePage(), PAGE_FINISH_SUCCESS);
            EXPECT_THAT(u.MessageBoxes(), IsEmpty());
            u.AnswerMessageBoxes({IDOK});
            u.PressFinish();
          });
  CVerUpSheet sheet("バージョンアップツール", nullptr, PAGE_FINISH_SUCCESS);
  sheet.m_psh.dwFlags |= PSH_WIZARD;
  EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
  EXPECT_THAT(ui.Failures(), IsEmpty());
  EXPECT_EQ(shown, (ButtonState{false, false, true, false, MF_GRAYED | MF_DISABLED}));
  EXPECT_EQ(ui.MessageBoxes().size(), 1u) << "the notice on Finish";
}

}  // namespace
}  // namespace norvane::app::test
