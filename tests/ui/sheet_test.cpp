// The wizard sheet through the headless front-end: wizard buttons, page
// changes, Finish, the ways of cancelling, the lock on closing, the system
// menu, help, icons and start-up keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/icon.h"
#include "platform/ui/menu.h"
#include "tests/ui/ui_test_support.h"

namespace norvane::platform::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Drives a three-page wizard by script and checks what its pages were told and how it closed.
// Steps are queued on a HeadlessFrontEnd and run inside DoModal: OnPage steps belong to a page,
// Step ones wait for a condition. Callbacks on each ScriptedPage decide its answers, and its log
// keeps the order of the notifications. A run lasts until something closes the sheet, and
// DoModal's result tells what did. Tests that script a second run use a new front-end for it.
// Label gives the pages a text under one shared id, so reading it shows which page is active.
ControlTemplate Label(int id, const char* text) {
  return {ControlKind::Static, id, WS_VISIBLE | SS_LEFT, 0, 60, 6, 100, 8, text};
}

// What the sheet's lock does on the two progress pages: no Cancel, a greyed
// Close item, no wizard button.
void EnableNavigation(CPropertySheet* sheet, bool enable) {
  if (CWnd* cancel = sheet->GetDlgItem(IDCANCEL)) cancel->EnableWindow(enable);
  CMenu* menu = sheet->GetSystemMenu(FALSE);
  MENUITEMINFO info;
  info.fMask = MIIM_STATE;
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_TRUE(menu->GetMenuItemInfo(SC_CLOSE, &info, FALSE));
  // Changes only the two bits of the lock in the state just read. Writing a bare MF_GRAYED would
  // lose others, such as the default mark on the Close item.
  const UINT state =
      enable ? info.fState & ~(MF_GRAYED | MF_DISABLED) : info.fState | MF_GRAYED | MF_DISABLED;
  menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | state);
  // Unlocking always enables both Back and Next, whatever was set before the lock. The setting is
  // posted, so it shows only once the queue is pumped.
  sheet->SetWizardButtons(enable ? PSWIZB_BACK | PSWIZB_NEXT : 0);
}

// Fixture with three pages, added in the order that gives them indexes 0, 1 and 2 for dialogs 101,
// 102 and 103. Tests use both numberings: SetActivePage takes an index, while a page's answer to
// Next names a dialog.
class SheetTest : public UiTest {
 protected:
  void SetUp() override {
    resources_.Dialog(PageTemplate(101, 263, 109, {Label(1001, "a")}, "Caption A"))
        .Dialog(PageTemplate(102, 271, 186, {Label(1001, "b")}, "Caption B"))
        .Dialog(PageTemplate(103, 270, 133, {Label(1001, "c")}, "Caption C"));
    InstallResources();
    sheet_.AddPage(&a_);
    sheet_.AddPage(&b_);
    sheet_.AddPage(&c_);
  }

  // The pages are declared before the sheet, which is given their addresses, so they are destroyed
  // after it.
  ScriptedPage a_{101};
  ScriptedPage b_{102};
  ScriptedPage c_{103};
  ScriptedSheet sheet_;
  HeadlessFrontEnd ui_;
};

// One setting and the buttons it must give. Next and Finish are checked for being shown as well as
// enabled because one replaces the other.
struct ButtonCase {
  LPARAM flags;
  bool back;
  bool nextShown;
  bool nextEnabled;
  bool finishShown;
  bool finishEnabled;
};

TEST_F(SheetTest, WizardButtonsFollowThePostedSetting) {
  // With no flags Next stays visible but greyed. Either finish flag hides it, even together with
  // PSWIZB_NEXT, and PSWIZB_DISABLEDFINISH shows Finish greyed.
  const ButtonCase cases[] = {
      {0, false, true, false, false, false},
      {PSWIZB_BACK, true, true, false, false, false},
      {PSWIZB_NEXT, false, true, true, false, false},
      {PSWIZB_BACK | PSWIZB_NEXT, true, true, true, false, false},
      {PSWIZB_FINISH, false, false, false, true, true},
      {PSWIZB_BACK | PSWIZB_FINISH, true, false, false, true, true},
      {PSWIZB_NEXT | PSWIZB_FINISH, false, false, false, true, true},
      {PSWIZB_DISABLEDFINISH, false, false, false, true, false},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.flags);
    HeadlessFrontEnd ui;
    // Starts false, so a run whose first step never happens fails as well.
    bool sentStateUnchanged = false;
    ui.OnPage(0, [&](HeadlessFrontEnd& u) {
        sheet_.SetWizardButtons(static_cast<DWORD>(c.flags));
        // Posted: nothing changes until the queue is pumped.
        sentStateUnchanged = u.ButtonEnabled(ID_WIZBACK) && u.ButtonEnabled(ID_WIZNEXT);
      }).Step("read", Always, [&](HeadlessFrontEnd& u) {
      EXPECT_EQ(u.ButtonEnabled(ID_WIZBACK), c.back);
      EXPECT_EQ(u.ButtonVisible(ID_WIZNEXT), c.nextShown);
      EXPECT_EQ(u.IsEnabled(u.SheetButton(ID_WIZNEXT)), c.nextEnabled);
      EXPECT_EQ(u.ButtonVisible(ID_WIZFINISH), c.finishShown);
      EXPECT_EQ(u.IsEnabled(u.SheetButton(ID_WIZFINISH)), c.finishEnabled);
      sheet_.EndDialog(0);
    });
    EXPECT_EQ(sheet_.DoModal(), 0);
    EXPECT_TRUE(sentStateUnchanged);
    EXPECT_THAT(ui.Failures(), IsEmpty());
  }
}

TEST_F(SheetTest, ALaterPostingOverridesAnEarlierOne) {
  // As the consent page does: Back alone, then Back and Next.
  a_.setActive = [this] {
    sheet_.SetWizardButtons(PSWIZB_BACK);
    sheet_.SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
  };
  // The reverse order of page 0. If the two settings were merged instead of the last one winning,
  // Next would still be enabled here.
  b_.setActive = [this] {
    sheet_.SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    sheet_.SetWizardButtons(PSWIZB_BACK);
    return TRUE;
  };
  ui_.OnPage(0,
             [](HeadlessFrontEnd& u) {
               EXPECT_TRUE(u.ButtonEnabled(ID_WIZNEXT));
               u.PressNext();
             })
      .OnPage(1, [this](HeadlessFrontEnd& u) {
        EXPECT_TRUE(u.ButtonEnabled(ID_WIZBACK));
        EXPECT_FALSE(u.ButtonEnabled(ID_WIZNEXT));
        sheet_.EndDialog(0);
      });
  sheet_.DoModal();
  EXPECT_THAT(ui_.Failures(), IsEmpty());
}

TEST_F(SheetTest, NextAndBackMoveThroughThePagesInOrder) {
  // The steps are taken in this order, so page 1 can be listed twice and do something different on
  // the second visit.
  ui_.OnPage(0, [](HeadlessFrontEnd& u) { u.PressNext(); })
      .OnPage(1, [](HeadlessFrontEnd& u) { u.PressNext(); })
      .OnPage(2, [](HeadlessFrontEnd& u) { u.PressBack(); })
      .OnPage(1, [this](HeadlessFrontEnd& u) {
        EXPECT_EQ(u.Text(u.Sheet()), "Caption B");  // a wizard's title is the page's caption
        EXPECT_EQ(u.Text(1001), "b");
        sheet_.EndDialog(0);
      });
  sheet_.DoModal();
  EXPECT_THAT(ui_.PagesSeen(), ElementsAre(0, 1, 2, 1));
  // The page is asked about Next before it is told that it loses activation, so it can still
  // refuse while active.
  EXPECT_THAT(a_.log, ElementsAre("create", "init", "set-active", "next", "kill-active"));
  // The page window lives on: a second visit neither creates nor initialises.
  EXPECT_THAT(b_.log,
              ElementsAre("create", "init", "set-active", "next", "kill-active", "set-active"));
  EXPECT_THAT(ui_.Failures(), IsEmpty());
}

// A key or click acts only on the page it was made on: the rest of a burst
// is dropped when the first press changes the page, and input posted later
// for that page (a front-end that read the screen before the change) too.
TEST_F(SheetTest, InputActsOnlyOnThePageItWasMadeOn) {
  std::uint64_t firstPage = 0;
  // Starts TRUE, so the check at the end fails if the step that posts the stale input is skipped.
  BOOL stalePosted = TRUE;
  ui_.OnPage(0,
             [&](HeadlessFrontEnd& u) {
               // Must be read before the first press, since the page change gives the sheet a new
               // epoch.
               firstPage = InputEpoch(u.Sheet());
               // All three are made on page 0. If the rest were not dropped, the second press
               // would go on to page 2 and Escape would ask to cancel.
               u.PressNext();
               u.PressNext();
               u.PressKey(VK_ESCAPE);
             })
      .Step("after the burst", Always,
            [&](HeadlessFrontEnd& u) {
              EXPECT_EQ(u.ActivePage(), 1);
              EXPECT_NE(InputEpoch(u.Sheet()), firstPage);
              // FALSE only if both the click and the key are refused; a click that is accepted
              // already makes the result true.
              stalePosted = PostClick(u.SheetButton(ID_WIZNEXT), 0, 0, firstPage) ||
                            PostKeyPress(VK_RETURN, 0, firstPage);
            })
      .Step("after the stale input", Always,
            [&](HeadlessFrontEnd& u) {
              EXPECT_EQ(u.ActivePage(), 1);
              // The same key with the current epoch is accepted and moves to page 2, so it was the
              // old epoch that got the earlier one refused.
              EXPECT_TRUE(PostKeyPress(VK_RETURN, 0, InputEpoch(u.Sheet())));
            })
      .OnPage(2, [this](HeadlessFrontEnd&) { sheet_.EndDialog(0); });
  EXPECT_EQ(sheet_.DoModal(), 0);
  EXPECT_FALSE(stalePosted);
  EXPECT_THAT(ui_.PagesSeen(), ElementsAre(0, 1, 2));
  EXPECT_THAT(a_.log, Not(Contains("query-cancel")));
  EXPECT_THAT(b_.log, Not(Contains("query-cancel")));
  EXPECT_THAT(ui_.Failures(), IsEmpty());
}

TEST_F(SheetTest, PagesRefuseOrRedirectNextAndBack) {
  // Steers both callbacks: it counts the presses of Next on page 0, and the script later sets it
  // to 3 to let page 2 be left.
  int refusals = 0;
  // The first press gets -1, which keeps the page. The second gets 103, the dialog id of the page
  // to go to, which skips page 1.
  a_.wizardNext = [&] { return ++refusals == 1 ? LRESULT{-1} : LRESULT{103}; };
  // The count is 2 when Back is first pressed on page 2, so that press is refused.
  c_.killActive = [&] { return refusals < 3 ? FALSE : TRUE; };
  ui_.OnPage(0,
             [](HeadlessFrontEnd& u) {
               u.PressNext();  // refused: stays
             })
      .Step("still 0", Always,
            [](HeadlessFrontEnd& u) {
              EXPECT_EQ(u.ActivePage(), 0);
              u.PressNext();  // to the page of dialog 103
            })
      .OnPage(2,
              [&](HeadlessFrontEnd& u) {
                u.PressBack();  // its OnKillActive refuses
              })
      .Step("still 2", Always,
            [&](HeadlessFrontEnd& u) {
              EXPECT_EQ(u.ActivePage(), 2);
              refusals = 3;
              // Back goes to page 1, the one before in order, and not to page 0, from which the
              // sheet had jumped here.
              u.PressBack();
            })
      .OnPage(1, [this](HeadlessFrontEnd&) { sheet_.EndDialog(0); });
  sheet_.DoModal();
  // Refused moves leave no entry, as the page did not change.
  EXPECT_THAT(ui_.PagesSeen(), ElementsAre(0, 2, 1));
  EXPECT_THAT(ui_.Failures(), IsEmpty());
}

TEST_F(SheetTest, APageThatRefusesActivationIsSkipped) {
  // The sheet carries on in the direction it was going: Next from 0 lands on 2, and Back from 2
  // lands on 0.
  b_.setActive = [] { return FALSE; };
  ui_.OnPage(0, [](HeadlessFrontEnd& u) { u.PressNext(); })
      .OnPage(2, [](HeadlessFrontEnd& u) { u.PressBack(); })
      .OnPage(0, [this](HeadlessFrontEnd&) { sheet_.EndDialog(0); });
  sheet_.DoModal();
  EXPECT_THAT(ui_.PagesSeen(), ElementsAre(0, 2, 0));
  EXPECT_THAT(ui_.Failures(), IsEmpty());
}

TEST_F(SheetTest, APageMovesTheSheetFromItsTimerByIndexOrByPage) {
  // As the progress pages do: the move happens inside a timer handler.
  a_.create = [this] {
    a_.SetTimer(7, 500, nullptr);
    return 0;
  };
  a_.timer = [this](UINT_PTR) {
    // The page window lives on after the move, so a timer that was not stopped would fire again
    // and move the sheet once more.
    a_.KillTimer(7);
    EXPECT_TRUE(sheet_.SetActivePage(&c_));
  };
  c_.create = [this] {
    c_.SetTimer(8, 100, nullptr);
    return 0;
  };
  c_.timer = [this](UINT_PTR) {
    c_.KillTimer(8);
    EXPECT_TRUE(sheet_.SetActivePage(1));
    // There are only three pages, so index 5 is refused, and the move to page 1 made just before
    // still stands.
    EXPECT_FALSE(sheet_.SetActivePage(5));
  };
  const std::uint64_t start = Now();
  ui_.OnPage(1, [this](HeadlessFrontEnd&) { sheet_.EndDialog(0); });
  sheet_.DoModal();
  // 500 ms on page 0 plus 100 ms on page 2; the comparison is exact and allows nothing for running
  // time.
  EXPECT_EQ(Now() - start, 600u);
  EXPECT_THAT(ui_.PagesSeen(), ElementsAre(0, 2, 1));
  EXPECT_THAT(ui_.Failures(), IsEmpty());
}

TEST_F(SheetTest, FinishClosesTheSheetWhenThePageAgrees) {
  int finishes = 0;
  // The first request is refused and the second, made with Return, is granted.
  a_.wizardFinish = [&] { return ++finishes == 2 ? TRUE : FALSE; };
  a_.setActive = [this] {
    sheet_.SetWizardButtons(PSWIZB_FINISH);
    return TRUE;
  };
  ui_.OnPage(0, [](HeadlessFrontEnd& u) { u.PressFinish(); })
      .Step("refused", Always, [](HeadlessFrontEnd& u) {
        EXPECT_EQ(u.ActivePage(), 0);
        u.PressKey(VK_RETURN);  // the default button: Finish, as Next is hidden
      });
  // Tells a finished wizard from a cancelled one, which returns IDCANCEL.
  EXPECT_EQ(sheet_.DoModal(), ID_WIZFINISH);
  EXPECT_EQ(finishes, 2);
  EXPECT_THAT(ui_.Failures(), IsEmpty());
}

TEST_F(SheetTest, TheQueryCancelBoxDecidesWhetherTheSheetCloses) {
  // Asks whether to abort the version upgrade, so Yes means close. The text must reach the box
  // unchanged, which is compared at the end.
  const char* kQuestion = "バージョンアップを中断しますか？";
  const char* kCaption = "終了確認";
  a_.queryCancel = [&] {
    return a_.MessageBox(kQuestion, kCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
  };
  a_.setActive = [this] {
    // Next alone differs from the setting a sheet starts with, so buttons reset by the refused
    // cancel would be noticed.
    sheet_.SetWizardButtons(PSWIZB_NEXT);
    return TRUE;
  };
  // Noted while the sheet runs, because the page's window is gone by the time the owner of the box
  // is checked.
  HWND page = nullptr;
  ui_.OnPage(0,
             [&](HeadlessFrontEnd& u) {
               page = a_.m_hWnd;
               // The answer is queued before the press that brings up the box.
               u.AnswerMessageBoxes({IDNO});
               u.PressCancel();
             })
      .Step("refused", Always, [](HeadlessFrontEnd& u) {
        EXPECT_EQ(u.ActivePage(), 0);
        EXPECT_FALSE(u.ButtonEnabled(ID_WIZBACK));  // the buttons are as they were
        EXPECT_TRUE(u.ButtonEnabled(ID_WIZNEXT));
        EXPECT_TRUE(u.IsEnabled(u.Sheet()));  // the box no longer holds the sheet
        u.AnswerMessageBoxes({IDYES});
        u.PressCancel();
      });
  EXPECT_EQ(sheet_.DoModal(), IDCANCEL);
  // Asserted, as the next line indexes the list.
  ASSERT_EQ(ui_.MessageBoxes().size(), 2u);
  const MessageBoxRequest& box = ui_.MessageBoxes()[0];
  EXPECT_EQ(box.text, kQuestion);
  EXPECT_EQ(box.caption, kCaption);
  EXPECT_EQ(box.owner, page);
  EXPECT_THAT(box.Buttons(), ElementsAre(IDYES, IDNO));
  EXPECT_EQ(box.DefaultButton(), IDYES);
  EXPECT_EQ(box.Icon(), MB_ICONQUESTION);
  EXPECT_THAT(ui_.Failures(), IsEmpty());
}

struct CancelRoute {
  const char* name;
  std::function<void(HeadlessFrontEnd&)> act;
  bool throughClose;  // reaches the sheet's WM_CLOSE handler
};

// The ways a user or the system can ask to cancel, shared by the tests of a granted, a refused and
// a locked cancel. The button and Escape do not pass through the sheet's WM_CLOSE handler; the
// other three do.
std::vector<CancelRoute> CancelRoutes() {
  return {
      {"Cancel button", [](HeadlessFrontEnd& u) { u.PressCancel(); }, false},
      {"Escape", [](HeadlessFrontEnd& u) { u.PressKey(VK_ESCAPE); }, false},
      {"WM_CLOSE", [](HeadlessFrontEnd& u) { u.PostClose(); }, true},
      {"Close item", [](HeadlessFrontEnd& u) { u.ChooseSystemMenu(SC_CLOSE); }, true},
      {"Alt+F4", [](HeadlessFrontEnd& u) { u.PressKey(VK_F4, KEY_ALT); }, true},
  };
}

TEST_F(SheetTest, EveryWayOfCancellingAsksThePageAndCloses) {
  for (const CancelRoute& route : CancelRoutes()) {
    SCOPED_TRACE(route.name);
    HeadlessFrontEnd ui;
    // The page and the sheet are reused for each route, so the log and the count are cleared or an
    // earlier route could satisfy the checks.
    a_.log.clear();
    sheet_.closes = 0;
    ui.OnPage(0, route.act);
    EXPECT_EQ(sheet_.DoModal(), IDCANCEL);
    EXPECT_THAT(a_.log, Contains("query-cancel"));
    EXPECT_EQ(sheet_.closes, route.throughClose ? 1 : 0);
    EXPECT_THAT(ui.Failures(), IsEmpty());
  }
}

TEST_F(SheetTest, ARefusedCancelKeepsTheSheetOpenWhateverTheWay) {
  a_.queryCancel = [] { return FALSE; };
  for (const CancelRoute& route : CancelRoutes()) {
    SCOPED_TRACE(route.name);
    HeadlessFrontEnd ui;
    a_.log.clear();
    ui.OnPage(0, route.act).Step("still open", Always, [this](HeadlessFrontEnd& u) {
      EXPECT_EQ(u.ActivePage(), 0);
      // 42 is not a value that cancelling returns, so getting it back shows that the script closed
      // the sheet and the route did not.
      sheet_.EndDialog(42);
    });
    EXPECT_EQ(sheet_.DoModal(), 42);
    EXPECT_THAT(a_.log, Contains("query-cancel"));
    EXPECT_THAT(ui.Failures(), IsEmpty());
  }
}

TEST_F(SheetTest, TheLockLeavesNoWayToCancelAndGreysTheCloseItem) {
  // Locks as page 0 becomes active and unlocks as it is left, so the lock never reaches page 1.
  a_.setActive = [this] {
    EnableNavigation(&sheet_, false);
    return TRUE;
  };
  a_.killActive = [this] {
    EnableNavigation(&sheet_, true);
    return TRUE;
  };
  std::vector<std::function<void(HeadlessFrontEnd&)>> attempts;
  for (const CancelRoute& route : CancelRoutes()) attempts.push_back(route.act);
  ui_.OnPage(0, [](HeadlessFrontEnd& u) {
    EXPECT_FALSE(u.ButtonEnabled(IDCANCEL));
    EXPECT_FALSE(u.ButtonEnabled(ID_WIZBACK));
    EXPECT_FALSE(u.ButtonEnabled(ID_WIZNEXT));
    EXPECT_EQ(u.CloseItemState() & (MF_GRAYED | MF_DISABLED), MF_GRAYED | MF_DISABLED);
    EXPECT_NE(u.CloseItemState() & MFS_DEFAULT, 0u);  // the other bits are kept
  });
  // All the routes are tried in one run; a single one that got through would close the sheet or
  // leave an entry in the log.
  for (auto& attempt : attempts) ui_.Step("attempt", Always, attempt);
  ui_.Step("locked", Always, [this](HeadlessFrontEnd& u) {
    EXPECT_EQ(u.ActivePage(), 0);
    EXPECT_THAT(a_.log, Not(Contains("query-cancel")));
    EXPECT_TRUE(sheet_.SetActivePage(1));  // the page lifts the lock as it is left
  });
  ui_.OnPage(1, [](HeadlessFrontEnd& u) {
    EXPECT_TRUE(u.ButtonEnabled(IDCANCEL));
    EXPECT_EQ(u.CloseItemState() & (MF_GRAYED | MF_DISABLED), 0u);
    // The same item that did nothing under the lock now cancels, and it is page 1 that is asked.
    u.ChooseSystemMenu(SC_CLOSE);
  });
  EXPECT_EQ(sheet_.DoModal(), IDCANCEL);
  EXPECT_THAT(b_.log, Contains("query-cancel"));
  EXPECT_THAT(ui_.Failures(), IsEmpty());
}

TEST_F(SheetTest, AGreyedCloseItemRefusesTheSystemsCloseButNotTheCancelButton) {
  ui_.OnPage(0,
             [this](HeadlessFrontEnd&) {
               // Only the menu item is greyed here; the Cancel button keeps working, unlike under
               // the full lock.
               sheet_.GetSystemMenu(FALSE)->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
             })
      .Step("close item", Always, [](HeadlessFrontEnd& u) { u.ChooseSystemMenu(SC_CLOSE); })
      .Step("Alt+F4", Always, [](HeadlessFrontEnd& u) { u.PressKey(VK_F4, KEY_ALT); })
      .Step("still open", Always, [this](HeadlessFrontEnd& u) {
        // Neither attempt got as far as the sheet's WM_CLOSE handler, let alone the page.
        EXPECT_EQ(sheet_.closes, 0);
        EXPECT_THAT(a_.log, Not(Contains("query-cancel")));
        u.PressCancel();
      });
  EXPECT_EQ(sheet_.DoModal(), IDCANCEL);
  EXPECT_THAT(ui_.Failures(), IsEmpty());
}

TEST_F(SheetTest, TheSystemMenuIsReadAndChangedByCommandOrPosition) {
  ui_.OnPage(0, [this](HeadlessFrontEnd& u) {
    HMENU menu = GetSystemMenu(u.Sheet(), FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetSystemMenu(u.Sheet(), FALSE), menu);  // the same copy each time
    const int count = GetMenuItemCount(menu);
    ASSERT_GT(count, 0);
    EXPECT_EQ(GetMenuItemID(menu, count - 1), SC_CLOSE);
    // Returns the state before the change, here enabled, and not the new one.
    EXPECT_EQ(EnableMenuItem(menu, count - 1, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
    // Greyed by position above and read by command here: both ways reach the same item.
    EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // No item has this command, hence -1. MF_BYCOMMAND is zero, so leaving it out still means by
    // command.
    EXPECT_EQ(EnableMenuItem(menu, 0x1234, MF_GRAYED), -1);
    MENUITEMINFO info;
    info.cbSize = 0;  // a wrong size is refused
    info.fMask = MIIM_STATE;
    EXPECT_FALSE(GetMenuItemInfo(menu, SC_CLOSE, FALSE, &info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetSystemMenu(u.Sheet(), TRUE), nullptr);  // revert: a fresh copy next time
    EXPECT_EQ(GetMenuState(GetSystemMenu(u.Sheet(), FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED,
              0u);
    EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));  // stale
    sheet_.EndDialog(0);
  });
  sheet_.DoModal();
  EXPECT_THAT(ui_.Failures(), IsEmpty());
}

TEST_F(SheetTest, HelpShowsOnlyWhileTheHelpFlagsAreSet) {
  ui_.OnPage(0, [this](HeadlessFrontEnd& u) {
    EXPECT_TRUE(u.ButtonVisible(IDHELP));  // pages ask for help by default
    sheet_.EndDialog(0);
  });
  sheet_.DoModal();

  HeadlessFrontEnd ui;
  // The help flag is cleared on the pages and on the sheet before the second run, which then looks
  // at a page reached with Next.
  for (CPropertyPage* page : {static_cast<CPropertyPage*>(&a_), static_cast<CPropertyPage*>(&b_),
                              static_cast<CPropertyPage*>(&c_)}) {
    page->m_psp.dwFlags &= ~PSP_HASHELP;
  }
  sheet_.m_psh.dwFlags &= ~PSH_HASHELP;
  ui.OnPage(0, [](HeadlessFrontEnd& u) { u.PressNext(); }).OnPage(1, [this](HeadlessFrontEnd& u) {
    EXPECT_FALSE(u.ButtonVisible(IDHELP));
    sheet_.EndDialog(0);
  });
  sheet_.DoModal();
  EXPECT_THAT(ui.Failures(), IsEmpty());
}

TEST_F(SheetTest, InitialisationSeesTheKeysHeldAtStartAndSetsStyleAndIcons) {
  // A group icon directory with one entry.
  std::vector<BYTE> icon = {0, 0, 1, 0, 1, 0};
  // Six bytes of header, giving type 1 and a count of 1, then 14 bytes for the entry, left at
  // zero.
  icon.resize(6 + 14, 0);
  resources_.Add(14, nullptr, 157, icon);
  // SetUp installed the resources before the icon was added, so they are installed again.
  InstallResources();
  std::vector<bool> held;
  HICON loaded = nullptr;
  sheet_.initDialog = [&] {
    for (int key : {VK_CONTROL, VK_SHIFT, VK_LEFT, VK_F5}) {
      // The top bit says that the key is down now; the rest of the value is masked off.
      held.push_back((GetAsyncKeyState(key) & 0x8000) != 0);
    }
    sheet_.ModifyStyle(0, WS_MINIMIZEBOX);
    loaded = LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(157));
    sheet_.SetIcon(loaded, TRUE);
    sheet_.SetIcon(loaded, FALSE);
  };
  // Set before DoModal, as the keys are read while the sheet initialises. F5 is left out so that
  // one answer must be false.
  ui_.HoldKeys({VK_CONTROL, VK_SHIFT, VK_LEFT});
  ui_.OnPage(0, [this](HeadlessFrontEnd& u) {
    u.ReleaseKeys();
    // The style was changed during initialisation and must still be there once a page is shown.
    EXPECT_NE(GetWindowLong(u.Sheet(), GWL_STYLE) & WS_MINIMIZEBOX, 0);
    EXPECT_EQ(sheet_.GetIcon(TRUE), sheet_.GetIcon(FALSE));
    sheet_.EndDialog(0);
  });
  sheet_.DoModal();
  EXPECT_THAT(held, ElementsAre(true, true, true, false));
  EXPECT_NE(loaded, nullptr);
  EXPECT_EQ(LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(157)), loaded);  // shared
  EXPECT_EQ(LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(158)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_THAT(ui_.Failures(), IsEmpty());
}

TEST_F(SheetTest, AStuckScriptEndsTheSheetInsteadOfWaitingForever) {
  const std::uint64_t start = Now();
  ui_.SetStepTimeout(5000);
  ui_.OnPage(2, [](HeadlessFrontEnd&) {});  // never: nobody presses Next
  EXPECT_EQ(sheet_.DoModal(), -1);
  // The run ends exactly when the limit of the step is reached.
  EXPECT_EQ(Now() - start, 5000u);
  EXPECT_THAT(ui_.Failures(), ElementsAre("step not reached in time: page 2"));
}

TEST_F(SheetTest, AnUnansweredMessageBoxIsReportedAndGetsItsDefaultButton) {
  int answer = 0;
  ui_.OnPage(0, [&](HeadlessFrontEnd&) {
    // No answer was queued. With No as the default, IDNO shows that the default button was taken
    // and not simply the first.
    answer = AfxMessageBox("?", MB_YESNO | MB_DEFBUTTON2);
    sheet_.EndDialog(0);
  });
  sheet_.DoModal();
  EXPECT_EQ(answer, IDNO);
  ASSERT_EQ(ui_.MessageBoxes().size(), 1u);
  EXPECT_EQ(ui_.MessageBoxes()[0].caption, AfxGetAppName());
  // The failure is expected here: the box got an answer, but the script had not provided one.
  EXPECT_EQ(ui_.Failures().size(), 1u);
}

TEST_F(SheetTest, ASheetRunsAgainAfterItClosed) {
  CStatic label;
  // Binds label to control 1001 whenever the page exchanges its data, so a new run gives it the
  // new window.
  a_.exchange = [&](CDataExchange* dx) { DDX_Control(dx, 1001, label); };
  ui_.OnPage(0, [this](HeadlessFrontEnd&) { sheet_.EndDialog(1); });
  EXPECT_EQ(sheet_.DoModal(), 1);
  // The windows are gone; the member's handle is stale and refused.
  SetLastError(0);
  label.SetWindowText("x");
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(sheet_.GetDlgItem(IDCANCEL), nullptr);

  HeadlessFrontEnd ui;
  ui.OnPage(0, [&](HeadlessFrontEnd& u) {
    label.SetWindowText("again");  // bound to the new window
    EXPECT_EQ(u.Text(1001), "again");
    sheet_.EndDialog(2);
  });
  EXPECT_EQ(sheet_.DoModal(), 2);
  // Each run creates and initialises the page again, unlike a return to a page within one run.
  // EndDialog closes the sheet without a kill-active.
  EXPECT_THAT(a_.log, ElementsAre("create", "init", "set-active", "create", "init", "set-active"));
  EXPECT_THAT(ui.Failures(), IsEmpty());
}

TEST_F(SheetTest, DoModalFailsWithoutWizardModeOrAPageTemplate) {
  sheet_.m_psh.dwFlags &= ~PSH_WIZARD;
  EXPECT_EQ(sheet_.DoModal(), -1);
  // Wizard mode is put back, so the second failure can only come from the page.
  sheet_.SetWizardMode();
  // No dialog 999 is among the resources that SetUp installs.
  ScriptedPage missing(999);
  sheet_.AddPage(&missing);
  EXPECT_EQ(sheet_.DoModal(), -1);
  // A failed start leaves no sheet window behind.
  EXPECT_EQ(sheet_.m_hWnd, nullptr);
}

TEST_F(SheetTest, APageWhoseCreationFailsIsNotShown) {
  // Returning -1 from creation makes Windows destroy the window, so the page has no handle
  // afterwards.
  b_.create = [] { return -1; };
  ui_.OnPage(0, [this](HeadlessFrontEnd& u) {
    EXPECT_FALSE(sheet_.SetActivePage(1));
    EXPECT_EQ(u.ActivePage(), 0);
    EXPECT_EQ(b_.m_hWnd, nullptr);
    sheet_.EndDialog(0);
  });
  sheet_.DoModal();
  // It stops at creation: the page is neither initialised nor activated.
  EXPECT_THAT(b_.log, ElementsAre("create"));
  EXPECT_THAT(ui_.Failures(), IsEmpty());
}

// Every page is shown at the size of the largest (263 × 109 in 271 × 186),
// so what a page paints beyond its own template (the side picture) is whole.
TEST_F(SheetTest, TheSheetHoldsTheLargestPageAndTheButtonRow) {
  ui_.OnPage(0, [this](HeadlessFrontEnd& u) {
    RECT page;
    GetClientRect(a_.m_hWnd, &page);
    // Page 0 has a smaller template, yet it is expected at the size of page 1, converted from
    // dialog units to pixels.
    const RECT largest = DialogRectToPixels(RECT{0, 0, 271, 186});
    // A client rectangle starts at (0, 0), so right and bottom are its width and height.
    EXPECT_EQ(page.right, largest.right);
    EXPECT_EQ(page.bottom, largest.bottom);
    RECT pageUnits;
    GetDialogRect(a_.m_hWnd, &pageUnits);
    EXPECT_EQ(pageUnits.right - pageUnits.left, 271);
    EXPECT_EQ(pageUnits.bottom - pageUnits.top, 186);
    RECT sheet;
    GetDialogRect(u.Sheet(), &sheet);
    // No wider than the pages, but taller, to leave room for the buttons.
    EXPECT_EQ(sheet.right, 271);
    EXPECT_GT(sheet.bottom, 186);
    RECT next;
    GetDialogRect(u.SheetButton(ID_WIZNEXT), &next);
    // The button starts at or below the bottom of the pages, so it covers none of what they paint.
    EXPECT_GE(next.top, 186);
    sheet_.EndDialog(0);
  });
  sheet_.DoModal();
}

}  // namespace
}  // namespace norvane::platform::testing
