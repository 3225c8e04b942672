/*
 * Runs a test body on the calling thread once it is registered as the UI thread with the skin
 * loaded, and ends that thread's loop when the body returns; Pump lets queued UI events run
 * meanwhile.
 */
#include "ui_loop.h"

#include <gtest/gtest.h>

#include "main_thread.h"
#include "nbase/framework_thread.h"
#include "ui/global_manager.h"
#include "uicore/dispatch.h"

namespace skylettest {
namespace {

class TestThread : public nbase::FrameworkThread {
 public:
  explicit TestThread(const std::function<void()>& body) : FrameworkThread("MainThread"), body_(body) {}

 protected:
  void Init() override {
    ASSERT_TRUE(nbase::ThreadManager::RegisterThread(nbase::kThreadUI));
    // Static, so the skin loads once per process; later RunOnUiThread calls reuse the same result.
    static const bool started = [] {
      ui::GlobalManager::OpenResZip(130, L"THEME", "");
      return ui::GlobalManager::Startup(L"resources\\", skylet::CreateVideoControl, false, L"themes\\default",
                                        L"lang\\zh_CN");
    }();
    ASSERT_TRUE(started) << "the skin did not load";
    // Posted rather than called, so the body runs inside the loop; the quit after it is what lets
    // RunOnUiThread return.
    nbase::ThreadManager::PostTask(nbase::kThreadUI, [this] {
      body_();
      nbase::ThreadManager::PostQuit(nbase::kThreadUI);
    });
  }
  void Cleanup() override { nbase::ThreadManager::UnregisterThread(); }

 private:
  std::function<void()> body_;
};

}  // namespace

void RunOnUiThread(const std::function<void()>& body) {
  TestThread thread(body);
  thread.RunOnCurrentThreadWithLoop();
}

void Pump(int ms) { uicore::ProcessEvents(ms); }

}  // namespace skylettest
