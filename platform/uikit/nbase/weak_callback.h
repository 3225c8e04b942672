// Callbacks bound to an object's lifetime: a callback made with
// ToWeakCallback does nothing once its object is destroyed. The check and the
// call are not one atomic step, so a weak callback protects against objects
// destroyed on the thread that runs it (the UI thread's posted tasks and
// click handlers), not against destruction on another thread.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace nbase {

template <typename Callback>
class WeakCallback {
 public:
  WeakCallback(std::weak_ptr<const void> flag, Callback callback)
      : flag_(std::move(flag)), callback_(std::move(callback)) {}

  // Calls the callback while its object lives; otherwise returns a
  // default-constructed result.
  template <typename... Args>
  auto operator()(Args&&... args) const {
    using Result = std::invoke_result_t<const Callback&, Args...>;
    if (flag_.expired()) {
      if constexpr (std::is_void_v<Result>) {
        return;
      } else {
        return Result{};
      }
    }
    return std::invoke(callback_, std::forward<Args>(args)...);
  }

  bool Expired() const { return flag_.expired(); }

 private:
  std::weak_ptr<const void> flag_;
  Callback callback_;
};

class SupportWeakCallback {
 public:
  // The flag is made here, not on first use, so that threads asking for
  // weak callbacks at the same time never race to create it.
  SupportWeakCallback() : flag_(std::make_shared<char>(0)) {}
  // A copy is a new object with a lifetime of its own.
  SupportWeakCallback(const SupportWeakCallback&) : SupportWeakCallback() {}
  SupportWeakCallback& operator=(const SupportWeakCallback&) { return *this; }
  virtual ~SupportWeakCallback() = default;

  template <typename Callback>
  WeakCallback<std::decay_t<Callback>> ToWeakCallback(Callback&& callback) const {
    return WeakCallback<std::decay_t<Callback>>(flag_, std::forward<Callback>(callback));
  }

  std::weak_ptr<const void> GetWeakFlag() const { return flag_; }

 private:
  std::shared_ptr<const char> flag_;
};

}  // namespace nbase
