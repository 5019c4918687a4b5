// Presses that come in a burst (a double press, keys that arrive together over
// a slow link): two or three Next presses at once on every page, as keys and
// as clicks. A press acts only on the page it was made on: the first of a
// burst that moves the wizard on takes it one page further and the rest are
// dropped with the page they were meant for. No page is skipped (the page
// that tells the owner to put the handset in rewrite mode stays), the check
// and the version-up start only from the pages before them, and the confirm
// page shows the versions that the check found.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/norvane_app.h"
#include "app/ver_up_sheet.h"
#include "res/resource_ids.h"
#include "tests/app/wizard_run.h"

namespace norvane::app::test {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct BurstRow {
  const char* name;
  int presses;
  bool keys;  // Enter (the default button, Next); else clicks on Next
};

void PrintTo(const BurstRow& row, std::ostream* os) {
  *os << row.name;
}

class WizardBurstTest : public ::testing::TestWithParam<BurstRow> {};

TEST_P(WizardBurstTest, EveryPressActsOnThePageItReaches) {
  const BurstRow& row = GetParam();
  WizardRun run;
  HeadlessFrontEnd& ui = run.ui();
  auto burst = [&row](HeadlessFrontEnd& u) {
    for (int i = 0; i < row.presses; ++i) {
      if (row.keys) {
        u.PressKey(VK_RETURN);
      } else {
        u.PressNext();
      }
    }
  };
  auto always = [](HeadlessFrontEnd&) { return true; };
  std::vector<int> afterBursts;
  std::vector<std::string> versions;
  ui.OnPage(PAGE_START, burst)
      .Step("after the burst on the welcome page", always,
            [&](HeadlessFrontEnd& u) {
              afterBursts.push_back(u.ActivePage());
              burst(u);  // Next is off until the agreement is accepted
            })
      .Step("after the burst on the consent page", always,
            [&](HeadlessFrontEnd& u) {
              afterBursts.push_back(u.ActivePage());
              u.Click(res::IDC_AGREE);
            })
      .Step(
          "Next after agreeing", [](HeadlessFrontEnd& u) { return u.ButtonEnabled(ID_WIZNEXT); },
          burst)
      .Step("after the burst on the consent page, agreed", always,
            [&](HeadlessFrontEnd& u) { afterBursts.push_back(u.ActivePage()); })
      .OnPage(PAGE_CONFIRM_VERUP, burst)
      .Step("after the burst on the instructions page", always,
            [&](HeadlessFrontEnd& u) { afterBursts.push_back(u.ActivePage()); })
      .Step(
          "the confirm page",
          [](HeadlessFrontEnd& u) {
            return u.ActivePage() == PAGE_CONFIRM_DOWNLOAD && u.ButtonEnabled(ID_WIZNEXT);
          },
          [&](HeadlessFrontEnd& u) {
            versions = {u.Text(res::IDC_CURRENT_VERSION), u.Text(res::IDC_NEW_VERSION)};
            burst(u);
          })
      .Step("after the burst on the confirm page", always,
            [&](HeadlessFrontEnd& u) { afterBursts.push_back(u.ActivePage()); })
      .Step(
          "the success page", [](HeadlessFrontEnd& u) { return u.ButtonEnabled(ID_WIZFINISH); },
          [](HeadlessFrontEnd& u) {
            u.AnswerMessageBoxes({IDOK});
            u.PressFinish();
          });

  EXPECT_EQ(run.Run(), EXIT_AFTER_SUCCESS);
  EXPECT_THAT(ui.Failures(), IsEmpty());
  EXPECT_THAT(ui.PagesSeen(),
              ElementsAre(PAGE_START, PAGE_USE_CONSENT, PAGE_CONFIRM_VERUP, PAGE_VERCHECK_PROCEED,
                          PAGE_CONFIRM_DOWNLOAD, PAGE_DOWNLOAD_PROCEED, PAGE_FINISH_SUCCESS));
  EXPECT_THAT(afterBursts, ElementsAre(PAGE_USE_CONSENT, PAGE_USE_CONSENT, PAGE_CONFIRM_VERUP,
                                       PAGE_VERCHECK_PROCEED, PAGE_DOWNLOAD_PROCEED));
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_NE(versions[0], "0-0");
  EXPECT_NE(versions[1], "0-0");
  EXPECT_EQ(run.handset()->report().outcome, sim::Outcome::kFinalized);
}

INSTANTIATE_TEST_SUITE_P(Bursts, WizardBurstTest,
                         ::testing::Values(BurstRow{"TwoKeys", 2, true},
                                           BurstRow{"ThreeKeys", 3, true},
                                           BurstRow{"TwoClicks", 2, false},
                                           BurstRow{"ThreeClicks", 3, false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace norvane::app::test
