// Windows: modal results, nested loops with a worker's synchronous send,
// sends to destroyed windows, deferred deletion, timers and handles.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QScreen>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "offscreen_app.h"
#include "uicore/container.h"
#include "uicore/dispatch.h"
#include "uicore/testhook.h"
#include "uicore/window.h"

using namespace uicore;

namespace {

// HandleMessage passes a message to onMessage only at or above kWmUser, so the worker test's
// expected 42 holds only while this number is in that range.
constexpr UINT kTaskResult = 2024;

// Reports its destruction through an optional flag, hands user-range messages to onMessage, and
// counts final messages, deleting itself at that point when asked to.
class TestWindow : public Window {
 public:
  // With the defaults, `new TestWindow` is a 200x100 top-level window that neither reports nor
  // deletes itself, so the test must delete it.
  explicit TestWindow(bool* deleted = nullptr, bool selfDelete = false) : deleted_(deleted), selfDelete_(selfDelete) {
    CreateHost(nullptr, "test");
    SetClassName("TestWnd");
    SetInitialSize(QSize(200, 100));
  }
  // The "ChildWnd" class name is what the nested-modal test looks up to prove the inner window
  // exists while a send is handled.
  TestWindow(HWND parent, bool* deleted, bool selfDelete) : deleted_(deleted), selfDelete_(selfDelete) {
    CreateHost(parent, "child");
    SetClassName("ChildWnd");
    SetInitialSize(QSize(100, 50));
  }
  ~TestWindow() override {
    // The flag must outlive the window; tests read it after ShowModal to learn that the object is
    // gone.
    if (deleted_) *deleted_ = true;
  }
  std::function<LRESULT(UINT, WPARAM, LPARAM)> onMessage;
  int finals = 0;
  // One entry per kWmTimer, holding its id, recorded before onMessage sees anything.
  std::vector<UINT> timerTicks;

  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == kWmTimer) timerTicks.push_back(static_cast<UINT>(wp));
    // Lower messages such as close and system commands always reach DefaultHandle, so the kit's
    // own close and maximise handling runs.
    if (onMessage && msg >= kWmUser) return onMessage(msg, wp, lp);
    return DefaultHandle(msg, wp, lp);
  }

 protected:
  // The timer test expects exactly one call after Close; after `delete this` no member may be
  // touched.
  void OnFinalMessage() override {
    ++finals;
    if (selfDelete_) delete this;
  }

 private:
  bool* deleted_;
  bool selfDelete_;
};

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { uitest::StartOffscreenApp(); }
  // Clears WhenModal handlers a test left unused so they cannot fire in the next test, then drains
  // events so deferred deletions finish.
  void TearDown() override {
    testhook::ClearModalHandlers();
    ProcessEvents();
  }
};

TEST_F(WindowTest, ShowModalReturnsTheCloseValueAfterTheObjectIsGone) {
  struct Case {
    std::function<void(Window&)> act;
    int expected;
  } cases[] = {
      {[](Window& w) { w.Close(kIdOk); }, kIdOk},
      {[](Window& w) { w.Close(7); }, 7},
      {[](Window& w) { w.Send(kWmClose, 0, 0); }, kIdCancel},  // the window manager's close
      {[](Window& w) { w.Send(kWmSysCommand, kScClose, 0); }, kIdCancel},
  };
  for (const Case& c : cases) {
    bool deleted = false;
    // Self-deleting, so ShowModal's value must come back even though the object is destroyed by
    // its final message; for example, Send(kWmClose) yields kIdCancel.
    auto* w = new TestWindow(&deleted, true);
    testhook::WhenModal(c.act);
    EXPECT_EQ(w->ShowModal(), c.expected);
    EXPECT_TRUE(deleted);
  }
}

TEST_F(WindowTest, WorkerSendIsHandledWhileANestedModalIsOpen) {
  bool outerDeleted = false;
  auto* outer = new TestWindow(&outerDeleted, true);
  std::atomic<LRESULT> sendResult{-1};
  std::atomic<bool> handledInside{false};
  std::thread worker;
  outer->onMessage = [&](UINT msg, WPARAM wp, LPARAM) -> LRESULT {
    if (msg != kTaskResult) return 0;
    // The text behind wParam is valid during the call only.
    EXPECT_EQ(*reinterpret_cast<const std::string*>(wp), "cache/QRCode.png");
    // True only if the send was served inside the inner modal loop, while the child still existed.
    handledInside = testhook::FindWindow("ChildWnd") != nullptr;
    return 42;
  };
  const HWND outerHandle = outer->GetHWND();
  testhook::WhenModal([&](Window& w) {
    worker = std::thread([&, outerHandle] {
      // `path` lives on the worker's stack; the handler may read it through wParam only because
      // SendMessageTo blocks until the handler returns.
      std::string path = "cache/QRCode.png";
      sendResult = SendMessageTo(outerHandle, kTaskResult, reinterpret_cast<WPARAM>(&path), 0);
    });
    auto* inner = new TestWindow(w.GetHWND(), nullptr, true);
    testhook::WhenModal([&](Window& in) {
      // The inner loop stays open until the send has returned, so the send cannot be served after
      // the inner loop ends.
      EXPECT_TRUE(testhook::WaitUntil([&] { return sendResult.load() != -1; }));
      in.Close(kIdCancel);
    });
    EXPECT_EQ(inner->ShowModal(), kIdCancel);
    w.Close(kIdOk);
  });
  EXPECT_EQ(outer->ShowModal(), kIdOk);
  // The worker captures locals by reference, so it is joined before they go out of scope.
  worker.join();
  EXPECT_EQ(sendResult.load(), 42);
  EXPECT_TRUE(handledInside.load());
  EXPECT_TRUE(outerDeleted);
}

// The window manager keeps an owned window above its owner only when it is a
// dialog transient for it; a window without an owner stays an ordinary one.
TEST_F(WindowTest, AnOwnedWindowIsADialogTransientForItsOwner) {
  auto* owner = new TestWindow(nullptr, true);
  auto* dialog = new TestWindow(owner->GetHWND(), nullptr, true);
  EXPECT_EQ(owner->Host()->windowType(), Qt::Window);
  EXPECT_EQ(owner->Host()->windowHandle()->transientParent(), nullptr);
  EXPECT_EQ(dialog->Host()->windowType(), Qt::Dialog);
  EXPECT_EQ(dialog->Host()->windowHandle()->transientParent(), owner->Host()->windowHandle());
  dialog->Close(kIdOk);
  owner->Close(kIdOk);
  ProcessEvents();
}

TEST_F(WindowTest, SendToADestroyedWindowReturnsZeroAtOnce) {
  auto* w = new TestWindow(nullptr, true);
  w->onMessage = [](UINT, WPARAM, LPARAM) -> LRESULT { return 5; };
  const HWND h = w->GetHWND();
  // Destroyed before the queued send is handled.
  w->Close(kIdOk);
  std::atomic<LRESULT> queued{-1};
  std::thread late([&] { queued = SendMessageTo(h, kTaskResult, 0, 0); });
  EXPECT_TRUE(testhook::WaitUntil([&] { return queued.load() != -1; }));
  late.join();
  EXPECT_EQ(queued.load(), 0);
  EXPECT_FALSE(IsWindowHandle(h));
  // Already destroyed: no wait at all.
  std::atomic<LRESULT> after{-1};
  std::thread t([&] { after = SendMessageTo(h, kTaskResult, 0, 0); });
  t.join();
  EXPECT_EQ(after.load(), 0);
  EXPECT_FALSE(PostMessageTo(h, kTaskResult, 0, 0));
}

TEST_F(WindowTest, DestructionWaitsForTheRunningHandler) {
  bool deleted = false;
  auto* w = new TestWindow(&deleted, true);
  // Starts true so that the expectation fails if the handler never reaches its end.
  bool deletedInsideHandler = true;
  w->onMessage = [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg != kWmUser + 1) return 0;
    // A nested modal runs inside this handler; meanwhile the window is
    // closed from outside. The object must survive until we return.
    auto* box = new TestWindow(w->GetHWND(), nullptr, true);
    testhook::WhenModal([&](Window& in) {
      // Closes the window whose handler is still on the stack; the never-true wait only spins the
      // loop for 60 ms so that the close is processed.
      w->Send(kWmClose, 0, 0);
      testhook::WaitUntil([] { return false; }, 60);
      in.Close(kIdOk);
    });
    box->ShowModal();
    deletedInsideHandler = deleted;
    // Touching the object here is valid only because its destruction waits for this handler to
    // return.
    w->SetTitle("still usable");
    return 0;
  };
  testhook::WhenModal([](Window& self) { self.Send(kWmUser + 1, 0, 0); });
  // The kWmClose sent from inside the handler is what ends this modal loop.
  EXPECT_EQ(w->ShowModal(), kIdCancel);
  EXPECT_FALSE(deletedInsideHandler);
  EXPECT_TRUE(deleted);
}

TEST_F(WindowTest, TimersAreCoalescedAndEndWithTheWindow) {
  auto* w = new TestWindow(nullptr, false);
  w->Show();
  ASSERT_TRUE(w->SetTimer(1000, 10));
  // About twelve 10 ms periods pass unserved, yet processing them yields a single tick.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));  // a busy UI thread
  ProcessEvents();
  EXPECT_EQ(w->timerTicks.size(), 1u);
  EXPECT_TRUE(testhook::WaitUntil([&] { return w->timerTicks.size() >= 3; }));
  EXPECT_TRUE(w->KillTimer(1000));
  // The timer is already gone, so the second kill reports failure.
  EXPECT_FALSE(w->KillTimer(1000));
  size_t ticks = w->timerTicks.size();
  // Set just before Close; 60 ms of processing then brings no tick from it.
  w->SetTimer(1001, 5);
  w->Close(kIdOk);
  ProcessEvents(60);
  EXPECT_EQ(w->timerTicks.size(), ticks);
  EXPECT_FALSE(w->HasTimer(1001));
  EXPECT_EQ(w->finals, 1);
  // A closed window takes no new timers.
  EXPECT_FALSE(w->SetTimer(1, 10));
  delete w;
}

TEST_F(WindowTest, HandlesAreNeverReused) {
  std::vector<HWND> seen;
  for (int i = 0; i < 3; ++i) {
    auto* w = new TestWindow(nullptr, true);
    seen.push_back(w->GetHWND());
    w->Close(kIdOk);
    ProcessEvents();
  }
  // The handles are compared only neighbour to neighbour; each one is invalid once its window is
  // closed.
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  for (HWND h : seen) EXPECT_FALSE(IsWindowHandle(h));
}

TEST_F(WindowTest, PostedTasksRunInOrderFromAnyThread) {
  std::vector<int> order;
  std::thread t([&] {
    for (int i = 0; i < 50; ++i) PostTask([&order, i] { order.push_back(i); });
  });
  // Joined first, so all 50 tasks are queued before the wait lets the UI thread run them.
  t.join();
  EXPECT_TRUE(testhook::WaitUntil([&] { return order.size() == 50; }));
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

TEST_F(WindowTest, RemovedChildrenAreNotFoundBeforeTheyAreDeleted) {
  auto* root = new Container(LayoutKind::Vertical);
  auto* old = new Element;
  old->SetName("Lbl_Sample");
  root->Add(old);
  EXPECT_EQ(FindElement(root, "Lbl_Sample"), old);
  root->RemoveAll();
  auto* fresh = new Element;
  fresh->SetName("Lbl_Sample");
  root->Add(fresh);
  // The lookup must give the new element even if the removed one still awaits deletion.
  EXPECT_EQ(FindElement(root, "Lbl_Sample"), fresh);
  delete root;
}

// Maximised, a window fills the work area (off X, Qt's platform sizes it as a
// window manager would) and, restored, takes the frame it had back.
TEST(WindowSizing, MaximizeFillsTheWorkAreaAndRestoreGivesTheFrameBack) {
  uitest::StartOffscreenApp();
  auto* w = new TestWindow;
  w->MoveTo(40, 30);
  w->Show();
  ProcessEvents(20);
  // Read after Show and event processing, so it is the placed frame that restore must give back.
  const QRect normal = w->WindowRect();
  w->Send(kWmSysCommand, kScMaximize, 0);
  ProcessEvents(20);
  EXPECT_TRUE(w->IsMaximized());
  EXPECT_EQ(w->WindowRect(), w->Host()->screen()->availableGeometry());
  w->Send(kWmSysCommand, kScRestore, 0);
  ProcessEvents(20);
  EXPECT_FALSE(w->IsMaximized());
  EXPECT_EQ(w->WindowRect(), normal);
  w->Close(kIdOk);
  ProcessEvents(20);
  delete w;
}

}  // namespace

namespace {

// A white window over white content still shows where it ends.
TEST(WindowEdge, AOnePixelEdgeOverTheOutermostPixelsOnly) {
  uitest::StartOffscreenApp();
  auto* w = new TestWindow;
  auto* root = new Element;
  root->SetColor(ColorSlot::Bk, Qt::white);
  w->SetRoot(root);
  w->Show();
  ProcessEvents(20);
  const QImage shot = testhook::Grab(w);
  // 200x100 comes from SetInitialSize, and the root fills all of it.
  ASSERT_EQ(shot.size(), QSize(200, 100));
  EXPECT_EQ(root->geometry(), QRect(0, 0, 200, 100));
  // The top-left corner, the middle of the right edge and the middle of the bottom edge are
  // outermost pixels and must differ from the white content.
  for (const QPoint& edge : {QPoint(0, 0), QPoint(199, 50), QPoint(100, 99)})
    EXPECT_NE(shot.pixelColor(edge), QColor(Qt::white)) << edge.x() << "," << edge.y();
  // One pixel in from the corner is still white, so the edge is one pixel wide.
  EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::white));
  w->Close(kIdOk);
  ProcessEvents(20);
  delete w;
}

}  // namespace
