// The message centre: the account's messages in three tabs by group (消息,
// 公告, 活动), a "·" beside each tab that holds unread ones, and the chosen
// message's title, time and content. Showing a message tells the service it
// was read.
#pragma once

#include <duilib/UIlib.h>

#include <vector>

#include "service/service_records.h"

class CMessageCenterWnd : public DuiLib::WindowImplBase {
 public:
  CMessageCenterWnd() = default;

  DUI_DECLARE_MESSAGE_MAP()

  const std::vector<MessageInfo>& AllMessages() const { return m_vecAllMessages; }
  const std::vector<MessageInfo>& ShownMessages() const { return m_vecShownMessages; }
  const std::vector<DuiLib::COptionUI*>& ShownItems() const { return m_vecShownItems; }

 protected:
  DuiLib::LPCTSTR GetWindowClassName() const override { return u"MessageCenterWnd"; }
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  DuiLib::CDuiString GetSkinFile() override { return u"XML_MESSAGE_CENTER_WND"; }
  void Notify(DuiLib::TNotifyUI& msg) override;

 private:
  void UpdateMarks();
  void BuildList();
  void ShowMessage(size_t index);
  DuiLib::COptionUI* MakeEntry(const MessageInfo& message) const;

  DuiLib::CControlUI* m_pBtnClose = nullptr;
  DuiLib::COptionUI* m_pChkMsg = nullptr;
  DuiLib::COptionUI* m_pChkNotice = nullptr;
  DuiLib::COptionUI* m_pChkActivity = nullptr;
  DuiLib::CControlUI* m_pLblMsgUnread = nullptr;
  DuiLib::CControlUI* m_pLblNoticeUnread = nullptr;
  DuiLib::CControlUI* m_pLblActivityUnread = nullptr;
  DuiLib::CContainerUI* m_pVLList = nullptr;
  DuiLib::CControlUI* m_pLblTitle = nullptr;
  DuiLib::CControlUI* m_pLblCreateTime = nullptr;
  DuiLib::CControlUI* m_pREdtContent = nullptr;
  std::vector<MessageInfo> m_vecAllMessages;
  std::vector<MessageInfo> m_vecShownMessages;
  std::vector<DuiLib::COptionUI*> m_vecShownItems;
  // Why the messages could not be fetched, said instead of an empty page;
  // empty when they came.
  CString m_listFailure;
};

// Runs the message centre over `parent`.
void ShowMessageCenterWnd(HWND parent);
