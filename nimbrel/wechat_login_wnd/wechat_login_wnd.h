// CWeChatLoginWnd: logs in by a QR code scanned with WeChat. Shows the code
// once a worker has downloaded it and asks the service every 500 ms whether
// the login is confirmed. Modal result IDOK = logged in, IDCANCEL = closed.
#pragma once

#include "duilib/UIlib.h"

class CWeChatLoginWnd : public DuiLib::WindowImplBase {
 public:
  static constexpr UINT TIMER_WECHAT_POLL = 2025;

  DUI_DECLARE_MESSAGE_MAP()

 protected:
  DuiLib::LPCTSTR GetWindowClassName() const override { return u"WeChatLoginWnd"; }
  DuiLib::CDuiString GetSkinFile() override { return u"XML_WECHAT_LOGIN_WND"; }
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

 private:
  void ShowQrCode(const CString& path);

  DuiLib::CButtonUI* m_pBtnClose = nullptr;
  DuiLib::CLabelUI* m_pLblQRCode = nullptr;
  CString m_strState;
};
