/*
 * Runs a QR-code login window: InitWindow asks the service for the code's address and a state
 * value, starts a download of the picture into the cache folder, and starts the poll timer. The
 * download's UM_TASK_RESULT carries the saved file's path, which ShowQrCode puts on the label.
 * Each timer tick asks the service about m_strState, and a confirmed login stops the timer and
 * closes the window.
 */
#include "wechat_login_wnd.h"

#include "service/account_api.h"
#include "client_folder.h"
#include "task_threads.h"

using namespace DuiLib;

DUI_BEGIN_MESSAGE_MAP(CWeChatLoginWnd, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

void CWeChatLoginWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  // The window is on the heap and owns itself, so no member may be touched once this has run.
  delete this;
}

void CWeChatLoginWnd::InitWindow() {
  DuiLib::SetWindowText(GetHWND(), u"微信扫码登录");
  m_pBtnClose = static_cast<CButtonUI*>(m_PaintManager.FindControl(u"Btn_Close"));
  m_pLblQRCode = static_cast<CLabelUI*>(m_PaintManager.FindControl(u"Lbl_QRCode"));

  CString qrUrl;
  ApiGetWxPcQr(qrUrl, m_strState);
  StartDownloadFileThread(GetHWND(), UM_TASK_RESULT, qrUrl, CacheFolder() + u"QRCode.png");
  DuiLib::SetTimer(GetHWND(), TIMER_WECHAT_POLL, 500);
}

void CWeChatLoginWnd::OnClick(TNotifyUI& msg) {
  if (msg.pSender == m_pBtnClose) Close(IDCANCEL);
}

// The file is read afresh: an earlier code of the same path may be cached.
void CWeChatLoginWnd::ShowQrCode(const CString& path) {
  m_PaintManager.RemoveImage(path);
  m_pLblQRCode->SetBkImage(path);
}

LRESULT CWeChatLoginWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  if (uMsg == WM_TIMER) {
    bHandled = TRUE;
    if (wParam == TIMER_WECHAT_POLL && ApiGetWxPcState(m_strState)) {
      DuiLib::KillTimer(GetHWND(), TIMER_WECHAT_POLL);
      Close(IDOK);
    }
  } else if (uMsg == UM_TASK_RESULT) {
    bHandled = TRUE;
    // wParam is taken as a non-null pointer to the saved picture's path; nothing checks it.
    ShowQrCode(*reinterpret_cast<const CString*>(wParam));
  }
  return 0;
}
