// The two process-wide locks of the workers. They are never destroyed, so a
// worker still running at exit touches nothing freed.
#pragma once

#include <mutex>

class CLockBase {
 public:
  virtual ~CLockBase() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// A lock its owner may take again (as a critical section).
class CLockCS : public CLockBase {
 public:
  void Lock() override { mutex_.lock(); }
  void Unlock() override { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

// Like CLockCS, plus a take that never waits.
class CLockMutex : public CLockBase {
 public:
  void Lock() override { mutex_.lock(); }
  void Unlock() override { mutex_.unlock(); }
  bool TryLock() { return mutex_.try_lock(); }

 private:
  std::recursive_mutex mutex_;
};

// Held by an upload job for its whole run: jobs run one at a time.
CLockCS& UploadLock();
// Held by a preview refresh while it requests screenshots; a refresh that
// finds it taken is skipped.
CLockMutex& PreviewLock();
