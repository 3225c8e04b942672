// The other windows and workers the main window starts. The program fills
// them with the real functions; tests script them, and a call a test leaves
// empty makes its button or command do nothing.
#pragma once

#include <functional>
#include <vector>

#include "base/cstring.h"
#include "base/wintypes.h"
#include "service/service_records.h"
#include "workers/preview_refresh.h"

struct MainWndCalls {
  // Message boxes: kPromptOk one button, kPromptYesNo a question; IDOK accepts.
  std::function<int(HWND parent, int mode, CString text)> showPrompt;
  std::function<int(HWND parent, int mode, CString caption, CString text)> showMessageWnd;
  // `value` is preset and receives the typed text when accepted (IDOK).
  std::function<int(HWND parent, CString& value, CString caption, CString prompt)> showInputWnd;
  // Opens the viewer for element 0, the others in step: 1 when started,
  // kViewerSetTooLarge (workers/viewer_launch.h) for more phones in step
  // than the viewer takes.
  std::function<int(std::vector<PhoneConnectInfo> phones)> launchViewer;
  // True while the viewer started for the phone has not shown its window yet.
  std::function<bool(CString padCode)> viewerStarting;
  // The phone whose viewer operates `padCode` in step; empty when none does.
  std::function<CString(CString padCode)> viewerOperatingInStep;
  // Starts a viewer ahead of time for the next launch unless one waits already.
  std::function<void()> keepSpareViewer;
  // Starts one detached preview refresh of the page reporting with `message`
  // (workers/preview_refresh.h).
  std::function<void(HWND window, UINT message, PreviewPage page)> startPreviewRefresh;
  // Windows of the account and the phones, run modally over `parent`.
  std::function<void(HWND parent, std::vector<tagPhoneInfo> phones)> showBuyWnd;
  std::function<void(HWND parent)> showUploadFileWnd;
  std::function<void(HWND parent)> showMessageCenterWnd;
  std::function<void(HWND parent)> showPersonalCenterWnd;
  std::function<void(HWND parent)> showPurchaseHistoryWnd;
  std::function<void(HWND parent, tagPhoneInfo phone)> showAuthorizationWnd;
  std::function<void(HWND parent, std::vector<tagPhoneInfo> phones)> showDeviceInitializeWnd;
  // IDOK when a group was chosen into `group`.
  std::function<int(HWND parent, PhoneGroupInfo& group)> showSelectPhoneGroupWnd;
};
