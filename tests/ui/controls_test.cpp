// A page made from its template, and its controls as the user and the page
// see them: radio groups, the edit box's selection and scrolling, the
// progress bar, dialog-data exchange.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"

namespace norvane::platform::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs a property page without a screen and checks what its controls show and report. The fixture
// registers one template as a resource, binds five control members through the page's exchange
// handler and adds the page to a sheet. A test first queues steps on a headless front-end and then
// calls DoModal, which blocks while the steps run and returns once one of them calls EndDialog.
// Assertions inside steps see live windows; those after DoModal read what handlers recorded in
// locals. Such locals are captured by reference, so they must outlive DoModal.
constexpr DWORD kEditStyle =
    WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY;
// Carries neither WS_GROUP nor WS_TABSTOP, so a button's group follows from its place between
// WS_GROUP controls in the template.
constexpr DWORD kRadio = WS_VISIBLE | BS_AUTORADIOBUTTON;

// Like the consent page: an edit box and two radio buttons in one group,
// closed by a hidden group box; then a second group of two radio buttons.
DialogTemplate ConsentLike() {
  // The order of entries matters: tests index the child windows by it, and WS_GROUP on the fourth
  // entry separates 1005 and 1006 from 1008 and 1009. Of the first two radio buttons only 1006 has
  // WS_TABSTOP, which lets Shift+Tab go from it straight back to the edit box.
  return PageTemplate(
      201, 271, 186,
      {
          {ControlKind::Edit, 1007, kEditStyle, 0, 60, 6, 211, 24, ""},
          {ControlKind::Button, 1005, kRadio, 0, 105, 173, 43, 10, "同意する"},
          {ControlKind::Button, 1006, kRadio | WS_TABSTOP, 0, 172, 173, 49, 10, "同意しない"},
          {ControlKind::Button, IDC_STATIC, WS_GROUP | BS_GROUPBOX, 0, 79, 167, 154, 17, ""},
          {ControlKind::Button, 1008, kRadio, 0, 60, 100, 40, 10, "x"},
          {ControlKind::Button, 1009, kRadio | WS_DISABLED, 0, 60, 112, 40, 10, "y"},
          {ControlKind::Progress, 1014, WS_VISIBLE, 0, 60, 130, 150, 10, ""},
          {ControlKind::Static, 1001, WS_VISIBLE | SS_CENTER, WS_EX_CLIENTEDGE, 60, 145, 55, 14,
           "0%"},
      });
}

// Each line is 6 characters plus CR LF, 8 bytes, so line n starts at byte 8 * n and the whole text
// is 80 bytes. The last line break leaves an empty eleventh line.
std::string TenLines() {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

class ControlsTest : public UiTest {
 protected:
  void SetUp() override {
    resources_.Dialog(ConsentLike());
    InstallResources();
    // Only stored here. It runs once the page has its child windows, so a test must use the bound
    // members from inside a step.
    page_.exchange = [this](CDataExchange* dx) {
      DDX_Control(dx, 1005, agree_);
      DDX_Control(dx, 1006, disagree_);
      DDX_Control(dx, 1007, edit_);
      DDX_Control(dx, 1014, progress_);
      DDX_Control(dx, 1001, label_);
    };
    sheet_.AddPage(&page_);
  }

  // Runs the sheet with `steps` on the page, then closes it.
  void Run(std::function<void(HeadlessFrontEnd&)> steps) {
    // Called before DoModal, so `steps` can only queue work. The closing step is queued after it
    // and runs last; without it DoModal would not return.
    steps(ui_);
    ui_.Step("close", Always, [this](HeadlessFrontEnd&) { sheet_.EndDialog(0); });
    sheet_.DoModal();
    EXPECT_THAT(ui_.Failures(), IsEmpty());
  }

  // Must equal the id that ConsentLike gives its template.
  ScriptedPage page_{201};
  ScriptedSheet sheet_;
  CButton agree_;
  CButton disagree_;
  CEdit edit_;
  CProgressCtrl progress_;
  CStatic label_;
  HeadlessFrontEnd ui_;
};

TEST_F(ControlsTest, TheTemplateBecomesThePageAndItsChildWindows) {
  Run([this](HeadlessFrontEnd& ui) {
    ui.OnPage(0, [this](HeadlessFrontEnd& u) {
      const Surface* surface = u.PageSurface();
      ASSERT_NE(surface, nullptr);
      // Fractions are dropped: 271 * 1.5 = 406.5 gives 406, while 186 * 1.5 is exactly 279.
      EXPECT_EQ(surface->width(), 406);  // 271 dialog units at 1.5 pixels
      EXPECT_EQ(surface->height(), 279);
      // Children come in template order, hidden ones included, so index 0 is the edit box and
      // index 3 the group box, which lacks WS_VISIBLE.
      std::vector<HWND> children = GetChildWindows(page_.m_hWnd);
      ASSERT_EQ(children.size(), 8u);
      EXPECT_EQ(GetWindowClass(children[0]), WindowClass::Edit);
      EXPECT_EQ(GetDlgCtrlID(children[3]), IDC_STATIC);
      EXPECT_FALSE(IsWindowVisible(children[3]));  // the hidden group box
      EXPECT_EQ(u.Text(1006), "同意しない");
      RECT units;
      // Gives back the template's units, with the right edge at 172 + 49 = 221. The client
      // rectangle below is in pixels and starts at 0, so its right edge is the width: 73.5 cut to
      // 73.
      ASSERT_TRUE(GetDialogRect(u.Control(1006), &units));
      EXPECT_EQ(units.left, 172);
      EXPECT_EQ(units.right, 221);
      RECT pixels;
      GetClientRect(u.Control(1006), &pixels);
      EXPECT_EQ(pixels.right, 73);  // 49 units
      EXPECT_EQ(pixels.bottom, 15);
      EXPECT_EQ(GetWindowLong(u.Control(1001), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
      EXPECT_EQ(GetWindowLong(u.Control(1001), GWL_STYLE) & SS_TYPEMASK, SS_CENTER);
      EXPECT_FALSE(u.IsEnabled(u.Control(1009)));
      EXPECT_EQ(agree_.GetCheck(), BST_UNCHECKED);  // bound by the exchange
      EXPECT_EQ(disagree_.GetCheck(), BST_UNCHECKED);
    });
  });
}

TEST_F(ControlsTest, CheckingARadioButtonUnchecksTheOthersOfItsGroupOnly) {
  std::vector<std::pair<int, int>> clicks;  // id, its check state when notified
  page_.command = [&](int id, UINT code) {
    // Reads the state during the notification, which shows that the button is already checked when
    // the page hears of the click.
    if (code == BN_CLICKED) clicks.emplace_back(id, ui_.Check(id));
  };
  struct Expect {
    int id;
    int agree;
    int disagree;
    int other;
  };
  // The rows build on each other: 1008, checked in the third, stays checked to the end because
  // later clicks fall in the other group or on a disabled button.
  const Expect steps[] = {
      {1005, BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED},
      {1006, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED},
      {1008, BST_UNCHECKED, BST_CHECKED, BST_CHECKED},  // another group
      {1006, BST_UNCHECKED, BST_CHECKED, BST_CHECKED},  // clicking it again notifies again
      {1005, BST_CHECKED, BST_UNCHECKED, BST_CHECKED},
      {1009, BST_CHECKED, BST_UNCHECKED, BST_CHECKED},  // disabled: nothing happens
  };
  Run([&](HeadlessFrontEnd& ui) {
    ui.OnPage(0, [](HeadlessFrontEnd&) {});
    for (const Expect& e : steps) {
      // Runs long after this loop has ended. Capturing `e` is still valid because it refers to an
      // element of `steps`, which lives until the test returns. The check is a step of its own, so
      // the click has been handled by then.
      ui.Step("click", Always, [&e](HeadlessFrontEnd& u) {
          u.Click(e.id);
        }).Step("check", Always, [&e](HeadlessFrontEnd& u) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(u.Check(1005), e.agree);
        EXPECT_EQ(u.Check(1006), e.disagree);
        EXPECT_EQ(u.Check(1008), e.other);
      });
    }
    ui.Step("set", Always, [this](HeadlessFrontEnd& u) {
      disagree_.SetCheck(BST_CHECKED);  // BM_SETCHECK touches this button only
      EXPECT_EQ(u.Check(1005), BST_CHECKED);
      EXPECT_EQ(u.Check(1006), BST_CHECKED);
    });
  });
  // Six clicks give five entries: the disabled 1009 sends nothing, and neither does SetCheck. The
  // second click on 1006 does, though its state did not change.
  EXPECT_THAT(clicks, ElementsAre(std::pair{1005, BST_CHECKED}, std::pair{1006, BST_CHECKED},
                                  std::pair{1008, BST_CHECKED}, std::pair{1006, BST_CHECKED},
                                  std::pair{1005, BST_CHECKED}));
}

struct FocusCase {
  const char* name;
  bool pageResetsCaret;  // the page's EN_SETFOCUS handler: empty selection at 0, scrolled
  bool byTab;            // else by a click on the fourth visible line
  // Expected selection as start and end byte offsets; equal values mean a bare caret.
  std::pair<int, int> selection;
  int firstLine;
};

TEST_F(ControlsTest, TheEditBoxCaretAfterItGetsTheFocus) {
  const int length = static_cast<int>(TenLines().size());
  const FocusCase cases[] = {
      {"tab, no handler: the dialog manager selects everything", false, true, {0, length}, 5},
      {"tab, the page's handler", true, true, {0, 0}, 0},
      {"click, no handler: the caret at the clicked line", false, false, {64, 64}, 5},
      {"click, the page's handler", true, false, {0, 0}, 0},
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessFrontEnd ui;
    int focusNotifications = 0;
    // Set anew in each round because it captures that round's locals by reference; the handler of
    // the round before would refer to dead ones.
    page_.command = [&](int id, UINT code) {
      if (id != 1007 || code != EN_SETFOCUS) return;
      ++focusNotifications;
      if (c.pageResetsCaret) edit_.SetSel(0, 0);
    };
    ui.OnPage(0,
              [&](HeadlessFrontEnd& u) {
                edit_.SetWindowText(TenLines().c_str());
                u.Click(1006);  // the focus elsewhere first
              })
        .Step("scroll", Always,
              [&](HeadlessFrontEnd& u) {
                // Forgets any focus the edit box got before this point, so that the count covers
                // just the Tab or click below.
                focusNotifications = 0;
                edit_.LineScroll(5);
                EXPECT_EQ(edit_.GetFirstVisibleLine(), 5);
                if (c.byTab) {
                  u.PressKey(VK_TAB, KEY_SHIFT);  // from 1006 back to 1007
                } else {
                  u.Click(1007, 10, 3 * 12 + 2);
                }
              })
        .Step("read", Always, [&](HeadlessFrontEnd& u) {
          EXPECT_EQ(u.Focus(), u.Control(1007));
          EXPECT_EQ(focusNotifications, 1);
          EXPECT_EQ(u.Selection(1007), c.selection);
          EXPECT_EQ(u.FirstVisibleLine(1007), c.firstLine);
          sheet_.EndDialog(0);
        });
    sheet_.DoModal();
    EXPECT_THAT(ui.Failures(), IsEmpty());
  }
}

TEST_F(ControlsTest, EditSelectionAndScrollingStayWithinTheText) {
  Run([this](HeadlessFrontEnd& ui) {
    ui.OnPage(0, [this](HeadlessFrontEnd&) {
      const std::string text = TenLines();  // 10 lines of 8 bytes and an empty 11th
      const int length = static_cast<int>(text.size());
      edit_.SetWindowText(text.c_str());
      struct Sel {
        int start;
        int end;
        int low;
        int high;
      };
      // An end of -1 means the end of the text, 1000 is cut to 80, and reversed ends are swapped.
      // A start of -1 drops the selection: 2..9 from the row before collapses to 2, so these rows
      // must keep their order. Other negative starts count as 0.
      for (const Sel& s : {Sel{0, -1, 0, length}, Sel{3, 1000, 3, length}, Sel{9, 2, 2, 9},
                           Sel{-1, 0, 2, 2}, Sel{-7, 4, 0, 4}}) {
        edit_.SetSel(s.start, s.end, TRUE);
        int low = 0;
        int high = 0;
        edit_.GetSel(low, high);
        EXPECT_EQ(low, s.low) << s.start << "," << s.end;
        EXPECT_EQ(high, s.high) << s.start << "," << s.end;
      }
      EXPECT_EQ(edit_.GetLineCount(), 11);
      EXPECT_EQ(edit_.LineFromChar(17), 2);
      edit_.SetSel(8 * 7, 8 * 7);  // line 7 into view: it becomes the last visible line
      EXPECT_EQ(edit_.GetFirstVisibleLine(), 5);
      edit_.LineScroll(100);  // no further than the last full view
      EXPECT_EQ(edit_.GetFirstVisibleLine(), 8);
      edit_.LineScroll(-100);
      EXPECT_EQ(edit_.GetFirstVisibleLine(), 0);
      edit_.SetSel(0, 0);
      edit_.SendMessage(WM_KEYDOWN, VK_NEXT);  // a page of three lines down
      EXPECT_EQ(edit_.LineFromChar(-1), 3);
      edit_.LineScroll(4);
      edit_.SetWindowText("new");  // new text: caret and view at the start
      // This overload packs start and end into one value, so 0 means both are 0.
      EXPECT_EQ(edit_.GetSel(), 0u);
      EXPECT_EQ(edit_.GetFirstVisibleLine(), 0);
    });
  });
}

TEST_F(ControlsTest, TheProgressBarKeepsItsPositionInRange) {
  Run([this](HeadlessFrontEnd& ui) {
    ui.OnPage(0, [this](HeadlessFrontEnd& u) {
      struct Move {
        int to;
        int previous;
        int now;
      };
      // SetPos returns the old position, so each row's `previous` is the `now` of the row before.
      for (const Move& m : {Move{50, 0, 50}, Move{150, 50, 100}, Move{-5, 100, 0}, Move{7, 0, 7}}) {
        EXPECT_EQ(progress_.SetPos(m.to), m.previous);
        EXPECT_EQ(u.Progress(1014), m.now);
      }
      // Returns the old 7, while 7 + 95 = 102 is held at 100. Narrowing the range then pulls the
      // position down to 10.
      EXPECT_EQ(progress_.OffsetPos(95), 7);
      EXPECT_EQ(progress_.GetPos(), 100);
      progress_.SetRange(0, 10);
      EXPECT_EQ(progress_.GetPos(), 10);
      int low = -1;
      int high = -1;
      progress_.GetRange(low, high);
      EXPECT_EQ(low, 0);
      EXPECT_EQ(high, 10);
    });
  });
}

TEST_F(ControlsTest, AWatcherSeesProgressReportedInsideALongHandler) {
  // As the version-up runs: inside one timer handler, reporting and pumping
  // the queue between steps, with a pause that paints nothing.
  page_.create = [this] {
    page_.SetTimer(1010, 100, nullptr);
    return 0;
  };
  page_.timer = [this](UINT_PTR id) {
    // Stopped before the loop below, which dispatches messages and could otherwise re-enter this
    // handler with another timer message.
    page_.KillTimer(id);
    for (int step = 1; step <= 5; ++step) {
      progress_.SetPos(step * 20);
      if (step == 3) progress_.SetPos(61);  // two reports before the next pump
      // Emptying the queue lets the pending paint through, so the watcher sees one value per step.
      // In step 3, 60 is replaced by 61 before this point.
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      Sleep(10);
    }
  };
  std::vector<int> seen;
  // Installed before the sheet runs, so the first paint, at 0, is recorded too.
  ui_.Watch([&seen](HeadlessFrontEnd& u, HWND painted) {
    if (painted == u.Control(1014)) seen.push_back(u.Progress(1014));
  });
  Run([](HeadlessFrontEnd& ui) {
    // Holds back the closing step that Run queues next until the handler has reported 100.
    ui.Step(
        "done", [](HeadlessFrontEnd& u) { return u.Progress(1014) == 100; },
        [](HeadlessFrontEnd&) {});
  });
  EXPECT_THAT(seen, ElementsAre(0, 20, 40, 61, 80, 100));  // 60 was never on screen
}

TEST_F(ControlsTest, WindowTextIsCopiedWithinTheBuffer) {
  Run([this](HeadlessFrontEnd& ui) {
    ui.OnPage(0, [this](HeadlessFrontEnd& u) {
      label_.SetWindowText("100%");
      EXPECT_EQ(u.Text(1001), "100%");
      char small[3] = {'x', 'x', 'x'};
      // Two characters and the terminator fill the three bytes; the result leaves the terminator
      // out. The control itself keeps all four characters.
      EXPECT_EQ(label_.GetWindowText(small, sizeof small), 2);
      EXPECT_STREQ(small, "10");
      EXPECT_EQ(label_.GetWindowTextLength(), 4);
      label_.SetWindowText(nullptr);
      EXPECT_EQ(u.Text(1001), "");
    });
  });
}

TEST_F(ControlsTest, TheExchangeFailsForAMissingControlOrOneOfAnotherKind) {
  struct Case {
    int id;
    bool asButton;
    bool bound;
  };
  for (const Case& c :
       {Case{1001, false, true}, Case{1001, true, false}, Case{4242, false, false}}) {
    HeadlessFrontEnd ui;
    CStatic text;
    CButton button;
    // Both branches refer to the common base, so the exchange binds the local object itself and
    // not a copy.
    CWnd& member = c.asButton ? static_cast<CWnd&>(button) : text;
    BOOL exchanged = TRUE;
    page_.initDialog = [&] {
      // FALSE is the direction from page to members, the one in which controls are bound.
      CDataExchange dx(&page_, FALSE);
      DDX_Control(&dx, c.id, member);
      exchanged = dx.failed() ? FALSE : TRUE;
      return TRUE;
    };
    ui.OnPage(0, [this](HeadlessFrontEnd&) { sheet_.EndDialog(0); });
    sheet_.DoModal();
    EXPECT_EQ(exchanged != FALSE, c.bound) << c.id;
    // Read after the sheet has closed, so it also expects a bound member to keep its handle value.
    EXPECT_EQ(member.m_hWnd != nullptr, c.bound) << c.id;
  }
}

}  // namespace
}  // namespace norvane::platform::testing
