// The class framework: run-time class information, message maps looked up
// from the derived class to the base, the window procedure seen first, the
// application object, and input from another thread waking the modal loop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/ui/ui_test_support.h"

namespace norvane::platform::testing {
namespace {

using ::testing::ElementsAre;

// Exercises the window class framework through small page and application classes that record or
// return telltale values. A message sent to a page enters WindowProc first, then is looked up in
// the most derived message map and on through the base maps until an entry matches. The
// application tests follow AfxWinMain through InitInstance, the optional message loop and
// ExitInstance. The last tests end a modal loop from outside its usual path, once by a quit
// message and once by a key posted from a second thread.
constexpr UINT WM_PING = WM_USER + 77;

class BasePage : public CPropertyPage {
 public:
  BasePage() : CPropertyPage(501) {}
  DECLARE_DYNAMIC(BasePage);
  // The virtual form finds the map of the object's real class; the static form gives derived maps
  // something to link to.
  const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const MessageMap* GetThisMessageMap() {
    static constexpr MessageMapEntry kEntries[] = {
        OnMessage<&BasePage::OnPing>(WM_PING),
        OnMessage<&BasePage::OnBaseTimer>(WM_TIMER),
    };
    // Links to the base map by function and then lists this class's entries. Both are static
    // because callers keep a pointer to the map.
    static constexpr MessageMap kMap{&CPropertyPage::GetThisMessageMap, kEntries};
    return &kMap;
  }
  std::vector<std::string> log;

 protected:
  LRESULT OnPing(WPARAM wParam, LPARAM) {
    log.push_back("base ping " + std::to_string(wParam));
    return 10;
  }
  void OnBaseTimer(UINT_PTR id) { log.push_back("base timer " + std::to_string(id)); }
};

IMPLEMENT_DYNAMIC(BasePage, CPropertyPage)

class DerivedPage : public BasePage {
 public:
  DECLARE_DYNAMIC(DerivedPage);
  const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const MessageMap* GetThisMessageMap() {
    // Has no entry for WM_PING, so that message goes on to the map of BasePage. The WM_TIMER entry
    // here hides the one there.
    static constexpr MessageMapEntry kEntries[] = {
        OnMessage<&DerivedPage::OnDerivedTimer>(WM_TIMER),
    };
    static constexpr MessageMap kMap{&BasePage::GetThisMessageMap, kEntries};
    return &kMap;
  }

 protected:
  // Sees messages before any map is searched, and must pass them on or no handler would run.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PING) log.push_back("window procedure first");
    return BasePage::WindowProc(message, wParam, lParam);
  }
  void OnDerivedTimer(UINT_PTR id) {
    log.push_back("derived timer " + std::to_string(id));
    BasePage::OnBaseTimer(id);  // a handler may call the base's
    CWnd::OnTimer(id);          // and the default processing
  }
};
IMPLEMENT_DYNAMIC(DerivedPage, BasePage)

class FrameworkTest : public UiTest {
 protected:
  void SetUp() override {
    // The same id is given to the pages used in these tests.
    resources_.Dialog(PageTemplate(501, 100, 50, {}));
    InstallResources();
  }
};

TEST_F(FrameworkTest, RunTimeClassesKnowTheirNamesAndBases) {
  DerivedPage page;
  ScriptedSheet sheet;
  EXPECT_STREQ(page.GetRuntimeClass()->m_lpszClassName, "DerivedPage");
  EXPECT_TRUE(page.IsKindOf(BasePage::RuntimeClass()));
  EXPECT_TRUE(page.IsKindOf(CPropertyPage::RuntimeClass()));
  EXPECT_TRUE(page.IsKindOf(CWnd::RuntimeClass()));
  EXPECT_FALSE(page.IsKindOf(CPropertySheet::RuntimeClass()));
  EXPECT_TRUE(sheet.IsKindOf(CPropertySheet::RuntimeClass()));
  EXPECT_FALSE(sheet.IsKindOf(nullptr));
}

TEST_F(FrameworkTest, TheDerivedMapComesFirstAndTheBaseMapStillServes) {
  DerivedPage page;
  ScriptedSheet sheet;
  sheet.AddPage(&page);
  HeadlessFrontEnd ui;
  CPropertySheet* parentSeen = nullptr;
  ui.OnPage(0, [&](HeadlessFrontEnd&) {
    // The 10 is what OnPing returns, carried back through the window procedure.
    EXPECT_EQ(page.SendMessage(WM_PING, 3), 10);
    page.SendMessage(WM_TIMER, 9);
    // A page finds its sheet as its parent, and checks its class.
    parentSeen = dynamic_cast<CPropertySheet*>(page.GetParent());
    EXPECT_TRUE(page.GetParent()->IsKindOf(CPropertySheet::RuntimeClass()));
    sheet.EndDialog(0);
  });
  sheet.DoModal();
  EXPECT_EQ(parentSeen, &sheet);
  // "base timer 9" comes from the explicit call in OnDerivedTimer; the map lookup stops at the
  // first match.
  EXPECT_THAT(page.log, ElementsAre("window procedure first", "base ping 3", "derived timer 9",
                                    "base timer 9"));
}

class App : public CWinApp {
 public:
  BOOL InitInstance() override {
    CWinApp::InitInstance();
    ran = true;
    // FALSE skips the message loop, and AfxWinMain then returns the 5 from ExitInstance.
    return FALSE;
  }
  int ExitInstance() override { return 5; }
  bool ran = false;
};

TEST(Application, IsNamedAfterTheProgramAndEndsWhenInitInstanceSaysSo) {
  // Has to come before `app` is constructed, since constructing a CWinApp makes it the current
  // application.
  EXPECT_EQ(AfxWinMain(), -1);  // no application object
  App app;
  EXPECT_EQ(AfxGetApp(), &app);
  EXPECT_STREQ(AfxGetAppName(), "ui_tests");
  EXPECT_EQ(ProgramBaseName(), "ui_tests");
  EXPECT_EQ(AfxWinMain(), 5);
  EXPECT_TRUE(app.ran);
  // Takes over as the current application although `app` is still alive.
  CWinApp named("Named");
  EXPECT_STREQ(AfxGetAppName(), "Named");
}

class LoopingApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    // Posted before the loop starts, so the loop ends at once. Its code 3 is not the result:
    // AfxWinMain returns the 7 from ExitInstance.
    PostQuitMessage(3);
    return TRUE;  // into the message loop, which the quit message ends
  }
  int ExitInstance() override { return 7; }
};

TEST(Application, RunsItsMessageLoopWhenInitInstanceAsksForIt) {
  LoopingApp app;
  EXPECT_EQ(AfxWinMain(), 7);
}

TEST_F(FrameworkTest, AQuitMessageEndsTheModalLoopAndIsPostedAgain) {
  ScriptedPage page(501);
  ScriptedSheet sheet;
  sheet.AddPage(&page);
  HeadlessFrontEnd ui;
  ui.OnPage(0, [](HeadlessFrontEnd&) { PostQuitMessage(4); });
  EXPECT_EQ(sheet.DoModal(), -1);
  MSG msg;
  // Shows that an outer loop would still get the quit message with its code, and also removes it
  // so that it does not linger in this thread's queue.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 4u);
}

// A front-end whose input comes from another thread, as the terminal's does.
class ThreadedFrontEnd : public FrontEnd {
 public:
  int AskMessageBox(const MessageBoxRequest&) override { return IDOK; }
};

TEST(ModalLoop, InputPostedFromAnotherThreadWakesTheIdleLoop) {
  TestResources resources;
  resources.Dialog(PageTemplate(501, 100, 50, {}));
  ScopedResourceModule module(resources.Module());
  ThreadedFrontEnd frontEnd;
  ScopedFrontEnd installed(&frontEnd);
  ScriptedPage page(501);
  ScriptedSheet sheet;
  sheet.AddPage(&page);
  std::atomic<bool> posted{false};
  std::thread input([&] {
    // The real clock: the loop blocks until the key arrives.
    for (int i = 0; i < 10000 && !posted; ++i) {
      // A key can be posted only while a sheet is modal, so the thread polls until DoModal below
      // has made one.
      if (GetModalSheet() != nullptr) {
        // A refused post leaves `posted` false and the loop tries again.
        posted = PostKeyPress(VK_ESCAPE) != FALSE;
      } else {
        Sleep(1);
      }
    }
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  // Joined before the locals the thread uses go away; destroying a thread that is still joinable
  // would terminate the program.
  input.join();
  EXPECT_TRUE(posted);
  EXPECT_EQ(GetModalSheet(), nullptr);
  EXPECT_FALSE(PostKeyPress(VK_ESCAPE));  // no sheet
}

}  // namespace
}  // namespace norvane::platform::testing
