/*
 * Plays the user's way through the wizard as a script of page handlers and waiting steps, all set
 * up before the application runs. AfxWinMain then drives the program to its end, and the last step
 * copies the closing page, its texts and the result code into the JourneyEnd. If that step never
 * comes, the page stays kNone and the front-end's failures tell why.
 */
#include "tests/reliability/journey.h"

#include "app/norvane_app.h"
#include "app/pages/ver_check_proceed_page.h"
#include "app/ver_up_sheet.h"
#include "link/trace_log_switch.h"
#include "platform/ui/app.h"
#include "res/resource_ids.h"
#include "tests/support/headless_front_end.h"
#include "tests/support/process_state.h"

namespace norvane::reliability {
namespace {

using namespace platform;

// Counts on the closing pages being numbered from PAGE_FINISH_SUCCESS upwards, with no other page
// above it.
bool OnClosingPage(HeadlessFrontEnd& u) {
  return u.ActivePage() >= app::PAGE_FINISH_SUCCESS && u.ButtonEnabled(ID_WIZFINISH);
}

}  // namespace

JourneyEnd RunJourney() {
  JourneyEnd end;
  testsupport::ResetProcessState();

  HeadlessFrontEnd ui;
  // The whole version-up happens inside one step's wait; faults make it long.
  ui.SetStepTimeout(4 * 60 * 60 * 1000);
  ui.HoldKeys({VK_CONTROL, VK_SHIFT, VK_F5});
  ui.OnPage(app::PAGE_START, [](HeadlessFrontEnd& u) { u.PressNext(); })
      .OnPage(app::PAGE_USE_CONSENT, [](HeadlessFrontEnd& u) { u.Click(res::IDC_AGREE); })
      .Step(
          "Next after agreeing", [](HeadlessFrontEnd& u) { return u.ButtonEnabled(ID_WIZNEXT); },
          [](HeadlessFrontEnd& u) { u.PressNext(); })
      .OnPage(app::PAGE_CONFIRM_VERUP,
              [](HeadlessFrontEnd& u) {
                u.ReleaseKeys();
                u.PressNext();
              })
      .Step(
          "the check's outcome",
          [](HeadlessFrontEnd& u) {
            // The check may also end the journey early, on a closing page; the action then does
            // nothing and the next step takes over.
            return (u.ActivePage() == app::PAGE_CONFIRM_DOWNLOAD && u.ButtonEnabled(ID_WIZNEXT)) ||
                   OnClosingPage(u);
          },
          [](HeadlessFrontEnd& u) {
            if (u.ActivePage() == app::PAGE_CONFIRM_DOWNLOAD) u.PressNext();
          })
      .Step("a closing page", OnClosingPage, [&end](HeadlessFrontEnd& u) {
        const int page = u.ActivePage();
        end.page = page == app::PAGE_FINISH_SUCCESS        ? Page::kSuccess
                   : page == app::PAGE_FINISH_NO_NECESSITY ? Page::kNoUpdate
                                                           : Page::kFailure;
        if (end.page == Page::kFailure) {
          end.reason = u.Text(res::IDC_FAILURE_REASON);
          end.advice = u.Text(res::IDC_FAILURE_ADVICE);
        }
        // Read before Finish is pressed, while the sheet is still open; without a sheet of this
        // type the code stays RESULT_OK.
        if (auto* sheet = dynamic_cast<app::CVerUpSheet*>(u.SheetObject())) {
          end.code = sheet->GetResultCode();
        }
        if (end.page == Page::kSuccess) u.AnswerMessageBoxes({IDOK});  // the notice
        u.PressFinish();
      });
  {
    // AfxWinMain takes no argument, so the application object must exist first; the block destroys
    // it before the results are collected.
    app::CNorvaneApp program;
    AfxWinMain();
  }
  for (const int page : ui.PagesSeen()) {
    end.versionUpStarted = end.versionUpStarted || page == app::PAGE_DOWNLOAD_PROCEED;
  }
  end.failures = ui.Failures();
  return end;
}

const char* PageName(Page page) {
  switch (page) {
    case Page::kFailure:
      return "failure page";
    case Page::kNoUpdate:
      return "no-update page";
    case Page::kSuccess:
      return "success page";
    case Page::kNone:
      return "no closing page";
  }
  return "?";
}

}  // namespace norvane::reliability
