// The program's own nine page templates, read from the window tree as the
// terminal front-end reads them: at 80 × 24 (and on smaller and larger
// terminals) every page's controls, texts and wizard buttons are on screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "platform/term/shell_names.h"
#include "res/dialog_templates.h"
#include "tests/support/headless_front_end.h"
#include "tests/term/screen_checks.h"

namespace norvane::platform::term {
namespace {

class ProgramPages : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const DialogTemplate& t : res::WizardDialogTemplates()) {
      blobs_.push_back(SerializeDialogTemplate(t));
      entries_.push_back(
          ResourceEntry{5, nullptr, t.id, nullptr, blobs_.back().data(), blobs_.back().size()});
      pages_.push_back(std::make_unique<CPropertyPage>(t.id));
    }
    module_ = ResourceModule{entries_.data(), entries_.size()};
    previous_ = InstallResourceModule(&module_);
    sheet_.SetWizardMode();
    for (auto& page : pages_) sheet_.AddPage(page.get());
  }
  void TearDown() override { InstallResourceModule(previous_); }

  std::deque<std::vector<BYTE>> blobs_;
  std::vector<ResourceEntry> entries_;
  ResourceModule module_{};
  const ResourceModule* previous_ = nullptr;
  std::vector<std::unique_ptr<CPropertyPage>> pages_;
  CPropertySheet sheet_{"sheet"};
};

TEST_F(ProgramPages, EveryPageIsWholeOnScreen) {
  ASSERT_EQ(pages_.size(), 9u);
  HeadlessFrontEnd ui;
  WindowTreeReader reader;
  int checked = 0;
  for (int index = 0; index < 9; ++index) {
    ui.OnPage(index, [&, index](HeadlessFrontEnd& u) {
      SCOPED_TRACE("page " + std::to_string(index));
      const SheetSnapshot s = reader.Read(u.Sheet());
      EXPECT_FALSE(s.view.controls.empty());
      // 80 x 23: what 80 x 24 leaves while the line outside the dialog takes a row.
      for (const auto& [columns, rows] : {std::pair{80, 24}, {80, 23}, {72, 22}, {100, 40}}) {
        testing::ExpectWholeOnScreen(s.view, columns, rows);
      }
      ++checked;
      if (index + 1 < 9) {
        u.SheetObject()->SetActivePage(index + 1);
      } else {
        u.SheetObject()->EndDialog(0);
      }
    });
  }
  EXPECT_EQ(sheet_.DoModal(), 0);
  EXPECT_THAT(ui.Failures(), ::testing::IsEmpty());
  EXPECT_EQ(checked, 9);
}

}  // namespace
}  // namespace norvane::platform::term
