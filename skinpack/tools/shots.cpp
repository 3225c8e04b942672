#include "shots.h"

#include <QImage>
#include <cstdio>
#include <string>

#include <uicore/dispatch.h>
#include <uicore/qtext.h>
#include <uicore/testhook.h>
#include <uicore/xml_node.h>

#include "layout_window.h"

namespace skinshot {
namespace {

// Controls of classes the kit does not know are drawn as labels, so a
// foreign skin still shows its whole layout.
class ShotWindow : public skinpack::LayoutWindow {
 public:
  using LayoutWindow::LayoutWindow;
  // The class name asked for is ignored: any control the builder requests from this window becomes
  // a new plain label.
  DuiLib::CControlUI* CreateControl(DuiLib::LPCTSTR) override { return new DuiLib::CLabelUI; }
};

// Fails for a null picture, when nothing was grabbed, as well as for a write error, and prints the
// path, width and height of each file written.
bool Save(const QImage& picture, const QDir& folder, const QString& file) {
  const QString path = folder.filePath(file + ".png");
  if (picture.isNull() || !picture.save(path)) {
    std::fprintf(stderr, "skinshot: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s (%dx%d)\n", qPrintable(path), picture.width(), picture.height());
  return true;
}

}  // namespace

// Built once on the first call; a shot without tabName shows page 0, so the six BuyWnd entries
// cover pages 0 through 5 of its Tab_View, and "MessageWnd-ok" relabels Btn_OK and hides Btn_NO
// for the one-button mode.
const std::vector<Shot>& ClientShots() {
  static const std::vector<Shot> shots{
      {u"XML_LOGIN_WND", "LoginWnd"},
      {u"XML_LOGIN_WND", "LoginWnd-sms", u"Tab_View", 1},
      {u"XML_WECHAT_LOGIN_WND", "WeChatLoginWnd"},
      {u"XML_MAIN_WND", "MainWnd", nullptr, 0, {{u"Lbl_Name", u"曜川用户"}, {u"Lbl_ID", u"ID：10086"}}},
      {u"XML_BUY_WND", "BuyWnd"},
      {u"XML_BUY_WND", "BuyWnd-combos", u"Tab_View", 1},
      {u"XML_BUY_WND", "BuyWnd-qrcode", u"Tab_View", 2},
      {u"XML_BUY_WND", "BuyWnd-state", u"Tab_View", 3},
      {u"XML_BUY_WND", "BuyWnd-renew", u"Tab_View", 4},
      {u"XML_BUY_WND", "BuyWnd-authcode", u"Tab_View", 5},
      {u"XML_PURCHASE_HISTORY_WND", "PurchaseHistoryWnd"},
      {u"XML_AUTHORIZATION_WND", "AuthorizationWnd"},
      {u"XML_AUTHORIZATION_WND", "AuthorizationWnd-existing", u"Tab_View", 1},
      {u"XML_DEVICE_INITIALIZE_WND", "DeviceInitializeWnd"},
      {u"XML_INPUT_WND", "InputWnd", nullptr, 0,
       {{u"Lbl_Caption", u"创建分组"}, {u"Lbl_Text", u"分组名称"}, {u"REdt_Value", u"我的分组"}}},
      {u"XML_MESSAGE_WND", "MessageWnd", nullptr, 0,
       {{u"Lbl_Caption", u"提示"},
        {u"REdt_Text", u"重启云手机能够完全关闭后台进程，恢复云手机运行的速度。重启期间云手机将无法控制。"}}},
      {u"XML_MESSAGE_WND", "MessageWnd-ok", nullptr, 0,
       {{u"Lbl_Caption", u"提示"}, {u"REdt_Text", u"登录失败，账号密码不正确！"}, {u"Btn_OK", u"好的"}},
       {u"Btn_NO"}},
      {u"XML_MESSAGE_CENTER_WND", "MessageCenterWnd"},
      {u"XML_PERSONAL_CENTER_WND", "PersonalCenterWnd"},
      {u"XML_PERSONAL_CENTER_WND", "PersonalCenterWnd-password", u"Tab_View", 1},
      {u"XML_PERSONAL_CENTER_WND", "PersonalCenterWnd-unbound", u"Tab_View", 2},
      {u"XML_PERSONAL_CENTER_WND", "PersonalCenterWnd-bind", u"Tab_View", 3},
      {u"XML_PERSONAL_CENTER_WND", "PersonalCenterWnd-bound", u"Tab_View", 4},
      {u"XML_SELECT_PHONE_WND", "SelectPhoneWnd"},
      {u"XML_SELECT_PHONE_GROUP_WND", "SelectPhoneGroupWnd"},
      {u"XML_UPLOAD_FILE_WND", "UploadFileWnd"},
      {u"XML_UPLOAD_FILE_WND", "UploadFileWnd-queue", u"Tab_View", 1},
      {u"XML_UPLOAD_FILE_WND", "UploadFileWnd-history", u"Tab_View", 2},
  };
  return shots;
}

// An id whose file cannot be read is reported and skipped; one that is read but does not parse, or
// whose root is not Window, is skipped without a message. The result keeps the id map's order.
std::vector<CString> WindowLayoutIds() {
  std::vector<CString> ids;
  DuiLib::CResourceManager* resources = DuiLib::CResourceManager::GetInstance();
  for (const CString& id : resources->GetXmlIds()) {
    std::string bytes;
    if (!DuiLib::CPaintManagerUI::ReadSkinFile(resources->ResolveXml(id), bytes)) {
      std::fprintf(stderr, "skinshot: %s: file missing\n", id.ToUtf8().c_str());
      continue;
    }
    auto root = uicore::ParseXml(bytes);
    if (root && root->IsNamed("Window")) ids.push_back(id);
  }
  return ids;
}

bool Take(const Shot& shot, const QDir& folder) {
  auto* window = new ShotWindow(shot.skinId);
  if (!window->Create(nullptr, u"SkinLayoutWnd", DuiLib::WS_POPUP, 0)) {
    std::fprintf(stderr, "skinshot: %s does not build: %s\n", qPrintable(shot.file),
                 window->GetBuildError().ToUtf8().c_str());
    window->ShowModal();  // lets the failed window release itself
    return false;
  }
  auto& manager = window->Manager();
  // A name the layout lacks is skipped, not failed, so a renamed control yields a picture without
  // that text.
  for (const auto& [name, text] : shot.texts) {
    if (auto* control = manager.FindControl(name)) control->SetText(text);
  }
  for (const char16_t* name : shot.hidden) {
    if (auto* control = manager.FindControl(name)) control->SetVisible(false);
  }
  // The page is switched only when the named control really is a tab layout; otherwise the shot
  // shows the default page.
  if (shot.tabName) {
    if (auto* tab = dynamic_cast<DuiLib::CTabLayoutUI*>(manager.FindControl(shot.tabName))) {
      tab->SelectItem(shot.page, false);
    }
  }
  // Lays out again so the new texts, hidden controls and page are in place before the grab.
  manager.UpdateLayout();
  const QImage picture = uicore::testhook::Grab(window);
  // The picture is already held in `picture`, so the window can close first; ProcessEvents lets
  // the close finish and LayoutWindow::OnFinalMessage delete the window.
  window->Close(DuiLib::IDCANCEL);
  uicore::ProcessEvents(0);
  return Save(picture, folder, shot.file);
}

bool TakeMenu(const QDir& folder) {
  // A plain LayoutWindow, without the label fallback, serves only as the menu's owner and deletes
  // itself on close like the shot windows.
  auto* owner = new skinpack::LayoutWindow(u"XML_MAIN_WND");
  if (!owner->Create(nullptr, u"SkinLayoutWnd", DuiLib::WS_POPUP, 0)) {
    owner->ShowModal();
    return false;
  }
  auto* menu = new DuiLib::CMenuWnd;
  menu->Init(nullptr, u"Menu.xml", POINT{40, 40}, &owner->Manager());
  bool first = true;
  for (const char16_t* text : {u"开始控制", u"复制云号[AC0001]", u"重命名", u"一键新机", u"升级云手机", u"重启云手机",
                               u"恢复出厂设置", u"移动分组", u"上传文件", u"续费云手机"}) {
    auto* item = new DuiLib::CMenuElementUI;
    item->SetText(text);
    if (first) item->SetFixedWidth(205);
    first = false;
    menu->GetMenuUI()->Add(item);
  }
  menu->ResizeMenu();
  const QImage picture = uicore::testhook::Grab(menu);
  menu->Close(DuiLib::IDCANCEL);
  owner->Close(DuiLib::IDCANCEL);
  uicore::ProcessEvents(0);
  // The menu window, unlike the layout windows, is deleted here, after its close has been
  // processed.
  delete menu;
  return Save(picture, folder, "Menu");
}

}  // namespace skinshot
