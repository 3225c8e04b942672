// Windows of the kit: modal results, failed creation, Esc and the window
// manager's close, caption double clicks, timers and worker messages.
#include <QScreen>
#include <atomic>
#include <thread>

#include "kit_fixture.h"
#include "uicore/dispatch.h"

namespace kittest {

using uicore::testhook::Click;
using uicore::testhook::FindControl;

namespace {
// Registers `act` to run once the next modal loop is up, then blocks in ShowModal and returns its
// result as an int.
int RunModal(KitWindow* w, std::function<void(KitWindow&)> act) {
  uicore::testhook::WhenModal([w, act](uicore::Window&) { act(*w); });
  return static_cast<int>(w->ShowModal());
}
}  // namespace

TEST_F(KitTest, ModalResultsByButtonKeyAndWindowManager) {
  struct Case {
    const char* what;
    std::function<void(KitWindow&)> act;
    int expected;
  } cases[] = {
      {"ok", [](KitWindow& w) { Click(w.Find(u"Btn_OK")); }, 1},
      {"no", [](KitWindow& w) { Click(w.Find(u"Btn_NO")); }, 2},
      {"close button", [](KitWindow& w) { Click(w.Find(u"Btn_Close")); }, 2},
      {"escape", [](KitWindow& w) { uicore::testhook::PressKey(&w, VK_ESCAPE); }, 2},
      {"window manager", [](KitWindow& w) { w.Host()->close(); }, 2},
      {"system close", [](KitWindow& w) { w.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }, 2},
  };
  // Each case builds a new window, because ShowModal ends with the window deleted, as the
  // `deleted` flag checks.
  for (const Case& c : cases) {
    bool deleted = false;
    auto* w = new KitWindow(u"XML_MESSAGE_WND", &deleted);
    // ASSERT_TRUE stops the test here if creation fails, since ShowModal needs a live window.
    ASSERT_TRUE(w->Create(nullptr, u"MessageWnd", 0x80C00000, 0x80));
    w->CenterWindow();
    EXPECT_EQ(RunModal(w, c.act), c.expected) << c.what;
    EXPECT_TRUE(deleted) << c.what;
  }
}

// Missing.xml is not in the zip, so Create returns null and sets a build error. ShowModal still
// gives IDCANCEL (2), and the object is deleted.
TEST_F(KitTest, AFailedCreationGivesTwoAndDeletesTheObjectOnce) {
  bool deleted = false;
  auto* w = new KitWindow(u"XML_MISSING_WND", &deleted);
  EXPECT_EQ(w->Create(nullptr, u"Missing", 0x80C00000, 0x80), nullptr);
  EXPECT_FALSE(w->GetBuildError().IsEmpty());
  w->CenterWindow();
  EXPECT_EQ(w->ShowModal(), 2u);
  EXPECT_TRUE(deleted);
  uicore::ProcessEvents(20);  // the posted teardown finds nothing left
}

// A double click on the caption maximises and restores a window that can
// be sized; a fixed-size one (a message box) stays as it is.
TEST_F(KitTest, CaptionDoubleClickTogglesOnlyASizableWindow) {
  KitWindow* box = Open(u"XML_MESSAGE_WND");
  // The message box is tried both with a raw non-client double click and with a double click on
  // its caption label. It must stay unmaximized and alive after both.
  box->SendMessage(WM_NCLBUTTONDBLCLK, 0, 0);
  EXPECT_FALSE(box->IsMaximized());
  uicore::testhook::DoubleClick(box->Find(u"Lbl_Caption"));
  EXPECT_FALSE(box->IsMaximized());
  EXPECT_TRUE(box->IsAlive());
  box->Close(IDCANCEL);

  KitWindow* sizable = Open(u"XML_KIT_WND");
  const QRect normal = sizable->WindowRect();
  // Lbl_Tiny lies inside the 30-pixel caption band that KitWnd.xml declares, so the double click
  // counts as a caption double click.
  uicore::testhook::DoubleClick(sizable->Find(u"Lbl_Tiny"));
  uicore::ProcessEvents(20);
  EXPECT_TRUE(sizable->IsMaximized());
  // When maximized, the window fills its screen's available geometry. Restoring it must give back
  // exactly the rectangle saved before.
  EXPECT_EQ(sizable->WindowRect(), sizable->Host()->screen()->availableGeometry());
  sizable->SendMessage(WM_NCLBUTTONDBLCLK, 0, 0);
  uicore::ProcessEvents(20);
  EXPECT_FALSE(sizable->IsMaximized());
  EXPECT_EQ(sizable->WindowRect(), normal);
  sizable->Close(IDCANCEL);
}

TEST_F(KitTest, TimersAndWorkerMessagesArriveInHandleCustomMessage) {
  KitWindow* w = Open(u"XML_MESSAGE_WND");
  std::vector<UINT> timers;
  std::string received;
  w->onCustom = [&](UINT msg, WPARAM wp, LPARAM, BOOL& handled) -> LRESULT {
    handled = FALSE;
    if (msg == WM_TIMER) {
      timers.push_back(static_cast<UINT>(wp));
      // Timer 1000 is killed on its first tick. The next 50 of event processing leaves room for
      // any further ticks, and the check expects none.
      if (timers.size() == 1) KillTimer(*w, 1000);
      handled = TRUE;
    } else if (msg == 2024) {
      // wp points at a CDuiString on the worker's stack. It stays valid because the worker's
      // SendMessage returns only after this handler's 7.
      received = reinterpret_cast<const CDuiString*>(wp)->ToUtf8();
      handled = TRUE;
      return 7;
    }
    return 0;
  };
  EXPECT_TRUE(SetTimer(*w, 1000, 10));
  EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return !timers.empty(); }));
  uicore::ProcessEvents(50);
  EXPECT_EQ(timers, std::vector<UINT>{1000});  // killed at its first tick
  const HWND h = *w;
  // -1 marks "not yet returned", since the handler returns 7 for this message.
  std::atomic<LRESULT> result{-1};
  std::thread worker([&] {
    CDuiString path(u"cache/QRCode.png");
    result = SendMessage(h, 2024, reinterpret_cast<WPARAM>(&path), 0);
  });
  EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return result.load() != -1; }));
  worker.join();
  EXPECT_EQ(result.load(), 7);
  EXPECT_EQ(received, "cache/QRCode.png");
  w->Close(IDCANCEL);
  uicore::ProcessEvents(20);
  // Once the window is closed, the handle is invalid, and a SendMessage to it returns 0 with no
  // hook involved.
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(SendMessage(h, 2024, 0, 0), 0);
}

TEST_F(KitTest, WindowHasItsClassAndTitle) {
  KitWindow* w = Open(u"XML_MESSAGE_WND");
  EXPECT_EQ(w->ClassName(), "KitWnd");
  SetWindowText(*w, u"登录曜川云手机");
  EXPECT_EQ(GetWindowText(*w), CDuiString(u"登录曜川云手机"));
  // The window can be found by class and title, and FindWindow returns the KitWindow object
  // itself.
  EXPECT_EQ(uicore::testhook::FindWindow("KitWnd", QString::fromUtf8("登录曜川云手机")), w);
  w->Close(IDCANCEL);
}

}  // namespace kittest
