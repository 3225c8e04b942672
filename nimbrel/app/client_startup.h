// The client's run from start to end: prepare the process, offer a newer
// version, alternate the login and main windows, release what was prepared.
// The platform calls are behind StartupSteps so that their order can be
// followed; RealStartupSteps (startup_steps.h) makes them for real.
#pragma once

#include "base/cstring.h"

class StartupSteps {
 public:
  virtual ~StartupSteps() = default;
  // One client per user: true when this run took the user's named lock.
  virtual bool TakeSingleInstanceLock() = 0;
  // Another run holds it: its window comes forward where this run's display
  // shows it; false when it is not there (another display or session).
  virtual bool BringRunningClientForward() = 0;
  // Tells the user that the client is already running (and whether its
  // window came forward); this run then ends.
  virtual void SayAlreadyRunning(bool broughtForward) = 0;
  // Removes the cache folder with everything in it.
  virtual void DeleteCacheFolder() = 0;
  // Hands the skin to the window kit; false when it cannot be loaded.
  virtual bool InitSkin() = 0;
  // The plain message box "程序初始化资源失败！".
  virtual void ReportInitFailure() = 0;
  // Reports each settings file that exists but cannot be read, rather than
  // running on defaults unseen; false when the run cannot go on without it.
  virtual bool CheckSettingsFiles() { return true; }
  virtual void InitStorage() = 0;
  // The fixed header lines of every service request.
  virtual void InitRequestHeaders() = 0;
  // The newest client version the service offers; empty when unknown.
  virtual CString LatestVersion() = 0;
  // The version of the installed client (uninstall entry); empty when none.
  virtual CString InstalledVersion() = 0;
  // The question "发现新版本，是否前往官网下载？"; true when accepted.
  virtual bool AskToDownload() = 0;
  virtual void OpenWebSite() = 0;
  // True when a login succeeded.
  virtual bool RunLoginWindow() = 0;
  // True when the user logged out (or the session ended), for a fresh login.
  virtual bool RunMainWindow() = 0;
  // The viewers opened from the main window end with its session.
  virtual void CloseViewers() = 0;
  virtual void ReleaseStorage() = 0;
  virtual void ReleaseSkin() = 0;
};

// True when both versions are known and differ (exact comparison).
bool ShouldOfferUpdate(const CString& latest, const CString& installed);

// The whole run, in order.
void RunClient(StartupSteps& steps);
