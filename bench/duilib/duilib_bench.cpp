// Times what the management client's main window does most: building its
// layout and (re)building the group tree with 1,000 phone rows, each row
// with its check box, badge and three labels, then laying out and painting.
//
//   duilib_bench [SKIN.zip LAYOUT_ID]   (the real layout when a skin is given)
#include <QFile>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <string>

#include "duilib/UIlib.h"
#include "uicore/dispatch.h"

using namespace DuiLib;
using Clock = std::chrono::steady_clock;

namespace {

// The layout built when no skin is given on the command line; main looks up its TV_PhoneGroupList.
const char16_t* kInlineMain = uR"(<Window size="1150,620" caption="0,0,0,46" sizebox="10,10,10,10">
  <VerticalLayout bkcolor="#FFFFFFFF">
    <HorizontalLayout height="46" bkcolor="#FF0076F6">
      <Button name="Btn_Portrait" width="30" height="30" padding="10,8,0,0"/>
      <VerticalLayout width="120"><Label name="Lbl_Name" textcolor="#FFFFFFFF"/><Label name="Lbl_ID" textcolor="#FFFFFFFF"/></VerticalLayout>
      <Button name="Btn_Buy" text="购买云手机" width="82" height="20" padding="0,13,6,0"/>
      <Button name="Btn_Renew" text="续费云手机" width="82" height="20" padding="0,13,6,0"/>
      <Button name="Btn_Restart" text="重启" width="82" height="20" padding="0,13,6,0"/>
      <Button name="Btn_UploadFile" text="上传文件" width="82" height="20" padding="0,13,6,0"/>
      <Control/>
      <Button name="Btn_Min" width="23" height="23"/><Button name="Btn_Max" width="23" height="23"/>
      <Button name="Btn_Restore" width="16" height="16" visible="false"/><Button name="Btn_Close" width="23" height="23"/>
    </HorizontalLayout>
    <HorizontalLayout>
      <VerticalLayout width="280">
        <HorizontalLayout height="40"><RichEdit name="REdt_Search" width="150" height="22"/><Button name="Btn_Search" text="搜索"/><Button name="Btn_Refresh" text="刷新"/></HorizontalLayout>
        <HorizontalLayout height="30">
          <Option name="Chk_SortDesc" width="16" height="16"/>
          <Option name="Chk_SortName" text="名字" group="Main_SortMode" selected="true"/>
          <Option name="Chk_SortVIP" text="等级" group="Main_SortMode"/>
          <Option name="Chk_SortState" text="状态" group="Main_SortMode"/>
          <Option name="Chk_SortRemainHours" text="剩余时间" group="Main_SortMode"/>
        </HorizontalLayout>
        <TreeView name="TV_PhoneGroupList" visiblefolderbtn="true" visiblecheckbtn="false" vscrollbar="true"/>
      </VerticalLayout>
      <VerticalLayout>
        <HorizontalLayout height="40"><CheckBox name="Chk_Sync" text="同步操作" width="90"/><Option name="Chk_ScreenMode" text="切换横屏" width="90"/>
          <Combo name="Cmb_ViewMode" width="100" height="28"><ListLabelElement text="大视图" selected="true"/><ListLabelElement text="中视图"/><ListLabelElement text="小视图"/></Combo></HorizontalLayout>
        <VerticalLayout name="VL_PhoneView" inset="20,20,20,20"/>
        <HorizontalLayout height="40"><Button name="Btn_PageLast" width="26" height="26"/><Label name="Lbl_Page" text="1/1" width="60"/>
          <Button name="Btn_PageNext" width="26" height="26"/><RichEdit name="REdt_Page" width="35" height="22"/><Button name="Btn_Pagejump" text="跳转" width="40"/></HorizontalLayout>
      </VerticalLayout>
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";

// A window whose skin is whatever string it was given: the inline XML or the layout id from the
// command line.
class BenchWindow : public WindowImplBase {
 public:
  explicit BenchWindow(CDuiString skin) : skin_(std::move(skin)) {}
  // Every tag the builder hands here becomes a plain label, so a layout's own control types still
  // build.
  CControlUI* CreateControl(LPCTSTR) override { return new CLabelUI; }

 protected:
  LPCTSTR GetWindowClassName() const override { return u"MainWnd"; }
  CDuiString GetSkinFile() override { return skin_; }

 private:
  CDuiString skin_;
};

// Milliseconds from a to b.
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The main window's tree: one node per group, one node per phone.
void FillTree(CTreeViewUI* tree, int groups, int phonesPerGroup) {
  // The folder button's attributes, given to each group node through folderattr.
  const CDuiString folder =
      u"padding=\"0,0,0,0\" width=\"16\" height=\"16\" normalimage=\"file='common1/treeview_b.png' source='0,0,16,16' \" "
      u"selectedimage=\"file='common1/treeview_a.png' source='0,0,16,16' \"";
  // With main's 20 and 50: 20 groups of 50 rows, 1,000 rows of six controls each (node, check box,
  // badge, three labels).
  for (int g = 0; g < groups; ++g) {
    auto* group = new CTreeNodeUI;
    group->SetFixedHeight(30);
    group->SetAttribute(u"selitemtextcolor", u"#FF000000");
    group->SetAttribute(u"folderattr", folder);
    auto* groupCheck = new COptionUI;
    groupCheck->SetFixedWidth(245);
    groupCheck->SetAttribute(u"padding", u"0,8,5,0");
    groupCheck->SetText(CDuiString::Formatted(u"分组%d(%d)", g, phonesPerGroup));
    group->Add(groupCheck);
    for (int p = 0; p < phonesPerGroup; ++p) {
      auto* node = new CTreeNodeUI;
      node->SetFixedHeight(25);
      node->SetAttribute(u"padding", u"10,0,0,0");
      auto* check = new COptionUI;
      check->ApplyAttributeList(u"width=\"80\" padding=\"0,5,5,0\" textcolor=\"#FF4a4f54\" font=\"1012\"");
      // Numbers run on across groups: group 2, row 3 with 50 a group gives 云手机103, so every phone
      // from 0 to 999 has its own name.
      check->SetText(CDuiString::Formatted(u"云手机%d", g * phonesPerGroup + p));
      node->Add(check);
      auto* badge = new CButtonUI;
      badge->ApplyAttributeList(u"width=\"35\" height=\"14\" bkcolor=\"#FF0076F6\" textcolor=\"#FFFFFFFF\" font=\"1010\" "
                                u"align=\"center\" padding=\"0,5,0,0\" cursor=\"hand\"");
      badge->SetText(u"授权");
      node->Add(badge);
      for (const char16_t* text : {u"VIP", u"在线", u"12天"}) {
        auto* label = new CLabelUI;
        label->ApplyAttributeList(u"width=\"30\" height=\"14\" textcolor=\"#FF727272\" font=\"1012\" align=\"center\" padding=\"0,5,0,0\"");
        label->SetText(text);
        node->Add(label);
      }
      group->Add(node);
    }
    // The group joins the tree only after all its rows are in it.
    tree->Add(group);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Falls back to Qt's offscreen platform unless the caller chose one, so the bench runs without a
  // display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  uicore::EnsureApplication();
  CDuiString layout(kInlineMain);
  // A skin needs both the zip and the layout id; when the zip cannot be opened, the inline layout
  // stays in use.
  if (argc >= 3) {
    QFile f(argv[1]);
    if (f.open(QIODevice::ReadOnly)) {
      QByteArray bytes = f.readAll();
      // The zip's bytes become the resource source before Skin.xml and the layout are read from
      // it.
      CPaintManagerUI::SetResourceZip(bytes.constData(), static_cast<unsigned>(bytes.size()));
      CResourceManager::GetInstance()->LoadResource(u"Skin.xml");
      layout = CDuiString(argv[2]);
    }
  }

  // The first timed span covers building, showing and laying out the window.
  auto t0 = Clock::now();
  auto* w = new BenchWindow(layout);
  if (!w->Create(nullptr, u"MainWnd", UI_WNDSTYLE_FRAME, 0)) {
    std::fprintf(stderr, "cannot build the layout: %s\n", w->GetBuildError().ToUtf8().c_str());
    return 1;
  }
  w->ShowWindow(true, false);
  w->LayoutNow();
  auto t1 = Clock::now();
  std::printf("main window layout: built, shown and laid out in %.1f ms\n", Ms(t0, t1));

  // The cast takes the control found under this name to be a tree view.
  auto* tree = static_cast<CTreeViewUI*>(w->GetPaintManager().FindControl(u"TV_PhoneGroupList"));
  if (!tree) {
    std::fprintf(stderr, "the layout has no TV_PhoneGroupList\n");
    return 1;
  }
  // Round 1 fills an empty tree; rounds 2 and 3 first clear the previous round's 1,000 rows, so
  // they also time that clearing.
  for (int round = 0; round < 3; ++round) {
    auto a = Clock::now();
    tree->RemoveAll();
    // Pending events are handled here, so their time counts toward the clear.
    uicore::ProcessEvents();
    auto b = Clock::now();
    FillTree(tree, 20, 50);
    auto c = Clock::now();
    w->LayoutNow();
    auto d = Clock::now();
    // Rendering the host widget into an image stands for the paint and is timed as such.
    QImage shot = w->Host()->grab().toImage();
    auto e = Clock::now();
    std::printf("tree of 1,000 phone rows (round %d): clear %.1f ms, build %.1f ms, layout %.1f ms, paint %.1f ms\n",
                round + 1, Ms(a, b), Ms(b, c), Ms(c, d), Ms(d, e));
  }
  auto s0 = Clock::now();
  // Each step moves the list 250 further down, from 0 to 24,750.
  for (int i = 0; i < 100; ++i) tree->GetList()->SetScrollPos(SIZE{0, i * 250});
  auto s1 = Clock::now();
  std::printf("100 scroll steps through the tree: %.2f ms each\n", Ms(s0, s1) / 100);
  // The close is processed before delete, so its events reach a window that still exists.
  w->Close(IDCANCEL);
  uicore::ProcessEvents(20);
  delete w;
  return 0;
}
