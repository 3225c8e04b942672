/*
 * Never-freed singletons for the two worker locks, each created on first use.
 */
#include "worker_locks.h"

CLockCS& UploadLock() {
  static CLockCS* lock = new CLockCS;
  return *lock;
}

CLockMutex& PreviewLock() {
  static CLockMutex* lock = new CLockMutex;
  return *lock;
}
