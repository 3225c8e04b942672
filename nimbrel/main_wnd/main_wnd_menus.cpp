// The account, group and phone menus and every command they report.
#include "main_wnd.h"

#include "service/account_api.h"
#include "service/phone_group_api.h"
#include "service/relay_api.h"
#include "system/uk_system.h"

using namespace DuiLib;

// Builds the main window's pop-up menus and carries out the command of the chosen item. The group
// and phone menus record the right-clicked entry in m_menuGroup or m_menuPhone and set the other
// to -1; every menu is then made fresh through NewMenu and filled with named items. RunMenuCommand
// maps the chosen item's name to a MenuCommand. It first handles the commands that need no phone
// or that use the checked phones, and only then resolves the recorded phone through MenuPhone.
// Most commands that change the service's data reload the list on success and report the failure
// otherwise.
CMenuWnd* CMainWnd::NewMenu(POINT at) {
  CMenuWnd::GetGlobalContextMenuObserver().SetMenuCheckInfo(&m_menuCheckInfo);
  // Only one menu is kept: the previous one is deleted before it is replaced. Deleting a null
  // m_menu on the first call does nothing.
  delete m_menu;
  m_menu = new CMenuWnd;
  m_menu->Init(nullptr, u"Menu.xml", at, &m_PaintManager, nullptr, eMenuAlignment_Left | eMenuAlignment_Top);
  return m_menu;
}

// If the menu has no list, the item is not added. Account-style items put their text in a label
// with its own padding, font and colour, instead of in the item's text.
void CMainWnd::AddMenuItem(CMenuWnd* menu, const CString& name, const CString& text, bool accountStyle) {
  if (!menu->GetMenuUI()) return;
  auto* item = new CMenuElementUI;
  item->SetName(name);
  if (accountStyle) {
    // No menu item has an icon: the text starts where the plain items' does.
    auto* label = new CLabelUI;
    label->SetAttribute(u"textpadding", u"12,0,12,0");
    label->SetAttribute(u"font", u"1014");
    label->SetAttribute(u"textcolor", u"#FF4a4f54");
    label->SetText(text);
    item->Add(label);
  } else {
    item->SetText(text);
  }
  menu->GetMenuUI()->Add(item);
}

void CMainWnd::ShowAccountMenu() {
  RECT rc{};
  GetWindowRect(GetHWND(), &rc);
  // The account menu opens at a fixed offset from the window's top-left corner: a window at
  // (100,50) puts it at (130,96).
  CMenuWnd* menu = NewMenu(POINT{rc.left + 30, rc.top + 46});
  if (CMenuUI* list = menu->GetMenuUI()) {
    list->SetAttribute(u"itemdisabledtextcolor", u"#FF000000");
    // These items draw their text in labels of a fixed dark colour, which
    // the menu's strong blue highlight would swallow: highlight them lightly.
    list->SetAttribute(u"itemhotbkcolor", u"#FFE6F1FE");
    list->SetAttribute(u"itemselectedbkcolor", u"#FFE6F1FE");
  }
  AddMenuItem(menu, u"PersonalCenterWnd", u"个人中心", true);
  AddMenuItem(menu, u"PurchaseHistory", u"购买记录", true);
  AddMenuItem(menu, u"Logout", u"退出登录", true);
  menu->ResizeMenu();
}

void CMainWnd::ShowGroupMenu(int groupIndex, POINT at) {
  // Clearing the phone index keeps a later phone command from acting on a phone picked in an
  // earlier menu.
  m_menuPhone = -1;
  m_menuGroup = groupIndex;
  CMenuWnd* menu = NewMenu(at);
  if (menu->GetMenuUI()) menu->GetMenuUI()->SetAttribute(u"itemdisabledtextcolor", u"#FF000000");
  AddMenuItem(menu, u"DeletePhoneGroup", u"删除分组", false);
  AddMenuItem(menu, u"ChangePhoneGroup", u"编辑分组名称", false);
  menu->ResizeMenu();
}

void CMainWnd::ShowPhoneMenu(int treePhoneIndex, POINT at) {
  // Clearing the group index keeps a group command from acting on a group picked in an earlier
  // menu.
  m_menuGroup = -1;
  m_menuPhone = treePhoneIndex;
  const tagPhoneInfo* phone = MenuPhone();
  // A right-click on an index outside the tree phones shows no menu.
  if (!phone) return;
  CMenuWnd* menu = NewMenu(at);
  AddMenuItem(menu, u"PhoneControl", u"开始控制", false);
  // The count is checked because AddMenuItem adds nothing when the menu has no list.
  if (menu->GetMenuUI() && menu->GetMenuUI()->GetCount() > 0)
    static_cast<CControlUI*>(menu->GetMenuUI()->GetItemAt(0))->SetFixedWidth(205);
  AddMenuItem(menu, u"PhoneCopyNo", u"复制云号[" + phone->padcode + u"]", false);
  AddMenuItem(menu, u"PhoneRename", u"重命名", false);
  AddMenuItem(menu, u"PhoneDeviceInit", u"一键新机", false);
  AddMenuItem(menu, u"PhoneUpdate", u"升级云手机", false);
  AddMenuItem(menu, u"PhoneRestart", u"重启云手机", false);
  AddMenuItem(menu, u"PhoneFactoryReset", u"恢复出厂设置", false);
  AddMenuItem(menu, u"PhoneChangeGroup", u"移动分组", false);
  AddMenuItem(menu, u"PhoneUploadFile", u"上传文件", false);
  AddMenuItem(menu, u"PhoneRenew", u"续费云手机", false);
  menu->ResizeMenu();
}

const tagPhoneInfo* CMainWnd::MenuPhone() const {
  // An index past the current end gives null; an index still in range gives whichever phone now
  // sits there.
  if (m_menuPhone < 0 || m_menuPhone >= static_cast<int>(m_treePhones.size())) return nullptr;
  return &TreePhone(static_cast<size_t>(m_menuPhone));
}

const PhoneGroupInfo* CMainWnd::MenuGroup() const {
  // An index past the current end gives null; an index still in range gives whichever group now
  // sits there.
  if (m_menuGroup < 0 || m_menuGroup >= static_cast<int>(m_groups.size())) return nullptr;
  return &m_groups[static_cast<size_t>(m_menuGroup)];
}

void CMainWnd::CopyPhoneCode(const tagPhoneInfo& phone) {
  UK_SetClipboard(phone.padcode);
  // The success prompt does not depend on the clipboard call's result.
  Prompt(kPromptOk, u"复制云号 [" + phone.padcode + u"] 成功");
}

// Works in two passes. The first switch handles every command that does not use the right-clicked
// phone, and its default falls through to the second, which needs MenuPhone to resolve.
void CMainWnd::RunMenuCommand(const CString& itemName) {
  using mainwnd::MenuCommand;
  const HWND self = GetHWND();
  // Unknown item names map to None, which does nothing.
  const MenuCommand command = mainwnd::MenuCommandFor(itemName);
  switch (command) {
    case MenuCommand::PersonalCenter:
      if (!m_calls.showPersonalCenterWnd) return;
      m_calls.showPersonalCenterWnd(self);
      // The account is fetched again after the personal center closes, so the shown name follows
      // any edit made there.
      ApiGetUserInfo(m_account);
      RefreshAccountName();
      return;
    case MenuCommand::PurchaseHistory:
      if (m_calls.showPurchaseHistoryWnd) m_calls.showPurchaseHistoryWnd(self);
      return;
    case MenuCommand::Logout:
      // Logout closes the window with IDOK, while the close button uses IDCANCEL.
      Close(IDOK);
      return;
    case MenuCommand::DeletePhoneGroup: {
      const PhoneGroupInfo* group = MenuGroup();
      // A stale or missing group index, or a declined question, sends nothing.
      if (!group || !Ask(u"确定删除该分组")) return;
      const RequestOutcome deleted = ApiDelPhoneGroup(group->id);
      if (deleted.ok()) Reload();
      else SayFailed(deleted, u"删除该分组失败");
      return;
    }
    case MenuCommand::ChangePhoneGroup: {
      const PhoneGroupInfo* group = MenuGroup();
      if (!group || !m_calls.showInputWnd) return;
      // The current name is preset in the input box.
      CString name = group->name;
      if (m_calls.showInputWnd(self, name, u"编辑分组名称", u"分组名称") != 1) return;
      const RequestOutcome renamed = ApiUpdatePhoneGroup(group->id, name);
      if (renamed.ok()) Reload();
      else SayFailed(renamed, u"编辑分组名称失败");
      return;
    }
    case MenuCommand::PhoneDeviceInit: {
      // Device init and renew act on the checked phones, not on the right-clicked one.
      const std::vector<tagPhoneInfo> checked = CheckedPhones();
      if (checked.empty()) Prompt(kPromptOk, u"请勾选需要刷机的云手机");
      else if (m_calls.showDeviceInitializeWnd) m_calls.showDeviceInitializeWnd(self, checked);
      return;
    }
    case MenuCommand::PhoneUpdate:
      Prompt(kPromptOk, u"该功能不可能用");
      return;
    case MenuCommand::PhoneRenew: {
      const std::vector<tagPhoneInfo> checked = CheckedPhones();
      if (checked.empty()) {
        Prompt(kPromptOk, u"请勾选需要续费的云手机");
        return;
      }
      // A single phone whose auth_user_id is this account blocks the whole renewal before the buy
      // window opens.
      for (const tagPhoneInfo& phone : checked) {
        if (mainwnd::IsSharedWithAccount(phone, m_account.id)) {
          Prompt(kPromptOk, u"他人授权给自己的云手机，没有权限进行续费操作");
          return;
        }
      }
      if (!m_calls.showBuyWnd) return;
      m_calls.showBuyWnd(self, checked);
      Reload();
      return;
    }
    case MenuCommand::PhoneUploadFile:
      if (m_calls.showUploadFileWnd) m_calls.showUploadFileWnd(self);
      return;
    case MenuCommand::None:
      return;
    default:
      break;
  }

  // The rest act on the right-clicked phone; a stale or missing index does nothing.
  const tagPhoneInfo* menuPhone = MenuPhone();
  if (!menuPhone) return;
  // The phone is copied because the commands below may reload the lists the pointer points into.
  const tagPhoneInfo phone = *menuPhone;
  switch (command) {
    case MenuCommand::PhoneControl:
      OpenPhone(phone);
      return;
    case MenuCommand::PhoneCopyNo:
      CopyPhoneCode(phone);
      return;
    case MenuCommand::PhoneRename: {
      if (!m_calls.showInputWnd) return;
      CString name = phone.name;
      if (m_calls.showInputWnd(self, name, u"编辑云手机名称", u"云手机名称") != 1) return;
      const RequestOutcome renamed = ApiRenamePhone(phone.id, name);
      if (!renamed.ok()) {
        SayFailed(renamed, u"编辑云手机名字失败");
        return;
      }
      Reload();
      Prompt(kPromptOk, u"编辑云手机名字成功");
      return;
    }
    case MenuCommand::PhoneRestart:
      // A one-phone list makes the question and the result name just this phone.
      RestartPhones({phone});
      return;
    case MenuCommand::PhoneFactoryReset:
      ResetPhones({phone});
      return;
    case MenuCommand::PhoneChangeGroup: {
      if (!m_calls.showSelectPhoneGroupWnd) return;
      PhoneGroupInfo target;
      if (m_calls.showSelectPhoneGroupWnd(self, target) != 1) return;
      const RequestOutcome moved = ApiMovePhonesToGroup(phone.id, target.id);
      if (!moved.ok()) {
        SayFailed(moved, u"移动分组失败");
        return;
      }
      Reload();
      Prompt(kPromptOk, u"移动分组成功");
      return;
    }
    default:
      return;
  }
}
