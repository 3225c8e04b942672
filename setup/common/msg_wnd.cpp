/*
 * Runs the setup programs' message box: ShowMessageBox and AskMessageBox create a CMsgWnd, set its
 * text, place it and show it modally, returning how it was closed. SetMsgText must come before
 * CenterOnScreen, since centring uses the height the text gave the box. asking_ decides whether
 * cancel, the close button and Esc answer IDCANCEL.
 */
#include "msg_wnd.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "message_text.h"

using DuiLib::CDuiString;

DUI_BEGIN_MESSAGE_MAP(CMsgWnd, DuiLib::WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

void CMsgWnd::InitWindow() {
  // Any lookup may give null when the skin lacks that control; LblText and BtnCancel are checked
  // before use.
  ChkNotPrompt = static_cast<DuiLib::COptionUI*>(m_PaintManager.FindControl(u"ChkNotPrompt"));
  LblText = dynamic_cast<CRoLabelUI*>(m_PaintManager.FindControl(u"LblText"));
  BtnOK = static_cast<DuiLib::CButtonUI*>(m_PaintManager.FindControl(u"BtnOK"));
  BtnCancel = static_cast<DuiLib::CButtonUI*>(m_PaintManager.FindControl(u"BtnCancel"));
  BtnClose = static_cast<DuiLib::CButtonUI*>(m_PaintManager.FindControl(u"BtnClose"));
  // Sets the wrap width before any text, so the line count in SetMsgText and the painted lines
  // agree.
  if (LblText) LblText->SetLineMaxCount(32);
}

void CMsgWnd::OnClick(DuiLib::TNotifyUI& msg) {
  // Clicks do nothing on a box created without an owner.
  if (msg.pSender == nullptr || parent_ == nullptr) return;
  if (msg.pSender == BtnOK) Close(DuiLib::IDOK);
  else if (msg.pSender == BtnClose) Close(asking_ ? DuiLib::IDCANCEL : DuiLib::IDOK);
  else if (msg.pSender == BtnCancel && asking_) Close(DuiLib::IDCANCEL);
}

LRESULT CMsgWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
  if (wParam == static_cast<WPARAM>(DuiLib::VK_RETURN)) {
    Close(DuiLib::IDOK);
    return 1;
  }
  if (asking_ && wParam == static_cast<WPARAM>(DuiLib::VK_ESCAPE)) {
    Close(DuiLib::IDCANCEL);
    return 1;
  }
  return WindowImplBase::ResponseDefaultKeyEvent(wParam);
}

DuiLib::CControlUI* CMsgWnd::CreateControl(DuiLib::LPCTSTR pstrClass) {
  // Layout elements named "RoLabel", in any letter case, become CRoLabelUI; other classes get
  // nullptr here.
  if (CDuiString(pstrClass).CompareNoCase(u"RoLabel") == 0) return new CRoLabelUI;
  return nullptr;
}

LRESULT CMsgWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  if (uMsg == WM_MSGBOX_SETTEXT && wParam != 0) {
    bHandled = TRUE;
    // wParam points to a CString, which is copied before the box is resized and shown.
    SetMsgText(CString(*reinterpret_cast<const CString*>(wParam)));
    CenterOnScreen();
    ShowWindow(true, true);
  } else if (uMsg == WM_MSGBOX_CLOSE) {
    ShowWindow(false, false);
  }
  return 0;
}

namespace {

// The part of the screen windows may take, or nothing without a screen.
QRect AvailableScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

void CMsgWnd::SetMsgText(const CString& text) {
  if (!LblText) return;
  LblText->SetText(text);
  std::vector<CDuiString> lines;
  const int count = LblText->SplitLines(lines);
  RECT rc{};
  DuiLib::GetWindowRect(GetHWND(), &rc);
  // A text too long for the screen ends with an ellipsis, so the buttons
  // below it stay on the screen.
  const QRect screen = AvailableScreen();
  // Without a screen the limit is 0, so the height is not capped.
  const int height = ycsetup::MessageBoxHeight(count, screen.isEmpty() ? 0 : screen.height());
  // Keeps the width and changes only the height; CenterOnScreen sets the position afterwards.
  DuiLib::SetWindowPos(GetHWND(), 0, 0, rc.right - rc.left, height, true);
  LblText->Invalidate();
}

void CMsgWnd::CenterOnScreen() {
  CenterWindow();
  const QRect screen = AvailableScreen();
  if (screen.isEmpty()) return;
  const QRect box = WindowRect();
  // Each coordinate is clamped between the screen's first and last fitting positions; when the box
  // is larger than the screen, the max pins it to the screen's left or top edge.
  MoveTo(std::clamp(box.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - box.width())),
         std::clamp(box.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - box.height())));
}

int ShowMessageBox(HWND parent, const CString& text) {
  CMsgWnd box;
  box.parent_ = parent;
  // A box that cannot be created returns 0 without being shown.
  if (!box.Create(parent, u"SetupMsgWnd", 0x80C00000, 0x88)) return 0;
  box.SetMsgText(text);
  box.CenterOnScreen();
  return static_cast<int>(box.ShowModal());
}

int AskMessageBox(HWND parent, const CString& text) {
  CMsgWnd box;
  box.parent_ = parent;
  box.asking_ = true;
  if (!box.Create(parent, u"SetupMsgWnd", 0x80C00000, 0x88)) return 0;
  if (box.BtnCancel) box.BtnCancel->SetVisible(true);
  box.SetMsgText(text);
  box.CenterOnScreen();
  return static_cast<int>(box.ShowModal());
}
