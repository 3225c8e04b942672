// Menus: the items of the window kit's own pop-up menus. Menus live on the
// UI thread, so a call from another thread asks the UI thread and waits.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "duilib/menu.h"
#include "uicore/dispatch.h"
#include "uk_windows.h"
#include "window_core.h"

namespace {

constexpr auto kUiAnswerTimeout = std::chrono::seconds(5);

// Runs the body on the UI thread; false when there is none or it does not
// answer in time.
bool OnUiThread(const std::function<void()>& body) {
  if (uicore::IsUiThread()) {
    body();
    return true;
  }
  struct State {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
  };
  auto state = std::make_shared<State>();
  if (!uicore::PostTask([state, body] {
        body();
        std::lock_guard<std::mutex> hold(state->lock);
        state->finished = true;
        state->done.notify_all();
      }))
    return false;
  std::unique_lock<std::mutex> hold(state->lock);
  return state->done.wait_for(hold, kUiAnswerTimeout, [&] { return state->finished; });
}

int CollectMenuItems(HMENU menu, std::vector<tagMenuInfo>& out) {
  if (!menu) return 0;
  auto items = std::make_shared<std::vector<DuiLib::MenuItemRect>>();
  auto found = std::make_shared<bool>(false);
  if (!OnUiThread([menu, items, found] { *found = DuiLib::MenuItemsOf(menu, *items); }) || !*found) return 0;
  for (const auto& item : *items) out.push_back({item.text, item.rect});
  return 1;
}

}  // namespace

int UK_GetMenuInfo(HMENU menu, std::vector<tagMenuInfo>& out) { return CollectMenuItems(menu, out); }

int UK_GetMenuInfo(HWND menuWindow, std::vector<tagMenuInfo>& out) {
  out.clear();
  if (!menuWindow) return 0;
  auto menu = std::make_shared<HMENU>(nullptr);
  const uintptr_t native = reinterpret_cast<uintptr_t>(menuWindow);
  if (!OnUiThread([menu, native] { *menu = DuiLib::MenuOfNativeWindow(native); }) || !*menu) return 0;
  return CollectMenuItems(*menu, out);
}
