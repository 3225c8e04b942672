/*
 * Builds an in-memory skin zip and the window and fixture that the kit's tests share. The zip
 * holds an id map, fonts, styles, two window layouts, a menu file and one image. LoadTestSkin
 * installs that zip as the process's resource source. KitWindow records every notification and
 * turns the named buttons into close results. It maps the RoLabel class to a text control, passes
 * custom messages to a test hook, and deletes itself on its final message. KitTest starts the
 * offscreen app and loads the skin once per suite, before any Open, and closes whatever windows
 * are still open after each test.
 */
#include "kit_fixture.h"

#include "uicore/dialogs.h"
#include "uicore/dispatch.h"
#include "offscreen_app.h"
#include "zip_fixture.h"

namespace kittest {

// Routes click notifications to OnClick. Notify still records them first, because Notify hands
// every message on to WindowImplBase::Notify.
DUI_BEGIN_MESSAGE_MAP(KitWindow, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

namespace {

// Binds each id to a path inside the zip. Missing.xml is not put into the zip, so XML_MISSING_WND
// resolves to a file that does not exist. Menu.xml has no id here, so menus load it by its path.
const char* kSkinXml = R"(<?xml version="1.0" encoding="utf-8"?>
<Res>
  <Xml id="XML_STYLE" path="Style.xml"/>
  <xml id="XML_FONT" path="Font.xml"/>
  <xml id="XML_MESSAGE_WND" path="MessageWnd.xml"/>
  <xml id="XML_KIT_WND" path="KitWnd.xml"/>
  <xml id="XML_MISSING_WND" path="Missing.xml"/>
</Res>)";

// Font ids 1012, 1014 and 1016 are the ones that the styles, the layouts and the menu default
// refer to.
const char* kFontXml = R"(<Res>
  <Font id="1012" name="微软雅黑" size="12" shared="true"/>
  <Font id="1014" name="微软雅黑" size="14" shared="true"/>
  <Font id="1016" name="微软雅黑" size="16" bold="true" shared="true"/>
</Res>)";

// Includes XML_FONT, so loading the styles also brings in the fonts. The VScrollBar default uses
// Image/thumb.png, which LoadTestSkin puts into the zip.
const char* kStyleXml = R"(<Res>
  <Include source="XML_FONT"/>
  <Style name="Btn_Primary" value="width=&quot;70&quot; height=&quot;25&quot; font=&quot;1016&quot; bkcolor=&quot;#FF0076F6&quot; textcolor=&quot;#FFFFFFFF&quot;" shared="true"/>
  <style name="Lbl_Default" value="font=&quot;1014&quot; height=&quot;28&quot; textcolor=&quot;FF606266&quot;" shared="true"/>
  <Style name="Lbl_Default" value="font=&quot;1014&quot; height=&quot;28&quot; textcolor=&quot;FF606266&quot;" shared="true"/>
  <Style name="Loop" value="style=&quot;Loop&quot; width=&quot;33&quot;" shared="true"/>
  <Default name="VScrollBar" value="width=&quot;6&quot; thumbnormalimage=&quot;file='Image/thumb.png'&quot;" shared="true"/>
</Res>)";

// Fixed-size message box: mininfo equals size and there is no sizebox. OnClick maps its Btn_OK,
// Btn_NO and Btn_Close to close results.
const char* kMessageXml = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="330,200" mininfo="330,200" caption="0,0,0,36" bktrans="true" showshadow="true" shadowsize="3">
  <Include source="XML_STYLE"/>
  <VerticalLayout bkcolor="#FFFFFFFF">
    <HorizontalLayout height="36" bkcolor="#FF0076F6">
      <Label name="Lbl_Caption" font="1016" textcolor="#FFFFFFFF" padding="10,0,0,0"/>
      <Button name="Btn_Close" width="23" height="23" padding="0,6,6,0" text="x"/>
    </HorizontalLayout>
    <VerticalLayout inset="20,20,20,20">
      <RichEdit name="REdt_Text" style="Lbl_Default" height="80" readonly="true" multiline="true" sparkle="yes"/>
      <HorizontalLayout height="40" childalign="center" childpadding="10">
        <Button name="Btn_NO" text="取消" width="70" height="25"/>
        <Button name="Btn_OK" text="确认" style="Btn_Primary"/>
      </HorizontalLayout>
    </VerticalLayout>
  </VerticalLayout>
</Window>)";

// Sizable layout, because it has a sizebox. It mixes known controls with Gadget, which
// CreateControl does not map, and RoLabel, which it does. The two Options share the group "tab".
const char* kKitXml = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="600,500" caption="0,0,0,30" sizebox="4,4,4,4">
  <Include source="XML_STYLE"/>
  <Font id="1020" name="微软雅黑" size="20"/>
  <VerticalLayout>
    <HorizontalLayout height="30">
      <Option name="Chk_A" text="A" group="tab" selected="true" width="60"/>
      <Option name="Chk_B" text="B" group="tab" width="60"/>
      <CheckBox name="Chk_Solo" text="solo" width="60"/>
      <Label name="Lbl_Tiny" font="1009" text="tiny" width="60"/>
      <Label name="Lbl_Styled" style="Lbl_Default" text="styled"/>
      <Gadget name="Nothing"/>
      <RoLabel name="Lbl_Custom" text="custom" width="60"/>
      <Label name="Lbl_Loop" style="Loop"/>
    </HorizontalLayout>
    <TabLayout name="Tab_View" height="200" selectedid="1">
      <VerticalLayout name="Page0">
        <Button name="Btn_Next" text="下一步" style="Btn_Primary" hotbkcolor="#FF3392F8"/>
      </VerticalLayout>
      <VerticalLayout name="Page1">
        <RichEdit name="REdt_Value" height="30" tipvalue="hint"/>
        <RichEdit name="REdt_Password" height="30" password="true"/>
        <Combo name="Cmb_Mode" height="28" width="160" text="自定义手机品牌" dropboxsize="0,250">
          <ListLabelElement text="大视图"/>
          <ListLabelElement text="中视图"/>
          <ListLabelElement text="小视图"/>
        </Combo>
        <Combo name="Cmb_View" height="28" width="100">
          <ListLabelElement text="大视图" selected="true"/>
          <ListLabelElement text="中视图"/>
        </Combo>
        <Progress name="Prog" height="6" min="0" max="100" value="30"/>
      </VerticalLayout>
    </TabLayout>
    <TreeView name="TV_List" height="120" visiblefolderbtn="true" visiblecheckbtn="false" vscrollbar="true"/>
    <List name="List_Phone" height="100" vscrollbar="true">
      <ListHeader height="24">
        <ListHeaderItem text="名称" width="200"/>
        <ListHeaderItem text="时间" width="150"/>
      </ListHeader>
    </List>
  </VerticalLayout>
</Window>)";

// Its Default for Menu sets itemfont 1012, which the menu test reads back through the list info.
const char* kMenuXml = R"(<?xml version="1.0" encoding="utf-8"?>
<Window bktrans="true">
  <Default shared="false" name="Menu" value="itemfont=&quot;1012&quot; bordersize=&quot;1&quot; bordercolor=&quot;0x303132&quot; inset=&quot;2,2,2,2&quot; itemtextpadding=&quot;30,0,0,0&quot; itemhotbkcolor=&quot;0xFF338ACA&quot; itemselectedbkcolor=&quot;0xFF338ACA&quot;"/>
  <Menu name="Menu_Pop" bkcolor="#FFFFFFFF"/>
</Window>)";

}  // namespace

void LoadTestSkin() {
  // Static, so the zip is built only once per process, however often the skin is loaded.
  static const std::string zip = uitest::MakeZip({
      {"Skin.xml", kSkinXml},
      {"Font.xml", kFontXml},
      {"Style.xml", kStyleXml},
      {"MessageWnd.xml", kMessageXml},
      {"KitWnd.xml", kKitXml},
      {"Menu.xml", kMenuXml},
      {"Image/thumb.png", uitest::MakePng(6, 20, 0xFF888888u)},
  });
  // The resource type is set before the zip is handed over, and the id map is then read from that
  // zip. A failed ASSERT_TRUE returns from this function early.
  CPaintManagerUI::SetResourceType(UILIB_ZIPRESOURCE);
  ASSERT_TRUE(CPaintManagerUI::SetResourceZip(zip.data(), static_cast<unsigned>(zip.size())));
  ASSERT_TRUE(CResourceManager::GetInstance()->LoadResource(u"Skin.xml"));
}

void KitWindow::Notify(TNotifyUI& msg) {
  // A notification with no sender is recorded with an empty name.
  events.emplace_back(msg.sType.ToUtf8(), msg.pSender ? msg.pSender->GetName().ToUtf8() : std::string());
  // The test hook runs before the base class handles the message.
  if (onNotify) onNotify(msg);
  WindowImplBase::Notify(msg);
}

void KitWindow::OnClick(TNotifyUI& msg) {
  // GetInterface returns null for anything that is not an option, so only option clicks add an
  // entry.
  if (auto* option = static_cast<COptionUI*>(msg.pSender->GetInterface(u"Option")))
    selectedAtClick.push_back(option->IsSelected());
  const CDuiString name = msg.pSender->GetName();
  // Btn_OK closes with IDOK (1). Btn_NO and Btn_Close close with IDCANCEL (2). The modal test
  // checks these numbers. Any other click goes to the base handler.
  if (name == u"Btn_OK")
    Close(IDOK);
  else if (name == u"Btn_NO" || name == u"Btn_Close")
    Close(IDCANCEL);
  else
    WindowImplBase::OnClick(msg);
}

CControlUI* KitWindow::CreateControl(LPCTSTR pstrClass) {
  // Only RoLabel, compared without regard to case, is built here. Every other unknown class
  // returns null and is left to the kit.
  if (CompareNoCase(pstrClass, u"RoLabel") == 0) return new CTextUI;
  return nullptr;
}

LRESULT KitWindow::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  // Without a hook, bHandled is FALSE, so the base class goes on with its own handling.
  if (onCustom) return onCustom(uMsg, wParam, lParam, bHandled);
  bHandled = FALSE;
  return 0;
}

void KitWindow::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  // The window owns itself and is deleted after the base teardown. The destructor sets *deleted_,
  // so a test must not touch the pointer after the window closes.
  delete this;
}

void KitTest::SetUpTestSuite() {
  // The app has to exist before the skin zip is installed and read.
  uitest::StartOffscreenApp();
  LoadTestSkin();
}

void KitTest::TearDown() {
  // Clearing the modal handlers and scripted answers keeps a WhenModal from one test from firing
  // in the next.
  uicore::testhook::ClearModalHandlers();
  uicore::ClearScriptedAnswers();
  // Each window left open is closed, and ProcessEvents lets those closes run, so the windows
  // delete themselves before the next test starts.
  for (uicore::Window* w : uicore::Window::All()) w->Close(IDCANCEL);
  uicore::ProcessEvents(20);
}

KitWindow* KitTest::Open(const char16_t* skin, bool* deleted) {
  auto* w = new KitWindow(skin, deleted);
  // EXPECT_NE is used rather than ASSERT, so a failed creation is reported but the window is still
  // returned.
  EXPECT_NE(w->Create(nullptr, u"KitWnd", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE), nullptr);
  w->CenterWindow();
  w->ShowWindow(true);
  // Lays the controls out now, so that Find and Click see real positions at once.
  w->GetPaintManager().UpdateLayout();
  return w;
}

}  // namespace kittest
