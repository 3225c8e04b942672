// One installer or uninstaller at a time for each scope: the machine's (run
// as root) or one user's. The lock is a flock on a file of that scope, held
// until the process ends, so a program that dies leaves no lock behind.
#pragma once

namespace ycsetup {

enum class SetupLock {
  kHeld,         // this process holds it (now or already)
  kBusy,         // another installer or uninstaller of the scope holds it
  kUnavailable,  // its file cannot be made or opened
};

SetupLock TakeSetupLock();

// Lets the lock go once this process's work is done (an install finished).
void ReleaseSetupLock();

// Says a lock that could not be taken in words for the user.
const char16_t* SetupLockText(SetupLock lock);

// Removes a user's lock file while this process holds it, once nothing of
// the suite is left for the user to install over.
void RemoveUserSetupLock();

}  // namespace ycsetup
