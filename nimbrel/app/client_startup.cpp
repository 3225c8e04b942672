#include "client_startup.h"

namespace {

// The login window and the main window in turn: a logout returns to a fresh
// login window; any other ending leaves the loop.
void RunSessionLoop(StartupSteps& steps) {
  while (steps.RunLoginWindow()) {
    const bool loggedOut = steps.RunMainWindow();
    steps.CloseViewers();
    if (!loggedOut) return;
  }
}

// The release and the cache removal that end every run.
void Finish(StartupSteps& steps) {
  steps.ReleaseSkin();
  steps.DeleteCacheFolder();
}

}  // namespace

bool ShouldOfferUpdate(const CString& latest, const CString& installed) {
  return !latest.IsEmpty() && !installed.IsEmpty() && latest != installed;
}

void RunClient(StartupSteps& steps) {
  // Before anything is touched: the running client's cache is its own.
  if (!steps.TakeSingleInstanceLock()) {
    steps.SayAlreadyRunning(steps.BringRunningClientForward());
    return;
  }
  steps.DeleteCacheFolder();
  if (!steps.InitSkin()) {
    steps.ReportInitFailure();
    Finish(steps);
    return;
  }
  if (!steps.CheckSettingsFiles()) {
    Finish(steps);
    return;
  }
  steps.InitStorage();
  steps.InitRequestHeaders();

  const CString latest = steps.LatestVersion();
  const CString installed = steps.InstalledVersion();
  const bool goToWebSite = ShouldOfferUpdate(latest, installed) && steps.AskToDownload();
  if (goToWebSite)
    steps.OpenWebSite();
  else
    RunSessionLoop(steps);

  steps.ReleaseStorage();
  Finish(steps);
}
