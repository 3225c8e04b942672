#include "run_main_wnd.h"

#include "main_wnd.h"
#include "modal_dialogs.h"

// The main window with the dialogs the client has. Windows it does not have
// yet (buy, upload, message centre, personal centre, purchase history,
// authorization, device initialisation, group picker) and the viewer
// hand-over and preview workers are left empty: their commands do nothing.
int RunMainWnd() {
  MainWndCalls calls;
  calls.showPrompt = ShowPrompt;
  calls.showMessageWnd = ShowMessageWnd;
  calls.showInputWnd = ShowInputWnd;
  return RunMainWndWith(calls);
}
