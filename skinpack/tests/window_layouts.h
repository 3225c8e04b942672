// The fourteen window layouts of the skin: where each comes from, its size,
// and every control its window looks up by name, with the kind it must be.
#pragma once

#include <vector>

namespace skintest {

// One control a window must find: `name` is the exact string looked up, and `kind` is the control
// class it must turn out to be, spelled as short class names such as "Button", "Option",
// "RichEdit" or "TabLayout".
struct ExpectedControl {
  // Unique within one layout's list but repeated across layouts; each of the fourteen entries
  // below expects "Btn_Close" as a Button.
  const char* name;
  // Checked against the control itself, not its name; in this table each "Chk_" name is an Option,
  // each "HL_" a HorizontalLayout and each "VL_" a VerticalLayout.
  const char* kind;
};

// Everything checked for one layout: the skin id it is opened by, the file that id must resolve
// to, its sizes and the controls its window looks up.
struct ExpectedLayout {
  // Written as "XML_<NAME>_WND"; skinshot's ClientShots opens its windows by these same ids.
  const char* skinId;
  // A bare file name with no folder, paired one to one with the id, so no two of the fourteen ids
  // share a file.
  const char* file;
  // The initial size as width then height; most entries repeat the same numbers as the minimum, so
  // those windows start at their smallest size.
  int width, height;
  // The least size the window may be shrunk to; BuyWnd's minimum width (682) is below its width
  // (689).
  int minWidth, minHeight;
  // Height of the top strip that acts as the caption: 60 for the login window, 46 for the main
  // window and 36 for each of the other twelve.
  int captionHeight;
  // Listed as written; nothing in this header sorts them or depends on their order.
  std::vector<ExpectedControl> controls;
};

// Returns one table built on the first call; C++ runs that initialization once even with
// concurrent callers, and the returned reference stays valid until the program ends, so callers
// may keep pointers into it.
inline const std::vector<ExpectedLayout>& ExpectedLayouts() {
  // The name, kind, id and file pointers all refer to string literals, so every entry stays valid
  // for the whole run without owning any memory.
  static const std::vector<ExpectedLayout> layouts{
      {"XML_LOGIN_WND", "LoginWnd.xml", 702, 420, 702, 420, 60,
       {{"Btn_Min", "Button"}, {"Btn_Close", "Button"}, {"Tab_View", "TabLayout"},
        {"Chk_UserNameLogin", "Option"}, {"Chk_VerifyCodeLogin", "Option"}, {"REdt_UserName", "RichEdit"},
        {"REdt_Password", "RichEdit"}, {"Btn_Login", "Button"}, {"Chk_Rememb", "Option"},
        {"Btn_Forget", "Button"}, {"Chk_AutoLogin", "Option"}, {"REdt_Phone", "RichEdit"},
        {"REdt_VerifyCode", "RichEdit"}, {"Btn_VerifyCode", "Button"}, {"Btn_VerifyCodeLogin", "Button"},
        {"Btn_WeChatLogin", "Button"}, {"Btn_CustomerService", "Button"}}},
      {"XML_WECHAT_LOGIN_WND", "WeChatLoginWnd.xml", 660, 500, 660, 500, 36,
       {{"Btn_Close", "Button"}, {"Lbl_QRCode", "Label"}}},
      {"XML_MAIN_WND", "MainWnd.xml", 1150, 620, 1150, 620, 46,
       {{"Btn_Portrait", "Button"}, {"Lbl_Name", "Label"}, {"Lbl_ID", "Label"},
        {"Btn_CustomerService", "Button"}, {"Btn_Min", "Button"}, {"Btn_Max", "Button"},
        {"Btn_Restore", "Button"}, {"Btn_Close", "Button"}, {"Btn_Buy", "Button"}, {"Btn_Renew", "Button"},
        {"Btn_Restart", "Button"}, {"Btn_UploadFile", "Button"}, {"Btn_Menu", "Button"},
        {"REdt_Search", "RichEdit"}, {"Btn_Search", "Button"}, {"Btn_Refresh", "Button"},
        {"Chk_SortDesc", "Option"}, {"Chk_SortName", "Option"}, {"Chk_SortVIP", "Option"},
        {"Chk_SortState", "Option"}, {"Chk_SortRemainHours", "Option"}, {"TV_PhoneGroupList", "TreeView"},
        {"Btn_MessageCenter", "Button"}, {"Btn_Due", "Button"}, {"Chk_Sync", "Option"},
        {"Chk_ScreenMode", "Option"}, {"Cmb_ViewMode", "Combo"}, {"VL_PhoneView", "VerticalLayout"},
        {"Btn_PageLast", "Button"}, {"Lbl_Page", "Label"}, {"Btn_PageNext", "Button"},
        {"REdt_Page", "RichEdit"}, {"Btn_Pagejump", "Button"}}},
      {"XML_BUY_WND", "BuyWnd.xml", 689, 552, 682, 552, 36,
       {{"Lbl_Caption", "Label"}, {"Btn_Close", "Button"}, {"Tab_View", "TabLayout"},
        {"Btn_BuyVip", "Button"}, {"Btn_BuyGVip", "Button"}, {"Btn_BuyKVip", "Button"},
        {"Btn_BuyIPhone", "Button"}, {"Btn_BuyCDKEY", "Button"}, {"Btn_BuyRenew", "Button"},
        {"Btn_BuyCDKEYRenew", "Button"}, {"Btn_BuyAuth", "Button"}, {"VL_ComboList", "VerticalLayout"},
        {"Tab_ComboNumberMode", "TabLayout"}, {"REdt_Number", "RichEdit"}, {"Lbl_ComboRenewNumber", "Label"},
        {"Chk_WeChatPay", "Option"}, {"Chk_AliPay", "Option"}, {"Lbl_PayMoney", "Label"},
        {"Btn_ComboBack", "Button"}, {"Btn_SubmitOrder", "Button"}, {"Lbl_PayQRCode", "Label"},
        {"Btn_PayBack", "Button"}, {"Btn_PayFinish", "Button"}, {"Lbl_PayState", "Label"},
        {"Lbl_OrderNo", "Label"}, {"Lbl_Combo", "Label"}, {"Lbl_Number", "Label"}, {"Lbl_Money", "Label"},
        {"Lbl_CreateTime", "Label"}, {"Btn_OrderBack", "Button"}, {"Btn_OrderRefresh", "Button"},
        {"List_Phone", "List"}, {"Chk_PhoneListSelectAll", "Option"}, {"Lbl_SelectPhoenNumber", "Label"},
        {"Btn_RenewCancel", "Button"}, {"Btn_RenewOK", "Button"}, {"REdt_AuthCode", "RichEdit"},
        {"Chk_AuthAgreement", "Option"}, {"Chk_AuthAgreement2", "Option"}, {"Btn_AuthCancel", "Button"},
        {"Btn_AuthOK", "Button"}}},
      {"XML_PURCHASE_HISTORY_WND", "PurchaseHistoryWnd.xml", 680, 574, 680, 575, 36,
       {{"Btn_Close", "Button"}, {"VL_OrderList", "VerticalLayout"}}},
      {"XML_AUTHORIZATION_WND", "AuthorizationWnd.xml", 660, 500, 660, 500, 36,
       {{"Btn_Close", "Button"}, {"Tab_View", "TabLayout"}, {"Chk_ModeAccount", "Option"},
        {"Chk_ModeKey", "Option"}, {"Lbl_Name", "Label"}, {"Lbl_RemainDay", "Label"},
        {"Lbl_PadCode", "Label"}, {"HL_Account", "HorizontalLayout"}, {"REdt_Account", "RichEdit"},
        {"REdt_Day", "RichEdit"}, {"Chk_Control", "Option"}, {"Chk_Agreement", "Option"},
        {"Btn_NO", "Button"}, {"Btn_OK", "Button"}, {"Lbl_AuthPhoneName", "Label"},
        {"HL_AuthAccount", "HorizontalLayout"}, {"Lbl_AuthAccount", "Label"}, {"Lbl_AuthControl", "Label"},
        {"HL_AuthCode", "HorizontalLayout"}, {"Lbl_AuthCode", "Label"}, {"Btn_AuthCode", "Button"},
        {"HL_AuthIsUse", "HorizontalLayout"}, {"Lbl_AuthIsUse", "Label"}, {"Lbl_DueTime", "Label"},
        {"Btn_AuthCancel", "Button"}, {"Btn_AuthOK", "Button"}}},
      {"XML_DEVICE_INITIALIZE_WND", "DeviceInitializeWnd.xml", 650, 500, 650, 500, 36,
       {{"Btn_Close", "Button"}, {"Chk_IMEI", "Option"}, {"Chk_AndroidID", "Option"},
        {"Chk_WifiMac", "Option"}, {"Chk_SerialNo", "Option"}, {"Chk_ModelRand", "Option"},
        {"Cmb_Brand", "Combo"}, {"Cmb_Model", "Combo"}, {"Btn_ListClear", "Button"}, {"Btn_NO", "Button"},
        {"Btn_OK", "Button"}}},
      {"XML_INPUT_WND", "InputWnd.xml", 450, 245, 450, 245, 36,
       {{"Btn_Close", "Button"}, {"Lbl_Caption", "Label"}, {"Lbl_Text", "Label"}, {"REdt_Value", "RichEdit"},
        {"Btn_OK", "Button"}}},
      {"XML_MESSAGE_WND", "MessageWnd.xml", 330, 200, 330, 200, 36,
       {{"Btn_Close", "Button"}, {"Lbl_Caption", "Label"}, {"REdt_Text", "RichEdit"}, {"Btn_OK", "Button"},
        {"Btn_NO", "Button"}}},
      {"XML_MESSAGE_CENTER_WND", "MessageCenterWnd.xml", 530, 400, 530, 400, 36,
       {{"Btn_Close", "Button"}, {"Chk_Msg", "Option"}, {"Chk_Notice", "Option"}, {"Chk_Activity", "Option"},
        {"Lbl_MsgUnread", "Label"}, {"Lbl_NoticeUnread", "Label"}, {"Lbl_ActivityUnread", "Label"},
        {"VL_List", "VerticalLayout"}, {"Lbl_Title", "Label"}, {"Lbl_CreateTime", "Label"},
        {"REdt_Content", "RichEdit"}}},
      {"XML_PERSONAL_CENTER_WND", "PersonalCenterWnd.xml", 580, 500, 580, 500, 36,
       {{"Btn_Close", "Button"}, {"Chk_Personal", "Option"}, {"Chk_Password", "Option"},
        {"Chk_BindPhone", "Option"}, {"Tab_View", "TabLayout"}, {"Btn_Portrait", "Button"},
        {"REdt_PersonalNickname", "RichEdit"}, {"Btn_PersonalOK", "Button"},
        {"REdt_PasswordNew", "RichEdit"}, {"REdt_PasswordNewAgain", "RichEdit"},
        {"Lbl_PasswordPhone", "Label"}, {"REdt_PasswordVerifyCode", "RichEdit"},
        {"Btn_PasswordVerifyCode", "Button"}, {"Btn_PasswordOK", "Button"},
        {"HL_IsBindPhone", "HorizontalLayout"}, {"Btn_PassworkBindPhone", "Button"},
        {"REdt_BindPhone", "RichEdit"}, {"REdt_BindVerifyCode", "RichEdit"},
        {"Btn_BindVerifyCode", "Button"}, {"Btn_BindOK", "Button"}, {"Lbl_BindPhone", "Label"},
        {"Btn_BindPhone", "Button"}}},
      {"XML_SELECT_PHONE_WND", "SelectPhoneWnd.xml", 300, 550, 300, 550, 36,
       {{"Btn_Close", "Button"}, {"TV_PhoneList", "TreeView"}, {"Btn_OK", "Button"}}},
      {"XML_SELECT_PHONE_GROUP_WND", "SelectPhoneGroupWnd.xml", 350, 170, 350, 170, 36,
       {{"Btn_Close", "Button"}, {"Cmb_PhoneGroup", "Combo"}, {"Btn_NO", "Button"}, {"Btn_OK", "Button"}}},
      {"XML_UPLOAD_FILE_WND", "UploadFileWnd.xml", 530, 400, 530, 400, 36,
       {{"Btn_Close", "Button"}, {"Tab_View", "TabLayout"}, {"Chk_Upload", "Option"},
        {"Chk_Queue", "Option"}, {"Chh_Result", "Option"}, {"REdt_SelectPhone", "RichEdit"},
        {"Btn_SelectPhone", "Button"}, {"REdt_SelectFile", "RichEdit"}, {"Btn_SelectFile", "Button"},
        {"Btn_Upload", "Button"}, {"List_Queue", "List"}, {"List_Result", "List"}}},
  };
  // Hands out the static table itself, never a copy, and only as const.
  return layouts;
}

}  // namespace skintest
