#include "run_main_wnd.h"

#include "main_wnd.h"
#include "modal_dialogs.h"
#include "workers/preview_refresh.h"
#include "workers/viewer_launch.h"

// The main window with the dialogs, the viewer hand-over and the preview
// refresh the client has. Windows it does not have yet (buy, upload, message
// centre, personal centre, purchase history, authorization, device
// initialisation, group picker) are left empty: their commands do nothing.
int RunMainWnd() {
  MainWndCalls calls;
  calls.showPrompt = ShowPrompt;
  calls.showMessageWnd = ShowMessageWnd;
  calls.showInputWnd = ShowInputWnd;
  calls.launchViewer = LaunchViewer;
  calls.viewerStarting = ViewerStarting;
  calls.startPreviewRefresh = [](HWND window, UINT message, std::vector<tagPhoneInfo> phones) {
    StartPreviewRefresh(window, message, std::move(phones));
  };
  return RunMainWndWith(calls);
}
