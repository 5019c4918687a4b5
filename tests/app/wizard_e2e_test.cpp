// The whole program as the user meets it: the application object run to its
// end through the headless front-end, against the in-process simulated
// handset with one fault or none, under the virtual clock. Each row says what
// the handset does and which keys are held at start; the user goes straight
// through the wizard; the row gives the pages seen, the final page's texts,
// the sheet's result code and the exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/norvane_app.h"
#include "app/pages/download_stages.h"
#include "app/pages/finish_success_page.h"
#include "app/ver_up_sheet.h"
#include "norvane/settings.h"
#include "platform/diag/failure_cause.h"
#include "platform/ui/app.h"
#include "res/resource_ids.h"
#include "sim/package_reference.h"
#include "tests/app/wizard_run.h"
#include "tests/support/read_file.h"

namespace norvane::app::test {
namespace {

using namespace platform;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Version 2 and Revision 15 make up the "2-15" that the confirm page shows; Release and Change do
// not appear there. The row that answers with this text shows that an equal version still reaches
// the confirm page.
constexpr char kPackageVersion[] = "HV82TL Version 2 Revision 15 Release 3 $Change: 4711 $";
// Expected on the failure page in the rows that end there, whatever the reason given above it:
// switch the handset off once, then start again from the beginning.
constexpr char kAdviceTemplate[] =
    "電話機の電源を一度切ってから、もう一度最初からやり直してください。";

// kLastBlockRefused: as kFlashEqualsPackage, and the handset refused the
// last block of the first image once.
enum class Check { kNone, kFlashEqualsPackage, kLastBlockRefused, kTraceLog, kBarAt53, kCreep };

// One run of the program: what the handset does, what the user does and what must come out. The
// rows use designated initialisers, which have to follow the order of declaration, so a new field
// with a default can go anywhere but must be named in that place in each row that sets it.
struct Row {
  const char* name;
  // The default handset shows as "2-15", the same as the package, so a row that leaves this out
  // passes the version check and reaches the confirm page.
  std::string versionText = sim::kDefaultVersionText;
  sim::Faults faults = {};
  // Held before the program starts and let go on the instructions page.
  std::vector<int> keysAtStart = {};
  bool cancelOnConfirm = false;                   // Cancel, answered Yes, on the confirm page
  // Current version first, then the new one. It is compared even when empty, so a row that should
  // not reach the confirm page fails if it does.
  std::vector<std::string> confirmVersions = {};  // shown on the confirm page
  // Pages in the order seen. The last one decides whether the success checks run, so the list must
  // not be empty; the confirm and download pages in it decide whether the check's bar is examined
  // and whether a step for a second closing page is scripted.
  std::vector<int> pages;
  std::map<int, std::string> finalTexts = {};  // control id -> text on the last page
  common::ResultCode resultCode;
  int exitStatus;
  Check check = Check::kNone;
  // Searched for within the recorded cause. An empty string is found in any text, so a row without
  // a cause checks nothing here.
  const char* cause = "";  // a part of the failure's cause line, in words
};

// GoogleTest finds this by argument lookup and prints the row's name in a failure instead of the
// bytes of the struct.
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

// Like the two helpers below, starts from a Faults with no fault set and changes one member, so
// that a row tests a single fault.
sim::Faults SilentFrom(sim::SilencePoint point) {
  sim::Faults f;
  f.silence = point;
  return f;
}

// Images are counted from 1: the row that passes 1 expects the handset to report "image 1".
sim::Faults LastBlockRefused(int image) {
  sim::Faults f;
  f.nakLastBlock = image;
  return f;
}

sim::Faults CancelledAt(int image, std::uint32_t block) {
  sim::Faults f;
  f.canAt = {image, block};
  return f;
}

// Every row begins with these four pages; the outcome of the version check decides what follows.
const std::vector<int> kThroughTheCheck = {PAGE_START, PAGE_USE_CONSENT, PAGE_CONFIRM_VERUP,
                                           PAGE_VERCHECK_PROCEED};

// Takes the list by value, so appending leaves the shared constant as it was.
// Then(kThroughTheCheck, {PAGE_FINISH_NG}) gives five pages.
std::vector<int> Then(std::vector<int> pages, std::initializer_list<int> more) {
  pages.insert(pages.end(), more);
  return pages;
}

class WizardEndToEndTest : public ::testing::TestWithParam<Row> {
 protected:
  // Two lower-case digits to a byte, as the trace log writes them: "AT" becomes "4154".
  static std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: a byte of 0x80 or more held in a signed char would be negative
    // and index before the digits.
    for (unsigned char c : bytes) {
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
    return out;
  }

  // Compares what the handset received with the package file as read by a separate loader, image
  // by image and then by the two sums. Call it after the run has ended. A failed ASSERT leaves
  // only this function; the caller goes on.
  void ExpectFlashEqualsPackage(sim::InProcessHandset& handset) {
    std::string error;
    const auto reference = sim::LoadPackageReference(NORVANE_PACKAGE_FILE, &error);
    ASSERT_TRUE(reference.has_value()) << error;
    const sim::HandsetReport report = handset.report();
    EXPECT_EQ(report.outcome, sim::Outcome::kFinalized);
    // Stops here on a different count, since the loop indexes both lists with the same number.
    ASSERT_EQ(report.images.size(), reference->images.size());
    for (std::size_t i = 0; i < report.images.size(); ++i) {
      EXPECT_TRUE(report.images[i].complete) << "image " << i + 1;
      // Compared inside EXPECT_TRUE so that a mismatch does not print two whole images.
      EXPECT_TRUE(report.images[i].bytes == reference->images[i].transferred)
          << "image " << i + 1 << " differs from the package";
    }
    EXPECT_EQ(handset.sums().a, reference->sums.a);
    EXPECT_EQ(handset.sums().b, reference->sums.b);
  }

  // The bar of the version check: 1 when the check starts, the package
  // check's percentages, 100 once the package is loaded.
  static void ExpectCheckBar(const std::vector<BarSample>& bar) {
    std::vector<int> positions;
    for (const BarSample& s : bar) positions.push_back(s.position);
    // Four samples are the least that can pass: 0, 1, one percentage of the package check and 100.
    // The indexing below relies on this too.
    ASSERT_GE(positions.size(), 4u) << ::testing::PrintToString(positions);
    EXPECT_EQ(bar.front().position, 0);
    EXPECT_EQ(bar.front().label, "0%");
    EXPECT_EQ(bar[1].position, 1);
    EXPECT_EQ(bar[1].label, "1%");
    // Equal neighbours count as sorted, so a position painted twice is accepted; only a step back
    // fails.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    // The sample before the last must come from the package check itself: 0, 1, 40, 100 passes,
    // while 0, 1, 1, 100 has enough samples but shows a bar that jumped straight to the end.
    EXPECT_GT(positions[positions.size() - 2], 1) << "no percentage of the package check";
    EXPECT_LT(positions[positions.size() - 2], 100);
    EXPECT_EQ(bar.back().position, 100);
    EXPECT_EQ(bar.back().label, "100%");
  }

  // The version-up's one bar as the paints showed it: through every position
  // of the bands 0-6, 6-8, 8-53 and 53-98, one after the other, then the
  // creep to 99 while the handset sums and finalises, then 100; each position
  // within the band of the stage it was shown in (a stage that has just begun
  // still shows the last position of the one before).
  static void ExpectDownloadBar(const std::vector<BarSample>& bar) {
    std::vector<int> positions;
    std::vector<std::int32_t> stages;
    // The stage before the current one. It moves on only after a sample has been checked, and its
    // band gives the lower limit, because a new stage may still show the last position of the old
    // one.
    std::int32_t previous = STAGE_IDLE;
    for (const BarSample& s : bar) {
      positions.push_back(s.position);
      EXPECT_EQ(s.label, std::to_string(s.position) + "%");
      EXPECT_GE(s.position, BandOf(previous).base) << "stage " << s.stage;
      EXPECT_LE(s.position, BandOf(s.stage).base + BandOf(s.stage).span) << "stage " << s.stage;
      // Records a stage only when it changes, so the list holds the order of the stages and not
      // the number of paints. A return to an earlier stage would add an entry and fail the
      // comparison below.
      if (stages.empty() || stages.back() != s.stage) {
        if (!stages.empty()) previous = stages.back();
        stages.push_back(s.stage);
      }
    }
    std::vector<int> climb;
    for (int p = 0; p <= 99; ++p) climb.push_back(p);
    climb.push_back(100);
    std::vector<int> distinct = positions;
    // std::unique drops only neighbouring repeats. A bar painted 6, 6, 7 becomes 6, 7, but one
    // that falls back, as 7, 6, 7, keeps all three and differs from the climb.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(distinct, climb);
    EXPECT_THAT(stages,
                ElementsAreArray({STAGE_IDLE, STAGE_FIRST_DOWNLOAD, STAGE_PRELOADER, STAGE_FFS,
                                  STAGE_SECOND_DOWNLOAD, STAGE_INITIALISE, STAGE_DONE}));
    ExpectCreep(bar);
  }

  // While the handset initialises, the bar creeps from 98 to 99 and stays.
  // The initialisation's end is reported whatever its result, so the stage
  // is done and the bar full even when it failed.
  static void ExpectCreep(const std::vector<BarSample>& bar) {
    // Looks only at samples of the initialising stage, so it also serves the run that fails there,
    // where the full climb is not checked.
    std::vector<int> initialising;
    for (const BarSample& s : bar)
      if (s.stage == STAGE_INITIALISE) initialising.push_back(s.position);
    // Repeated paints shrink to one entry: 98, 98, 99, 99 leaves 98, 99.
    initialising.erase(std::unique(initialising.begin(), initialising.end()), initialising.end());
    EXPECT_THAT(initialising, ElementsAreArray({98, 99})) << "the creep";
    EXPECT_EQ(bar.back().stage, STAGE_DONE);
    EXPECT_EQ(bar.back().position, 100);
  }

  // The status line as the paints showed it: the phases' texts in order. The
  // ports are found at the first look, so no search is painted.
  static void ExpectStatusTexts(const std::vector<std::string>& texts) {
    std::vector<std::string> shown;
    // Empty texts between phases are skipped, but repeats are not merged: the same text recorded
    // twice in a row would fail. The download text is expected twice because the preloader and FFS
    // phases lie between its two showings.
    for (const std::string& t : texts)
      if (!t.empty()) shown.push_back(t);
    const std::vector<std::string> expected = {"ダウンロード中", "プリローダー転送中", "FFS転送中",
                                               "ダウンロード中"};
    EXPECT_THAT(shown, ElementsAreArray(expected));
    EXPECT_EQ(texts.back(), "") << "the line is empty once the transfers are over";
  }
};

// Everything up to Run() only queues steps for the front-end; they execute inside Run(), and the
// results are examined afterwards. The steps write to local variables by reference, so those must
// be declared in this scope and outlive the run.
TEST_P(WizardEndToEndTest, Run) {
  const Row& row = GetParam();
  sim::HandsetOptions handset;
  handset.versionText = row.versionText;
  handset.faults = row.faults;
  WizardRun run(handset);
  HeadlessFrontEnd& ui = run.ui();
  // Has to come before Run(), since the key combinations count only as the wizard opens.
  ui.HoldKeys(row.keysAtStart);

  std::map<int, std::string> finalTexts;
  // Reads only the controls the row names, and must run while the last page is still shown, before
  // the press that closes it.
  auto readFinalTexts = [&](HeadlessFrontEnd& u) {
    for (const auto& [id, text] : row.finalTexts) finalTexts[id] = u.Text(id);
  };
  auto finish = [&](HeadlessFrontEnd& u) {
    readFinalTexts(u);
    // The answer is queued before the press, because pressing Finish on the success page brings up
    // the notice.
    if (u.ActivePage() == PAGE_FINISH_SUCCESS) u.AnswerMessageBoxes({IDOK});
    u.PressFinish();
  };
  std::vector<int> nextBeforeAgreeing;
  std::vector<std::string> confirmVersions;
  ui.OnPage(PAGE_START, [](HeadlessFrontEnd& u) { u.PressNext(); })
      .OnPage(PAGE_USE_CONSENT,
              [&](HeadlessFrontEnd& u) {
                // One entry for each visit. The expected single 0 therefore says both that Next
                // was off and that the page was shown once.
                nextBeforeAgreeing.push_back(u.ButtonEnabled(ID_WIZNEXT));
                u.Click(res::IDC_AGREE);
              })
      .Step(
          "Next after agreeing", [](HeadlessFrontEnd& u) { return u.ButtonEnabled(ID_WIZNEXT); },
          [](HeadlessFrontEnd& u) { u.PressNext(); })
      .OnPage(PAGE_CONFIRM_VERUP,
              [](HeadlessFrontEnd& u) {
                u.ReleaseKeys();  // held while the program started, let go since
                u.PressNext();
              })
      .Step(
          "the check's outcome",
          [](HeadlessFrontEnd& u) {
            const int page = u.ActivePage();
            // Page numbers above the success page are the no-update and failure pages, so this
            // depends on the order of the page constants. Waiting for the button as well as the
            // page lets the page settle before its texts are read.
            return (page == PAGE_CONFIRM_DOWNLOAD && u.ButtonEnabled(ID_WIZNEXT)) ||
                   (page > PAGE_FINISH_SUCCESS && u.ButtonEnabled(ID_WIZFINISH));
          },
          [&](HeadlessFrontEnd& u) {
            if (u.ActivePage() != PAGE_CONFIRM_DOWNLOAD) {
              finish(u);
              return;
            }
            confirmVersions = {u.Text(res::IDC_CURRENT_VERSION), u.Text(res::IDC_NEW_VERSION)};
            if (row.cancelOnConfirm) {
              // The confirm page is the last one in such a row, so its texts are read here instead
              // of in finish.
              readFinalTexts(u);
              u.AnswerMessageBoxes({IDYES});
              u.PressCancel();
            } else {
              u.PressNext();
            }
          });
  // Taken from the expected pages, not from what happens: a row that ends at the check or the
  // confirm page gets no step for a later closing page.
  const bool versionUp =
      std::find(row.pages.begin(), row.pages.end(), PAGE_DOWNLOAD_PROCEED) != row.pages.end();
  if (versionUp) {
    ui.Step(
        "a closing page after the version-up",
        [](HeadlessFrontEnd& u) {
          // Here the success page counts too, unlike in the step that waits for the check's
          // outcome.
          return u.ActivePage() >= PAGE_FINISH_SUCCESS && u.ButtonEnabled(ID_WIZFINISH);
        },
        finish);
  }

  // The cause is kept outside the run, so text left by an earlier row could otherwise satisfy this
  // one.
  platform::ClearFailureCause();
  const int exitStatus = run.Run();
  EXPECT_NE(platform::FailureCause().find(row.cause), std::string::npos)
      << platform::FailureCause();

  EXPECT_THAT(ui.Failures(), IsEmpty());
  EXPECT_THAT(ui.PagesSeen(), ElementsAreArray(row.pages));
  EXPECT_THAT(nextBeforeAgreeing, ElementsAreArray({0})) << "Next offered before agreeing";
  // A control that was never read yields an empty string from the map, so a run that missed the
  // last page shows up as a text mismatch.
  for (const auto& [id, text] : row.finalTexts) EXPECT_EQ(finalTexts[id], text) << "control " << id;
  EXPECT_EQ(run.seen().resultCode, row.resultCode) << std::hex << run.seen().resultCode;
  EXPECT_EQ(exitStatus, row.exitStatus);

  EXPECT_THAT(confirmVersions, ElementsAreArray(row.confirmVersions));
  const bool succeeded = row.pages.back() == PAGE_FINISH_SUCCESS;
  if (succeeded) {
    // Must stop on a wrong count, as the next lines index the first box.
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, kAfterVersionUpNotice);
    EXPECT_EQ(ui.MessageBoxes()[0].caption, AfxGetAppName());
    EXPECT_EQ(ui.MessageBoxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
    ExpectDownloadBar(run.seen().downloadBar);
    ExpectStatusTexts(run.seen().statusTexts);
  }
  // Reaching the confirm page means the check ran to its end, so the full bar is required even in
  // rows that cancel or fail later. Rows that leave the check for a closing page are not held to
  // it.
  if (std::find(row.pages.begin(), row.pages.end(), PAGE_CONFIRM_DOWNLOAD) != row.pages.end())
    ExpectCheckBar(run.seen().checkBar);

  switch (row.check) {
    case Check::kNone:
      break;
    case Check::kFlashEqualsPackage:
      ExpectFlashEqualsPackage(*run.handset());
      break;
    case Check::kLastBlockRefused: {
      ExpectFlashEqualsPackage(*run.handset());
      const sim::HandsetReport report = run.handset()->report();
      EXPECT_EQ(report.naks, 1u);
      EXPECT_THAT(report.phases, ::testing::Contains("refused the last block of image 1 once"));
      break;
    }
    case Check::kTraceLog: {
      // The records show the bytes in hexadecimal, the two codes masked.
      const std::string log = testsupport::ReadFile(run.prefix() + "/drive_c/HV82TL.log");
      const std::string access(settings::kAccessCode, settings::kAccessCodeLength);
      const std::string shipment(settings::kShipmentCode, settings::kShipmentCodeLength);
      // A missing or nearly empty log would pass the searches for absent codes, so its size is
      // tested first.
      EXPECT_GT(log.size(), 1000u) << "no trace log";
      // Each command is searched for both as plain text and as hexadecimal, since either form
      // would give the code away.
      for (const std::string& secret :
           {access, Hex(access), shipment + "shipment", Hex(shipment + "shipment")})
        EXPECT_EQ(log.find(secret), std::string::npos) << "a code is in the log";
      // The masked command must be present, with one asterisk for each character of the code: four
      // characters would give "41542a2a2a2a". This also proves that the log uses the hexadecimal
      // form searched for above.
      EXPECT_NE(log.find(Hex("AT" + std::string(access.size(), '*'))), std::string::npos)
          << "the access command was not logged";
      EXPECT_NE(log.find(Hex(std::string(shipment.size(), '*') + "shipment")), std::string::npos)
          << "the shipment command was not logged";
      break;
    }
    // This run ends on the failure page, so the success checks, which include the creep, are not
    // made for it.
    case Check::kCreep:
      ExpectCreep(run.seen().downloadBar);
      break;
    case Check::kBarAt53:
      ASSERT_FALSE(run.seen().downloadBar.empty());
      // The second transfer is broken off early, so the bar stays where the band 8-53 ends and the
      // band 53-98 begins.
      EXPECT_EQ(run.seen().downloadBar.back().position, 53);
      EXPECT_EQ(run.seen().downloadBar.back().label, "53%");
      break;
  }
}

// Says that the handset may be remotely locked and that the lock must be released first. The line
// break is part of the comparison, as the control's text is matched whole.
const char kRemoteLock[] =
    "リモートロックされている可能性があります。\r\nバージョンアップはリモートロックを解除して"
    "から行って下さい。";

// A field a row leaves out keeps its default. Some rows are meant to be read in pairs: a newer
// handset (2-16 against 2-15) ends on the no-update page, yet with Ctrl, Shift and Left held a
// handset at 3-0 goes on to the confirm page, and so does another model that is otherwise refused.
// Names become test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rows, WizardEndToEndTest,
    ::testing::Values(
        Row{.name = "HappyPath",
            .confirmVersions = {"2-15", "2-15"},
            .pages = Then(kThroughTheCheck,
                          {PAGE_CONFIRM_DOWNLOAD, PAGE_DOWNLOAD_PROCEED, PAGE_FINISH_SUCCESS}),
            .resultCode = common::RESULT_OK,
            .exitStatus = EXIT_AFTER_SUCCESS,
            .check = Check::kFlashEqualsPackage},
        Row{.name = "HandsetNewer",
            .versionText = "HV82TL Version 2 Revision 16 Release 0 $Change: 5000 $",
            .pages = Then(kThroughTheCheck, {PAGE_FINISH_NO_NECESSITY}),
            .finalTexts = {{res::IDC_CURRENT_VERSION, "2-16"}, {res::IDC_NEW_VERSION, "2-15"}},
            .resultCode = common::RESULT_OK,
            .exitStatus = EXIT_NO_UPDATE_NEEDED},
        Row{.name = "SameVersionGoesToConfirm",
            .versionText = kPackageVersion,
            .cancelOnConfirm = true,
            .confirmVersions = {"2-15", "2-15"},
            .pages = Then(kThroughTheCheck, {PAGE_CONFIRM_DOWNLOAD}),
            .resultCode = common::RESULT_OK,
            .exitStatus = EXIT_CANCELLED},
        // The loader refuses the last block of the first image: the block
        // goes again and both images arrive whole.
        Row{.name = "LastBlockRefusedOnce",
            .faults = LastBlockRefused(1),
            .confirmVersions = {"2-15", "2-15"},
            .pages = Then(kThroughTheCheck,
                          {PAGE_CONFIRM_DOWNLOAD, PAGE_DOWNLOAD_PROCEED, PAGE_FINISH_SUCCESS}),
            .resultCode = common::RESULT_OK,
            .exitStatus = EXIT_AFTER_SUCCESS,
            .check = Check::kLastBlockRefused},
        Row{.name = "AnotherModel",
            .versionText = "HX99ZZ Version 3 Revision 1 Release 1 $Change: 1 $",
            .pages = Then(kThroughTheCheck, {PAGE_FINISH_NG}),
            .finalTexts = {{res::IDC_FAILURE_REASON, "電話機がHV82TLではありません。"},
                           {res::IDC_FAILURE_ADVICE, kAdviceTemplate}},
            .resultCode = common::RESULT_WRONG_MODEL,
            .exitStatus = EXIT_AFTER_FAILURE,
            .cause = "the handset is another model: it answered the version inquiry with "
                     "\"HX99ZZ Version 3 Revision 1 Release 1 $Change: 1 $\""},
        Row{.name = "SilentDuringTheResetHeader",
            .faults = SilentFrom(sim::SilencePoint::kStart),
            .pages = Then(kThroughTheCheck, {PAGE_FINISH_NG}),
            .finalTexts = {{res::IDC_FAILURE_REASON, kRemoteLock},
                           {res::IDC_FAILURE_ADVICE, kAdviceTemplate}},
            .resultCode = common::RESULT_REMOTE_LOCK,
            .exitStatus = EXIT_AFTER_FAILURE},
        Row{.name = "SkipKeysWithANewerHandset",
            .versionText = "HV82TL Version 3 Revision 0 Release 0 $Change: 9000 $",
            .keysAtStart = {VK_CONTROL, VK_SHIFT, VK_LEFT},
            .cancelOnConfirm = true,
            .confirmVersions = {"3-0", "2-15"},
            .pages = Then(kThroughTheCheck, {PAGE_CONFIRM_DOWNLOAD}),
            .resultCode = common::RESULT_OK,
            .exitStatus = EXIT_CANCELLED},
        Row{.name = "SkipKeysWithAnotherModel",
            .versionText = "HX99ZZ Version 1 Revision 2 Release 3 $Change: 1 $",
            .keysAtStart = {VK_CONTROL, VK_SHIFT, VK_LEFT},
            .cancelOnConfirm = true,
            .confirmVersions = {"1-2", "2-15"},
            .pages = Then(kThroughTheCheck, {PAGE_CONFIRM_DOWNLOAD}),
            .resultCode = common::RESULT_OK,
            .exitStatus = EXIT_CANCELLED},
        Row{.name = "TraceLogKeys",
            .keysAtStart = {VK_CONTROL, VK_SHIFT, VK_F5},
            .confirmVersions = {"2-15", "2-15"},
            .pages = Then(kThroughTheCheck,
                          {PAGE_CONFIRM_DOWNLOAD, PAGE_DOWNLOAD_PROCEED, PAGE_FINISH_SUCCESS}),
            .resultCode = common::RESULT_OK,
            .exitStatus = EXIT_AFTER_SUCCESS,
            .check = Check::kTraceLog},
        Row{.name = "FailureInTheSecondTransfer",
            .faults = CancelledAt(2, 200),
            .confirmVersions = {"2-15", "2-15"},
            .pages = Then(kThroughTheCheck,
                          {PAGE_CONFIRM_DOWNLOAD, PAGE_DOWNLOAD_PROCEED, PAGE_FINISH_NG}),
            .finalTexts = {{res::IDC_FAILURE_REASON,
                            "通信中にエラーが発生しました。\r\n端末との接続を確認してください。"},
                           {res::IDC_FAILURE_ADVICE, kAdviceTemplate}},
            .resultCode = common::RESULT_CANCELLED,
            .exitStatus = EXIT_AFTER_FAILURE,
            .check = Check::kBarAt53},
        Row{.name = "SilentAtTheSum",
            .faults = SilentFrom(sim::SilencePoint::kSum),
            .confirmVersions = {"2-15", "2-15"},
            .pages = Then(kThroughTheCheck,
                          {PAGE_CONFIRM_DOWNLOAD, PAGE_DOWNLOAD_PROCEED, PAGE_FINISH_NG}),
            .finalTexts = {{res::IDC_FAILURE_REASON,
                            "通信中にエラーが発生しました。\r\n端末との接続を確認してください。"},
                           {res::IDC_FAILURE_ADVICE, kAdviceTemplate}},
            .resultCode = common::RESULT_TIMEOUT,
            .exitStatus = EXIT_AFTER_FAILURE,
            .check = Check::kCreep}),
    [](const ::testing::TestParamInfo<Row>& test) { return test.param.name; });

}  // namespace
}  // namespace norvane::app::test
