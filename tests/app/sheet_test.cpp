// The sheet and its frame: the start-up keys, what the window offers (icon,
// minimise box, no Help), the side picture on every page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/norvane_app.h"
#include "app/ver_up_sheet.h"
#include "link/trace_log_switch.h"
#include "platform/term/layout.h"
#include "platform/term/shell_names.h"
#include "platform/ui/app.h"
#include "platform/ui/gdi.h"
#include "platform/ui/icon.h"
#include "res/program_resources.h"
#include "res/resource_ids.h"
#include "tests/app/wizard_run.h"

namespace norvane::app::test {
namespace {

using namespace platform;
using ::testing::IsEmpty;

struct KeysRow {
  const char* name;
  std::vector<int> atStart;  // held while the program starts
  std::vector<int> later;    // pressed once the wizard is shown
  std::int32_t skip;
  bool trace;
};

void PrintTo(const KeysRow& row, std::ostream* os) {
  *os << row.name;
}

class StartUpKeysTest : public ::testing::TestWithParam<KeysRow> {};

TEST_P(StartUpKeysTest, CountOnlyAsTheWizardOpens) {
  const KeysRow& row = GetParam();
  WizardRun run(std::nullopt);
  HeadlessFrontEnd& ui = run.ui();
  ui.HoldKeys(row.atStart);
  std::int32_t skip = -1;
  bool trace = false;
  ui.OnPage(PAGE_START, [&](HeadlessFrontEnd& u) {
      u.ReleaseKeys();
      u.HoldKeys(row.later);
      u.PressNext();
    }).OnPage(PAGE_USE_CONSENT, [&](HeadlessFrontEnd& u) {
    skip = VerUpSheet(u)->IsVersionCheckSkipped();
    trace = link::traceLogEnabled;
    u.ReleaseKeys();
    u.AnswerMessageBoxes({IDYES});
    u.PressCancel();
  });
  EXPECT_EQ(run.Run(), EXIT_CANCELLED);
  EXPECT_THAT(ui.Failures(), IsEmpty());
  EXPECT_EQ(skip, row.skip);
  EXPECT_EQ(trace, row.trace);
}

INSTANTIATE_TEST_SUITE_P(
    Combinations, StartUpKeysTest,
    ::testing::Values(
        KeysRow{"None", {}, {}, 0, false},
        KeysRow{"CtrlShiftLeft", {VK_CONTROL, VK_SHIFT, VK_LEFT}, {}, 1, false},
        KeysRow{"CtrlShiftF5", {VK_CONTROL, VK_SHIFT, VK_F5}, {}, 0, true},
        KeysRow{"CtrlShiftLeftF5", {VK_CONTROL, VK_SHIFT, VK_LEFT, VK_F5}, {}, 1, true},
        KeysRow{"CtrlLeft", {VK_CONTROL, VK_LEFT}, {}, 0, false},
        KeysRow{"ShiftLeft", {VK_SHIFT, VK_LEFT}, {}, 0, false},
        KeysRow{"CtrlF5", {VK_CONTROL, VK_F5}, {}, 0, false},
        KeysRow{"ShiftF5", {VK_SHIFT, VK_F5}, {}, 0, false},
        KeysRow{"BothOnceShown", {}, {VK_CONTROL, VK_SHIFT, VK_LEFT, VK_F5}, 0, false}),
    [](const ::testing::TestParamInfo<KeysRow>& test) { return test.param.name; });

TEST(SheetTest, OffersAMinimiseBoxAndTheIconAndNoHelp) {
  WizardRun run(std::nullopt);
  HeadlessFrontEnd& ui = run.ui();
  std::vector<int> helpShown;
  auto visit = [&](HeadlessFrontEnd& u) {
    helpShown.push_back(u.ButtonVisible(IDHELP));
    u.PressNext();
  };
  ui.OnPage(PAGE_START,
            [&](HeadlessFrontEnd& u) {
              CVerUpSheet* sheet = VerUpSheet(u);
              ASSERT_NE(sheet, nullptr);
              EXPECT_NE(sheet->GetStyle() & WS_MINIMIZEBOX, 0u);
              const HICON icon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(res::IDI_WIZARD));
              EXPECT_NE(icon, nullptr);
              EXPECT_EQ(sheet->GetIcon(TRUE), icon);
              EXPECT_EQ(sheet->GetIcon(FALSE), icon);
              ASSERT_EQ(sheet->GetPageCount(), 9);
              const UINT templates[] = {res::IDD_START,
                                        res::IDD_USE_CONSENT,
                                        res::IDD_CONFIRM_VERUP,
                                        res::IDD_VERCHECK_PROCEED,
                                        res::IDD_CONFIRM_DOWNLOAD,
                                        res::IDD_DOWNLOAD_PROCEED,
                                        res::IDD_FINISH_SUCCESS,
                                        res::IDD_FINISH_NO_NECESSITY,
                                        res::IDD_FINISH_NG};
              for (int i = 0; i < 9; ++i) {
                EXPECT_EQ(sheet->GetPage(i)->GetTemplateId(), templates[i]) << "page " << i;
                EXPECT_EQ(sheet->GetPage(i)->m_psp.dwFlags & PSP_HASHELP, 0u) << "page " << i;
              }
              EXPECT_EQ(sheet->m_psh.dwFlags & PSH_HASHELP, 0u);
              visit(u);
            })
      .OnPage(PAGE_USE_CONSENT, [](HeadlessFrontEnd& u) { u.Click(res::IDC_AGREE); })
      .Step(
          "agreed", [](HeadlessFrontEnd& u) { return u.ButtonEnabled(ID_WIZNEXT); }, visit)
      .OnPage(PAGE_CONFIRM_VERUP, [&](HeadlessFrontEnd& u) {
        helpShown.push_back(u.ButtonVisible(IDHELP));
        u.AnswerMessageBoxes({IDYES});
        u.PressCancel();
      });
  EXPECT_EQ(run.Run(), EXIT_CANCELLED);
  EXPECT_THAT(ui.Failures(), IsEmpty());
  EXPECT_THAT(helpShown, ::testing::ElementsAre(0, 0, 0));
}

// A resource module holding the program's resources but the side picture.
class WithoutSidePicture {
 public:
  WithoutSidePicture() {
    const ResourceModule& all = res::ProgramResources();
    for (std::size_t i = 0; i < all.count; ++i) {
      const ResourceEntry& e = all.entries[i];
      if (e.typeId == 2 && e.nameId == res::IDB_SIDE_PICTURE) continue;
      entries_.push_back(e);
    }
    module_ = {entries_.data(), entries_.size()};
  }
  const ResourceModule* module() const { return &module_; }

 private:
  std::vector<ResourceEntry> entries_;
  ResourceModule module_{};
};

// The picture on the page: its own colours where it has them, the page's
// background where it is white.
void ExpectPicture(const Surface& page, const Surface& picture, const char* what) {
  const COLORREF background = GetSysColor(COLOR_BTNFACE);
  int drawn = 0;
  // Every page is as large as the largest, which holds the whole picture.
  ASSERT_GE(page.height(), picture.height()) << what;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const COLORREF p = picture.Pixel(x, y);
      if (p == RGB(255, 255, 255)) {
        ASSERT_EQ(page.Pixel(x, y), background) << what << ": white drawn at " << x << "," << y;
      } else {
        ASSERT_EQ(page.Pixel(x, y), p) << what << ": picture missing at " << x << "," << y;
        ++drawn;
      }
    }
  EXPECT_GT(drawn, 1000) << what;
}

TEST(SidePictureTest, EveryPageShowsItAndKeepsItOnceLoaded) {
  WizardRun run(std::nullopt);
  HeadlessFrontEnd& ui = run.ui();
  Surface picture;
  {
    HBITMAP bitmap = LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(res::IDB_SIDE_PICTURE));
    ASSERT_NE(bitmap, nullptr);
    picture = *GetBitmapSurface(bitmap);
    DeleteObject(bitmap);
  }
  WithoutSidePicture stripped;
  std::unique_ptr<ScopedResourceModule> withoutPicture;
  auto painted = [](HeadlessFrontEnd& u) {
    CPropertyPage* page = u.SheetObject()->GetActivePage();
    return u.PaintCount(page->m_hWnd) > 0;
  };
  ui.Step("page 0 painted", painted,
          [&](HeadlessFrontEnd& u) {
            ExpectPicture(*u.PageSurface(), picture, "first paint");
            // From now on the picture cannot be loaded: a page that has it
            // keeps it, a page that has not shown yet goes without.
            withoutPicture = std::make_unique<ScopedResourceModule>(stripped.module());
            InvalidateWindow(u.SheetObject()->GetActivePage()->m_hWnd);
          })
      .Step(
          "page 0 painted again",
          [](HeadlessFrontEnd& u) {
            return u.PaintCount(u.SheetObject()->GetActivePage()->m_hWnd) > 1;
          },
          [&](HeadlessFrontEnd& u) {
            ExpectPicture(*u.PageSurface(), picture, "later paint");
            u.PressNext();
          })
      .Step("page 1 painted", painted, [&](HeadlessFrontEnd& u) {
        const Surface& page = *u.PageSurface();
        for (int y = 0; y < std::min(picture.height(), page.height()); ++y)
          for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(page.Pixel(x, y), GetSysColor(COLOR_BTNFACE)) << x << "," << y;
        withoutPicture.reset();
        u.AnswerMessageBoxes({IDYES});
        u.PressCancel();
      });
  EXPECT_EQ(run.Run(), EXIT_CANCELLED);
  EXPECT_THAT(ui.Failures(), IsEmpty());
}

Surface SidePictureResource() {
  Surface picture;
  HBITMAP bitmap = LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(res::IDB_SIDE_PICTURE));
  if (bitmap == nullptr) return picture;
  picture = *GetBitmapSurface(bitmap);
  DeleteObject(bitmap);
  return picture;
}

// The welcome, no-update and failure pages are far lower than the picture;
// each is shown at the size of the largest page, so each shows it whole, in
// the window tree and on a terminal of 100 × 40.
TEST(SidePictureTest, EveryPageShowsTheWholePicture) {
  WizardRun run(std::nullopt);
  HeadlessFrontEnd& ui = run.ui();
  const Surface picture = SidePictureResource();
  ASSERT_EQ(picture.width(), 81);
  ASSERT_EQ(picture.height(), 279);
  // The terminal keeps the picture down to its last row that is not white.
  int drawnRows = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.Pixel(x, y) != RGB(255, 255, 255)) drawnRows = y + 1;
  ASSERT_GT(drawnRows, 270);
  int checked = 0;
  ui.OnPage(PAGE_START, [&](HeadlessFrontEnd& u) {
    platform::term::WindowTreeReader reader;
    CVerUpSheet* sheet = VerUpSheet(u);
    // Page by page within one step: no timer of a progress page gets to run.
    for (int index = 0; index < sheet->GetPageCount(); ++index) {
      SCOPED_TRACE("page " + std::to_string(index));
      sheet->SetActivePage(index);
      ASSERT_EQ(sheet->GetActiveIndex(), index);
      SendMessage(sheet->GetActivePage()->m_hWnd, WM_PAINT, 0, 0);
      ExpectPicture(*u.PageSurface(), picture, "page");
      const platform::term::SheetSnapshot s = reader.Read(u.Sheet());
      ASSERT_NE(s.view.sidePicture, nullptr);
      EXPECT_EQ(s.view.sidePicture->height, drawnRows);
      const platform::term::SheetLayout layout = platform::term::LayoutSheet(s.view, 100, 40);
      // 12 pixels to a row, at the natural scale.
      EXPECT_EQ(layout.picture.height, (drawnRows + 6) / 12);
      EXPECT_LE(layout.picture.Bottom(), layout.page.Bottom());
      ++checked;
    }
    sheet->EndDialog(IDCANCEL);
  });
  EXPECT_EQ(run.Run(), EXIT_AFTER_FAILURE);  // it ended on the failure page
  EXPECT_THAT(ui.Failures(), IsEmpty());
  EXPECT_EQ(checked, 9);
}

}  // namespace
}  // namespace norvane::app::test
