// The phone picker: the account's phones in a tree of groups, each with a
// check box; checking a group checks the phones under it. 1 writes the
// checked phones to the caller's list; 2 (close, Esc) leaves it alone.
#pragma once

#include <duilib/UIlib.h>

#include <vector>

#include "service/service_records.h"

class CSelectPhoneWnd : public DuiLib::WindowImplBase {
 public:
  // `output` must outlive the window.
  explicit CSelectPhoneWnd(std::vector<tagPhoneInfo>* output) : m_pOutput(output) {}

  DUI_DECLARE_MESSAGE_MAP()

  // A check box and the phone it stands for.
  struct PhoneCheck {
    DuiLib::COptionUI* check;
    tagPhoneInfo phone;
  };
  struct GroupCheck {
    DuiLib::COptionUI* check;
    std::vector<DuiLib::COptionUI*> phoneChecks;  // the boxes of the phones under it
  };
  const std::vector<GroupCheck>& GroupChecks() const { return m_vecGroupChecks; }
  const std::vector<PhoneCheck>& PhoneChecks() const { return m_vecPhoneChecks; }

 protected:
  DuiLib::LPCTSTR GetWindowClassName() const override { return u"SelectPhoneWnd"; }
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  // Enter confirms, as "确定" does.
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;
  DuiLib::CDuiString GetSkinFile() override { return u"XML_SELECT_PHONE_WND"; }
  void Notify(DuiLib::TNotifyUI& msg) override;

 private:
  void BuildTree();
  DuiLib::CTreeNodeUI* MakeGroupNode(const PhoneGroupInfo& group);
  DuiLib::CTreeNodeUI* MakePhoneNode(const tagPhoneInfo& phone);

  DuiLib::CControlUI* m_pBtnClose = nullptr;
  DuiLib::CTreeViewUI* m_pTVPhoneList = nullptr;
  DuiLib::CControlUI* m_pBtnOK = nullptr;
  std::vector<tagPhoneInfo>* m_pOutput;
  std::vector<PhoneGroupInfo> m_vecGroups;
  std::vector<tagPhoneInfo> m_vecPhones;
  std::vector<GroupCheck> m_vecGroupChecks;
  std::vector<PhoneCheck> m_vecPhoneChecks;
};

// "<days>天<hours>小时" of a remain_hours text (0天0小时 when it is no number).
CString RemainTimeText(const CString& remainHours);

// Runs the phone picker over `parent`; DuiLib::IDOK when the checked phones
// were written to `phones`.
int ShowSelectPhoneWnd(HWND parent, std::vector<tagPhoneInfo>& phones);
