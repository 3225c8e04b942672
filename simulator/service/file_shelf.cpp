/*
 * Keeps named pictures in memory up to a count bound and forgets the earliest-added name first;
 * replacing a name's bytes keeps its original place in that order.
 */
#include "file_shelf.h"

namespace cloudsim {

void FileShelf::Put(const std::string& name, SharedBytes bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (files_.insert_or_assign(name, std::move(bytes)).second) order_.push_back(name);
  while (order_.size() > capacity_) {
    files_.erase(order_.front());
    order_.pop_front();
  }
}

SharedBytes FileShelf::Get(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = files_.find(name);
  return it == files_.end() ? nullptr : it->second;
}

}  // namespace cloudsim
