/*
 * Finds the uninstaller window's controls once. The uninstall button starts the work on a detached
 * thread, and that thread's progress and done messages come back here to update the pages. Before
 * starting, the button takes the setup lock and, when files will be removed, asks before ending
 * programs that run from the install folder. started_ stops a second press from launching a second
 * worker. The finish button removes the uninstaller itself and ends the process at once.
 */
#include "main_wnd.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "msg_wnd.h"
#include "processes.h"
#include "setup_lock.h"
#include "uninstall_worker.h"

// A control the skin lacks stays null, which is why every pointer is checked before use; the
// content button and the local-data checkbox are always hidden.
void CMainWnd::InitWindow() {
  InitTitleBar(u"卸载曜川云手机");
  HLTop = Find<DuiLib::CVerticalLayoutUI>(u"HLTop");
  TabPanel = Find<DuiLib::CTabLayoutUI>(u"TabPanel");
  ChkDelLocalData = Find<DuiLib::COptionUI>(u"ChkDelLocalData");
  BtnUninstall = Find<DuiLib::CButtonUI>(u"BtnUninstall");
  BtnContent = Find<DuiLib::CButtonUI>(u"BtnContent");
  LblProg = Find<DuiLib::CLabelUI>(u"LblProg");
  ProgUninstall = Find<DuiLib::CProgressUI>(u"ProgUninstall");
  BtnUninstallFinishOK = Find<DuiLib::CButtonUI>(u"BtnUninstallFinishOK");
  if (BtnContent) BtnContent->SetVisible(false);
  if (ChkDelLocalData) ChkDelLocalData->SetVisible(false);
}

void CMainWnd::OnClick(DuiLib::TNotifyUI& msg) {
  DuiLib::CControlUI* sender = msg.pSender;
  if (sender == nullptr || OnTitleBarClick(sender)) return;
  if (sender == BtnUninstall) {
    if (started_) return;
    // Nothing is changed unless the lock is held; any other lock state is shown to the user and
    // the click is ignored.
    if (const ycsetup::SetupLock lock = ycsetup::TakeSetupLock(); lock != ycsetup::SetupLock::kHeld) {
      ShowMessageBox(GetHWND(), ycsetup::SetupLockText(lock));
      return;
    }
    // A client running from the folder would hold its files and write new
    // ones while they go; the user is told which, and whose, before they end.
    if (WillRemoveFiles()) {
      const std::vector<ycsetup::RunningProgram> running = ycsetup::ProgramsRunningFrom(ProgramFolder());
      if (!running.empty()) {
        if (AskMessageBox(GetHWND(), RunningProgramsQuestion(running)) != DuiLib::IDOK) return;
        std::vector<pid_t> pids;
        for (const ycsetup::RunningProgram& program : running) pids.push_back(program.pid);
        ycsetup::EndProcesses(pids);
      }
    }
    // Set only after the lock and the running-program question pass, so cancelling the question
    // leaves the button usable.
    started_ = true;
    if (TabPanel) TabPanel->SelectItem(1);
    if (HLTop) HLTop->SetBkImage(u"Image/MainWndUninstallPage.png");
    std::thread(UninstallThreadProc).detach();
  } else if (sender == BtnUninstallFinishOK) {
    RemoveSelf();
    // quick_exit runs no static destructors and does not flush stdio, so buffered output is
    // flushed by hand first.
    std::fflush(nullptr);
    std::quick_exit(0);
  }
}

LRESULT CMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  if (uMsg == WM_UNINSTALL_PROGRESS) {
    bHandled = TRUE;
    const int percent = static_cast<int>(wParam);
    // The worker already clamps to 0..100, so a value outside that range is ignored rather than
    // shown.
    if (percent >= 0 && percent <= 100) {
      if (LblProg) LblProg->SetText(CString::Formatted(u"%d%%", percent));
      if (ProgUninstall) ProgUninstall->SetValue(percent);
    }
  } else if (uMsg == WM_UNINSTALL_DONE) {
    bHandled = TRUE;
    // Page 2 is the finish page, shown whatever the verdict; only the background and the message
    // differ.
    if (TabPanel) TabPanel->SelectItem(2);
    // "卸载完成" only when nothing of the install remains.
    const UninstallOutcome& outcome = LastOutcome();
    if (HLTop)
      HLTop->SetBkImage(outcome.complete() ? u"Image/MainWndFinishPage.png" : u"Image/MainWndUnfinishedPage.png");
    // OutcomeText is empty only after a complete removal with no kept folders outside, so then no
    // box appears.
    if (const CString text = OutcomeText(outcome); !text.IsEmpty()) ShowMessageBox(GetHWND(), text);
  }
  return 0;
}
