// Starting a worker on a detached thread without letting a failed start
// (no more threads) escape as an exception.
#pragma once

#include <system_error>
#include <thread>
#include <utility>

#include "base/failure_log.h"

template <class Fn>
bool RunDetached(Fn&& fn) {
  try {
    std::thread(std::forward<Fn>(fn)).detach();
    return true;
  } catch (const std::system_error&) {
    yc::LogFailure("nimbrel: no thread for a worker");
    return false;
  }
}
