// The pages' own behaviour, each page reached in a sheet that starts on it or
// through the first pages: the consent page's choice and agreement text, the
// check page's percentage, the version-up page's status line, bar and pause,
// and its driver without images.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/norvane_app.h"
#include "app/pages/download_proceed_page.h"
#include "app/pages/download_stages.h"
#include "app/pages/use_consent_page.h"
#include "app/ver_up_sheet.h"
#include "common/messages.h"
#include "platform/clock/clock.h"
#include "platform/res/resource.h"
#include "platform/ui/controls.h"
#include "res/resource_ids.h"
#include "tests/app/wizard_run.h"

namespace norvane::app::test {
using common::PHASE_DOWNLOAD;
using common::PHASE_DOWNLOAD_END;
using common::PHASE_FFS;
using common::PHASE_FFS_END;
using common::PHASE_FILE_ANALYSIS;
using common::PHASE_INITIALISE;
using common::PHASE_INITIALISE_END;
using common::PHASE_PORT_SEARCH;
using common::PHASE_PORT_SEARCH_END;
using common::PHASE_PRELOADER;
using common::PHASE_PRELOADER_END;
using common::WMU_CHECK_PROGRESS;
using common::WMU_PROGRESS;
using common::WMU_STATUS;

namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs a sheet that starts on `page`, as the program would build it.
INT_PTR RunSheetFrom(int page) {
  CVerUpSheet sheet("バージョンアップツール", nullptr, static_cast<UINT>(page));
  sheet.m_psh.dwFlags |= PSH_WIZARD;
  return sheet.DoModal();
}

std::string AgreementResource() {
  HRSRC found = FindResource(nullptr, MAKEINTRESOURCE(res::IDR_AGREEMENT), "TEXT");
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
  return std::string(bytes, SizeofResource(nullptr, found));
}

TEST(UseConsentPageTest, NextOnlyWhileAgreedAndTheChoiceStays) {
  WizardRun run(std::nullopt);
  HeadlessFrontEnd& ui = run.ui();
  struct Seen {
    int agree, disagree;
    bool back, next;
  };
  std::vector<Seen> seen;
  auto look = [&](HeadlessFrontEnd& u) {
    seen.push_back({u.Check(res::IDC_AGREE), u.Check(res::IDC_DISAGREE),
                    u.ButtonEnabled(ID_WIZBACK), u.ButtonEnabled(ID_WIZNEXT)});
  };
  auto always = [](HeadlessFrontEnd&) { return true; };
  ui.OnPage(PAGE_START, [](HeadlessFrontEnd& u) { u.PressNext(); })
      .OnPage(PAGE_USE_CONSENT,
              [&](HeadlessFrontEnd& u) {
                look(u);  // first arrival
                EXPECT_EQ(u.Text(res::IDC_AGREEMENT), AgreementResource());
                u.Click(res::IDC_AGREE);
              })
      .Step("agreed", always,
            [&](HeadlessFrontEnd& u) {
              look(u);
              u.Click(res::IDC_DISAGREE);
            })
      .Step("disagreed", always,
            [&](HeadlessFrontEnd& u) {
              look(u);
              // Next cannot be pressed now; asked all the same, the page refuses.
              auto* page = dynamic_cast<CUseConsentPage*>(u.SheetObject()->GetActivePage());
              EXPECT_EQ(page->OnWizardNext(), -1);
              u.Click(res::IDC_AGREE);
            })
      .Step("agreed again", always, [](HeadlessFrontEnd& u) { u.PressBack(); })
      .OnPage(PAGE_START, [](HeadlessFrontEnd& u) { u.PressNext(); })
      .OnPage(PAGE_USE_CONSENT,
              [&](HeadlessFrontEnd& u) {
                look(u);  // back again: the choice kept, Next offered at once
                u.PressNext();
              })
      .OnPage(PAGE_CONFIRM_VERUP, [](HeadlessFrontEnd& u) { u.PressBack(); })
      .OnPage(PAGE_USE_CONSENT, [&](HeadlessFrontEnd& u) {
        look(u);
        u.AnswerMessageBoxes({IDYES});
        u.PressCancel();
      });
  EXPECT_EQ(run.Run(), EXIT_CANCELLED);
  EXPECT_THAT(ui.Failures(), IsEmpty());
  ASSERT_EQ(seen.size(), 5u);
  auto is = [](const Seen& s, int agree, int disagree, bool back, bool next) {
    return s.agree == agree && s.disagree == disagree && s.back == back && s.next == next;
  };
  EXPECT_TRUE(is(seen[0], BST_UNCHECKED, BST_UNCHECKED, true, false)) << "first arrival";
  EXPECT_TRUE(is(seen[1], BST_CHECKED, BST_UNCHECKED, true, true)) << "agreed";
  EXPECT_TRUE(is(seen[2], BST_UNCHECKED, BST_CHECKED, true, false)) << "disagreed";
  EXPECT_TRUE(is(seen[3], BST_CHECKED, BST_UNCHECKED, true, true)) << "from the welcome page";
  EXPECT_TRUE(is(seen[4], BST_CHECKED, BST_UNCHECKED, true, true)) << "from the instructions";
}

TEST(UseConsentPageTest, FocusPutsTheCaretAtTheStartWithoutSelecting) {
  WizardRun run(std::nullopt);
  HeadlessFrontEnd& ui = run.ui();
  std::pair<int, int> selection{-1, -1};
  int firstLine = -1;
  ui.OnPage(PAGE_START, [](HeadlessFrontEnd& u) { u.PressNext(); })
      .OnPage(PAGE_USE_CONSENT,
              [](HeadlessFrontEnd& u) {
                auto* edit = dynamic_cast<CEdit*>(CWnd::FromHandle(u.Control(res::IDC_AGREEMENT)));
                ASSERT_NE(edit, nullptr);
                edit->LineScroll(20);
                u.Click(res::IDC_AGREEMENT);
              })
      .Step(
          "focused", [](HeadlessFrontEnd& u) { return u.Focus() == u.Control(res::IDC_AGREEMENT); },
          [&](HeadlessFrontEnd& u) {
            selection = u.Selection(res::IDC_AGREEMENT);
            firstLine = u.FirstVisibleLine(res::IDC_AGREEMENT);
            u.AnswerMessageBoxes({IDYES});
            u.PressCancel();
          });
  EXPECT_EQ(run.Run(), EXIT_CANCELLED);
  EXPECT_THAT(ui.Failures(), IsEmpty());
  EXPECT_EQ(selection, std::make_pair(0, 0));
  EXPECT_EQ(firstLine, 0);
}

// Before the check starts (half a second after the page appears) the page is
// sent percentages of its own; then the check runs without a handset and
// ends on the remote-lock reason.
TEST(VerCheckProceedPageTest, ShowsPercentagesFrom1To100) {
  WizardRun run(std::nullopt);
  HeadlessFrontEnd& ui = run.ui();
  std::vector<std::pair<int, std::string>> shown;
  ui.OnPage(PAGE_VERCHECK_PROCEED, [&](HeadlessFrontEnd& u) {
      HWND page = u.SheetObject()->GetActivePage()->m_hWnd;
      for (WPARAM p : {WPARAM{0}, WPARAM{37}, WPARAM{0}, WPARAM{250}, WPARAM{100}}) {
        SendMessage(page, WMU_CHECK_PROGRESS, p, 0);
        shown.emplace_back(u.Progress(res::IDC_CHECK_BAR), u.Text(res::IDC_PERCENT));
      }
      // Not handled by this page: the status of a port search.
      SendMessage(page, WMU_STATUS, PHASE_PORT_SEARCH, 0);
      shown.emplace_back(u.Progress(res::IDC_CHECK_BAR), u.Text(res::IDC_PERCENT));
    }).OnPage(PAGE_FINISH_NG, [](HeadlessFrontEnd& u) {
    EXPECT_EQ(VerUpSheet(u)->GetResultCode(), common::RESULT_REMOTE_LOCK);
    u.PressCancel();
  });
  EXPECT_EQ(RunSheetFrom(PAGE_VERCHECK_PROCEED), IDCANCEL);
  EXPECT_THAT(ui.Failures(), IsEmpty());
  using P = std::pair<int, std::string>;
  EXPECT_THAT(shown, ElementsAre(P{0, "0%"}, P{37, "37%"}, P{37, "37%"}, P{100, "100%"},
                                 P{100, "100%"}, P{100, "100%"}));
}

// A Next or Back that reaches a progress page although its buttons are off
// (the press was on its way before the lock) leaves the sheet on the page;
// the page moves on by itself when its work is done.
class ProgressPageRefusesTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ProgressPageRefusesTest, WizardButtonPressesThatGetThrough) {
  const auto [page, button] = GetParam();
  WizardRun run(std::nullopt);
  HeadlessFrontEnd& ui = run.ui();
  int stayedOn = -1;
  ui.OnPage(page, [&](HeadlessFrontEnd& u) {
      SendMessage(u.Sheet(), WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      stayedOn = u.ActivePage();
    }).OnPage(PAGE_FINISH_NG, [](HeadlessFrontEnd& u) { u.PressCancel(); });
  EXPECT_EQ(RunSheetFrom(page), IDCANCEL);
  EXPECT_THAT(ui.Failures(), IsEmpty());
  EXPECT_EQ(stayedOn, page);
}

INSTANTIATE_TEST_SUITE_P(Pages, ProgressPageRefusesTest,
                         ::testing::Values(std::pair{PAGE_VERCHECK_PROCEED, ID_WIZNEXT},
                                           std::pair{PAGE_VERCHECK_PROCEED, ID_WIZBACK},
                                           std::pair{PAGE_DOWNLOAD_PROCEED, ID_WIZNEXT},
                                           std::pair{PAGE_DOWNLOAD_PROCEED, ID_WIZBACK}));

struct StatusRow {
  int phase;
  const char* text;
};

// The version-up page before its driver starts (a tenth of a second after the
// page appears): the status texts, the stages and the bar, the pause after a
// change of the bar only. Then the driver finds no images in the sheet and
// ends at once on the failure page, without looking for the handset.
TEST(DownLoadProceedPageTest, StatusBarAndPauseThenNoImages) {
  WizardRun run(std::nullopt);
  HeadlessFrontEnd& ui = run.ui();
  const StatusRow statuses[] = {{PHASE_PORT_SEARCH, "Port検索中"},
                                {PHASE_PORT_SEARCH_END, ""},
                                {PHASE_FILE_ANALYSIS, "ファイル解析中"},
                                {PHASE_DOWNLOAD, "ダウンロード中"},
                                {PHASE_DOWNLOAD_END, ""},
                                {PHASE_PRELOADER, "プリローダー転送中"},
                                {PHASE_PRELOADER_END, ""},
                                {PHASE_FFS, "FFS転送中"},
                                {PHASE_FFS_END, ""},
                                {PHASE_INITIALISE, "端末初期化中"},
                                {PHASE_INITIALISE_END, ""},
                                {99, ""}};
  struct Progress {
    int phase;  // a WMU_STATUS first, or 0 for none
    unsigned percent;
    std::int32_t stage;
    int bar;
    std::uint64_t pausedMs;
  };
  const Progress steps[] = {
      {PHASE_DOWNLOAD, 50, STAGE_FIRST_DOWNLOAD, 3, 10},
      {0, 51, STAGE_FIRST_DOWNLOAD, 3, 0},  // the same position: no redraw, no pause
      {PHASE_PRELOADER, 99, STAGE_PRELOADER, 7, 10},
      {PHASE_FFS, 150, STAGE_FFS, 53, 10},
      {PHASE_DOWNLOAD, 0, STAGE_SECOND_DOWNLOAD, 53, 0},
      {0, 100, STAGE_SECOND_DOWNLOAD, 98, 10},
      {PHASE_INITIALISE, 0, STAGE_INITIALISE, 98, 0},
      {PHASE_INITIALISE_END, 0, STAGE_DONE, 100, 10},
  };
  std::vector<std::string> texts;
  std::uint64_t shownAt = 0;
  std::uint64_t failedAt = 0;
  ui.OnPage(PAGE_DOWNLOAD_PROCEED, [&](HeadlessFrontEnd& u) {
      auto* page = dynamic_cast<CDownLoadProceedPage*>(u.SheetObject()->GetActivePage());
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->GetStage(), STAGE_IDLE);
      for (const Progress& p : steps) {
        if (p.phase != 0) SendMessage(page->m_hWnd, WMU_STATUS, static_cast<WPARAM>(p.phase), 0);
        const std::uint64_t before = TheClock().Now();
        SendMessage(page->m_hWnd, WMU_PROGRESS, p.percent, 0);
        const std::uint64_t paused = TheClock().Now() - before;
        SCOPED_TRACE("after phase " + std::to_string(p.phase) + ", " + std::to_string(p.percent) +
                     "%");
        EXPECT_EQ(page->GetStage(), p.stage);
        EXPECT_EQ(u.Progress(res::IDC_DOWNLOAD_BAR), p.bar);
        EXPECT_EQ(u.Text(res::IDC_PERCENT), std::to_string(p.bar) + "%");
        EXPECT_EQ(paused, p.pausedMs);
      }
      for (const StatusRow& s : statuses) {
        SendMessage(page->m_hWnd, WMU_STATUS, static_cast<WPARAM>(s.phase), 0);
        texts.push_back(u.Text(res::IDC_STATUS));
      }
      shownAt = TheClock().Now();
    }).OnPage(PAGE_FINISH_NG, [&](HeadlessFrontEnd& u) {
    failedAt = TheClock().Now();
    EXPECT_EQ(VerUpSheet(u)->GetResultCode(), common::RESULT_IMAGE_MISSING);
    EXPECT_EQ(u.Text(res::IDC_FAILURE_REASON), "ファイルが開けません。");
    u.PressCancel();
  });
  EXPECT_EQ(RunSheetFrom(PAGE_DOWNLOAD_PROCEED), IDCANCEL);
  EXPECT_THAT(ui.Failures(), IsEmpty());
  ASSERT_EQ(texts.size(), std::size(statuses));
  for (std::size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(texts[i], statuses[i].text) << "phase " << statuses[i].phase;
  // A search for the handset's port would take seconds.
  EXPECT_LT(failedAt - shownAt, 1000u) << "the driver went to the handset";
}

}  // namespace
}  // namespace norvane::app::test
