// Posts from worker threads racing the end of the UI loop's application: each
// post either reaches a live dispatcher or is refused, and a send waiting on
// the UI thread is released. A program of its own, as it ends the
// application that other tests share. Meant to be run under ThreadSanitizer
// and AddressSanitizer too (scripts/sanitize.sh).
#include <QCoreApplication>
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "offscreen_app.h"
#include "uicore/dispatch.h"

namespace {

TEST(DispatchShutdown, PostsRacingTheApplicationsEndAreRunOrRefused) {
  for (int round = 0; round < 3; ++round) {
    uitest::StartOffscreenApp();
    uicore::EnsureApplication();
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    std::atomic<int> ran{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
      posters.emplace_back([&] {
        while (!stop) {
          if (!uicore::PostTask([&ran] { ++ran; })) ++refused;
          // A send to no window returns at once; it must never hang on a dying loop.
          uicore::SendMessageTo(HWND(12345), 1024, 0, 0);
        }
      });
    uicore::ProcessEvents(20);
    delete QCoreApplication::instance();
    // Every post from here on finds no loop.
    while (refused.load() < 100) std::this_thread::yield();
    stop = true;
    for (auto& t : posters) t.join();
    EXPECT_FALSE(uicore::PostTask([] {}));
    EXPECT_GT(ran.load() + refused.load(), 0);
  }
}

}  // namespace
