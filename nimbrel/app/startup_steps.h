// The start-up steps made for real: the skin library, object storage, the
// service's header lines and update check, the uninstall entry, the message
// windows, the launcher, and the login and main windows.
#pragma once

#include "client_startup.h"

class RealStartupSteps : public StartupSteps {
 public:
  bool TakeSingleInstanceLock() override;
  bool BringRunningClientForward() override;
  void SayAlreadyRunning(bool broughtForward) override;
  void DeleteCacheFolder() override;
  bool InitSkin() override;
  void ReportInitFailure() override;
  bool CheckSettingsFiles() override;
  void InitStorage() override;
  void InitRequestHeaders() override;
  CString LatestVersion() override;
  CString InstalledVersion() override;
  bool AskToDownload() override;
  void OpenWebSite() override;
  bool RunLoginWindow() override;
  bool RunMainWindow() override;
  void CloseViewers() override;
  void ReleaseStorage() override;
  void ReleaseSkin() override;
};
