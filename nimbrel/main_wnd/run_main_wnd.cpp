/*
 * Fills a MainWndCalls with the dialog functions, the viewer launcher and its status queries, and
 * the preview refresh starter, then runs the main window through RunMainWndWith and returns its
 * modal result.
 */
#include "run_main_wnd.h"

#include "authorization_wnd.h"
#include "buy_wnd.h"
#include "device_initialize_wnd.h"
#include "main_wnd.h"
#include "message_center_wnd.h"
#include "modal_dialogs.h"
#include "personal_center_wnd.h"
#include "purchase_history_wnd.h"
#include "select_phone_group_wnd.h"
#include "upload_file_wnd.h"
#include "workers/preview_refresh.h"
#include "workers/viewer_launch.h"

// The main window with the windows it opens, the viewer hand-over and the
// preview refresh.
int RunMainWnd() {
  // A member left unset stays empty; the window checks hooks such as viewerStarting,
  // keepSpareViewer and startPreviewRefresh before calling them.
  MainWndCalls calls;
  calls.showPrompt = ShowPrompt;
  calls.showMessageWnd = ShowMessageWnd;
  calls.showInputWnd = ShowInputWnd;
  calls.launchViewer = LaunchViewer;
  calls.viewerStarting = ViewerStarting;
  calls.viewerOperatingInStep = ViewerOperatingInStep;
  calls.keepSpareViewer = KeepSpareViewer;
  calls.startPreviewRefresh = StartPreviewRefresh;
  calls.showBuyWnd = ShowBuyWnd;
  calls.showPurchaseHistoryWnd = ShowPurchaseHistoryWnd;
  calls.showAuthorizationWnd = ShowAuthorizationWnd;
  calls.showDeviceInitializeWnd = ShowDeviceInitializeWnd;
  calls.showUploadFileWnd = ShowUploadFileWnd;
  calls.showMessageCenterWnd = ShowMessageCenterWnd;
  calls.showPersonalCenterWnd = ShowPersonalCenterWnd;
  calls.showSelectPhoneGroupWnd = ShowSelectPhoneGroupWnd;
  return RunMainWndWith(calls);
}
