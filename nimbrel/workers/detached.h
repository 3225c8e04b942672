// Starting a worker on a detached thread without letting a failed start
// (no more threads) escape as an exception.
#pragma once

#include <system_error>
#include <thread>
#include <utility>

template <class Fn>
bool RunDetached(Fn&& fn) {
  try {
    std::thread(std::forward<Fn>(fn)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}
