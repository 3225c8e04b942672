// The group picker: one of the account's phone groups from a drop-down list.
// 1 writes the chosen group's id and name to the caller's record; 2 (close,
// cancel, Esc) leaves it alone.
#pragma once

#include <duilib/UIlib.h>

#include <vector>

#include "service/service_records.h"

class CSelectPhoneGroupWnd : public DuiLib::WindowImplBase {
 public:
  // `output` must outlive the window.
  explicit CSelectPhoneGroupWnd(PhoneGroupInfo* output) : m_pOutput(output) {}

  DUI_DECLARE_MESSAGE_MAP()

 protected:
  DuiLib::LPCTSTR GetWindowClassName() const override { return u"SelectPhoneGroupWnd"; }
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  // Enter confirms, as "确定" does.
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;
  DuiLib::CDuiString GetSkinFile() override { return u"XML_SELECT_PHONE_GROUP_WND"; }

 private:
  DuiLib::CControlUI* m_pBtnClose = nullptr;
  DuiLib::CComboUI* m_pCmbPhoneGroup = nullptr;
  DuiLib::CControlUI* m_pBtnNO = nullptr;
  DuiLib::CControlUI* m_pBtnOK = nullptr;
  std::vector<PhoneGroupInfo> m_vecGroups;
  PhoneGroupInfo* m_pOutput;
};

// Runs the group picker over `parent`; DuiLib::IDOK when a group was written
// to `group`.
int ShowSelectPhoneGroupWnd(HWND parent, PhoneGroupInfo& group);
