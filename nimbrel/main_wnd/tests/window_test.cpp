// The main window offscreen against the service stand-in's demo account:
// tree, check marks, tiles and paging, search and sort, menu commands, and
// screenshots of the views for a person to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "cloudsim_harness.h"
#include "main_wnd.h"
#include "service/service_api.h"
#include "uicore/dispatch.h"
#include "uicore/testhook.h"
#include "workers/preview_files.h"
#include "workers/viewer_launch.h"

namespace {

using cloudsim::testing::kDemoPassword;
using cloudsim::testing::kDemoUser;
using cloudsim::testing::LocalCloudSim;

class MainWndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    uicore::EnsureApplication();
    // The skin archive the build made, handed to the kit as the program does.
    ASSERT_TRUE(DuiLib::CPaintManagerUI::SetResourceZip(CString(SKIN_ARCHIVE_FILE)));
    ASSERT_TRUE(DuiLib::CResourceManager::GetInstance()->LoadResource(u"Skin.xml"));
  }
  void SetUp() override {
    ASSERT_TRUE(sim.ok()) << sim.error();
    DeploymentSettings settings;
    settings.serviceBaseUrl = CString(sim.base_url());
    settings.accessToken = CString(sim.access_token());
    ConfigureService(settings);
    InitRequestHeaders();
    ASSERT_EQ(ApiLoginByPassword(CString(kDemoUser), CString(kDemoPassword)), 1);
    calls.showPrompt = [this](HWND, int mode, CString text) {
      prompts.push_back(text.ToUtf8());
      return mode == kPromptYesNo ? answer : DuiLib::IDOK;
    };
    calls.showInputWnd = [this](HWND, CString& value, CString, CString) {
      value = typed;
      return answer;
    };
    calls.launchViewer = [this](std::vector<PhoneConnectInfo> phones) {
      launched = phones;
      return 1;
    };
    calls.showMessageWnd = [this](HWND, int mode, CString, CString text) {
      prompts.push_back(text.ToUtf8());
      return mode == kPromptYesNo ? answer : DuiLib::IDOK;
    };
    calls.showBuyWnd = [this](HWND, std::vector<tagPhoneInfo> phones) { bought.push_back(Ids(phones)); };
    calls.showAuthorizationWnd = [this](HWND, tagPhoneInfo phone) { authorized.push_back(phone.id.ToUtf8()); };
  }
  static std::vector<std::string> Ids(const std::vector<tagPhoneInfo>& phones) {
    std::vector<std::string> ids;
    for (const auto& p : phones) ids.push_back(p.id.ToUtf8());
    return ids;
  }
  static int TreeIndexOf(CMainWnd* w, const char* id) {
    for (size_t i = 0; i < w->TreePhones().size(); ++i)
      if (w->TreePhones()[i].id.ToUtf8() == id) return static_cast<int>(i);
    return -1;
  }
  // The API requests to `path` since the log was last cleared.
  std::vector<Json::Value> Requests(const std::string& path) {
    std::vector<Json::Value> found;
    for (const auto& r : sim.admin().Log())
      if (r["path"].asString().find(path) != std::string::npos) found.push_back(r);
    return found;
  }
  int RelayEvents(const std::string& event) {
    int n = 0;
    const Json::Value events = sim.admin().State()["relay_events"];
    for (const auto& e : events) n += e.asString() == event;
    return n;
  }
  void ArmDrop(const std::string& path) {
    ASSERT_TRUE(sim.admin().ArmFault("drop", path));
  }
  void Resize(CMainWnd* w, int width, int height) {
    RECT rc{};
    DuiLib::GetWindowRect(w->GetHWND(), &rc);
    DuiLib::SetWindowPos(w->GetHWND(), rc.left, rc.top, width, height, false);
    uicore::ProcessEvents(20);
  }
  void TearDown() override {
    for (uicore::Window* w : uicore::Window::All()) w->Close(DuiLib::IDCANCEL);
    uicore::ProcessEvents(20);
  }
  CMainWnd* Open() {
    auto* w = new CMainWnd(calls);
    EXPECT_TRUE(w->Create(nullptr, u"MainWnd", 0x80C00000, 0x80)) << w->GetBuildError().ToUtf8();
    w->ShowWindow(true, true);
    uicore::ProcessEvents(20);
    w->Repage();
    w->RebuildTiles();
    return w;
  }
  DuiLib::CControlUI* Find(CMainWnd* w, const char16_t* name) {
    return static_cast<DuiLib::CControlUI*>(uicore::testhook::FindControl(w, QString::fromStdU16String(name)));
  }
  void Shot(uicore::Window* w, const std::string& name) {
    uicore::ProcessEvents(20);
    const char* dir = std::getenv("MAINWND_SHOTS");
    if (!dir) return;
    std::filesystem::create_directories(dir);
    uicore::testhook::Grab(w).save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
  }
  std::string Label(CMainWnd* w, const char16_t* name) { return Find(w, name)->GetText().ToUtf8(); }
  // The row of names under the row that holds `tile`.
  DuiLib::CContainerUI* NameRowOf(CMainWnd* w, DuiLib::CControlUI* tile) {
    auto* view = static_cast<DuiLib::CContainerUI*>(Find(w, u"VL_PhoneView"));
    auto* imageRow = static_cast<DuiLib::CContainerUI*>(tile->GetParent());
    return static_cast<DuiLib::CContainerUI*>(view->GetItemAt(view->GetItemIndex(imageRow) + 1));
  }
  // Each tile's name sits in the row below it, centred under the tile and
  // at least as wide as it.
  void ExpectNamesCentredUnderTiles(CMainWnd* w) {
    w->GetPaintManager().UpdateLayout();
    for (size_t i = 0; i < w->TileButtons().size(); ++i) {
      DuiLib::CButtonUI* tile = w->TileButtons()[i];
      DuiLib::CContainerUI* nameRow = NameRowOf(w, tile);
      ASSERT_NE(nameRow, nullptr);
      auto* imageRow = static_cast<DuiLib::CContainerUI*>(tile->GetParent());
      DuiLib::CControlUI* name = nameRow->GetItemAt(imageRow->GetItemIndex(tile));
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(name->GetText(), w->PagePhones()[i].name);
      const RECT t = tile->GetPos(), n = name->GetPos();
      EXPECT_EQ(t.left + t.right, n.left + n.right) << "tile " << i;
      EXPECT_GE(n.right - n.left, t.right - t.left);
      EXPECT_GE(n.top, t.bottom);
    }
  }

  LocalCloudSim sim;
  MainWndCalls calls;
  std::vector<std::string> prompts;
  std::vector<PhoneConnectInfo> launched;
  std::vector<std::vector<std::string>> bought;
  std::vector<std::string> authorized;
  CString typed;
  int answer = DuiLib::IDOK;
};

TEST_F(MainWndTest, TreeOfGroupsWithCountsAndNoTileUntilChecked) {
  CMainWnd* w = Open();
  ASSERT_EQ(w->GroupOptions().size(), 3u);
  EXPECT_EQ(w->TreePhones().size(), 12u);
  int total = 0;
  for (auto* option : w->GroupOptions()) {
    const std::string text = option->GetText().ToUtf8();
    total += std::atoi(text.substr(text.find('(') + 1).c_str());
  }
  EXPECT_EQ(total, 12);
  EXPECT_EQ(Label(w, u"Lbl_ID"), "ID：10001");
  EXPECT_TRUE(w->TileButtons().empty());
  EXPECT_EQ(Label(w, u"Lbl_Page"), "1/1");
  Shot(w, "empty");
}

// A group's box is ticked while all its phones are, also after a reload
// that rebuilt the tree; the phones' ticks survive the reload.
TEST_F(MainWndTest, GroupCheckShowsTilesAndChecksSurviveReload) {
  CMainWnd* w = Open();
  w->GroupOptions()[0]->Selected(true, true);
  const size_t checked = w->CheckedPhones().size();
  ASSERT_GT(checked, 1u);
  EXPECT_EQ(w->PagePhones().size(), std::min<size_t>(checked, 3));  // 1150 x 620, large portrait
  const CString firstId = w->CheckedPhones()[0].id;
  // A new group changes the tree's rows: the tree is built again.
  ASSERT_TRUE(Contains(PostService(u"api/Index/addPhoneGroup", u"{\"name\":\"新分组\"}").body, kMsgSuccess));
  const DuiLib::CTreeNodeUI* before = w->GroupNodes()[0];
  w->Reload();
  ASSERT_NE(w->GroupNodes()[0], before);
  ASSERT_EQ(w->CheckedPhones().size(), checked);
  EXPECT_EQ(w->CheckedPhones()[0].id, firstId);
  EXPECT_EQ(w->PagePhones().size(), std::min<size_t>(checked, 3));
  EXPECT_TRUE(w->GroupOptions()[0]->IsSelected());
  EXPECT_FALSE(w->GroupOptions()[1]->IsSelected());

  // One phone cleared: the group's box clears, its other phones stay ticked,
  // and so it stays through the next rebuild.
  w->PhoneOption(0)->Selected(false, true);
  EXPECT_FALSE(w->GroupOptions()[0]->IsSelected());
  EXPECT_EQ(w->CheckedPhones().size(), checked - 1);
  ASSERT_TRUE(Contains(PostService(u"api/Index/addPhoneGroup", u"{\"name\":\"又一个分组\"}").body, kMsgSuccess));
  w->Reload();
  EXPECT_FALSE(w->GroupOptions()[0]->IsSelected());
  EXPECT_EQ(w->CheckedPhones().size(), checked - 1);
  w->PhoneOption(0)->Selected(true, true);
  EXPECT_TRUE(w->GroupOptions()[0]->IsSelected());

  // Clearing the group's box clears its phones.
  w->GroupOptions()[0]->Selected(false, true);
  EXPECT_TRUE(w->CheckedPhones().empty());
  EXPECT_TRUE(w->TileButtons().empty());
}

// A refresh that brings the same groups and phones keeps the tree (nodes and
// ticks) as it is, its rows showing the new records; one that brings a
// change in the rows rebuilds it, keeping the checks.
TEST_F(MainWndTest, RefreshRebuildsTheTreeOnlyWhenTheListChanged) {
  CMainWnd* w = Open();
  w->GroupOptions()[0]->Selected(true, true);
  const size_t checked = w->CheckedPhones().size();
  DuiLib::CTreeNodeUI* firstNode = w->GroupNodes()[0];
  uicore::testhook::Click(Find(w, u"Btn_Refresh"));
  EXPECT_EQ(w->GroupNodes()[0], firstNode);
  EXPECT_TRUE(w->GroupOptions()[0]->IsSelected());
  EXPECT_EQ(w->CheckedPhones().size(), checked);

  // A longer name keeps its place in the name order.
  DuiLib::CTreeNodeUI* firstRow = w->PhoneNode(0);
  const tagPhoneInfo phone = w->TreePhone(0);
  const CString renamed = phone.name + u"甲";
  ASSERT_TRUE(ApiRenamePhone(phone.id, renamed).ok());
  uicore::testhook::Click(Find(w, u"Btn_Refresh"));
  EXPECT_EQ(w->GroupNodes()[0], firstNode);
  EXPECT_EQ(w->PhoneNode(0), firstRow);
  EXPECT_EQ(w->PhoneOption(0)->GetText(), renamed);
  EXPECT_EQ(w->TreePhone(0).name, renamed);
  EXPECT_EQ(w->CheckedPhones().size(), checked);

  // A group closed by hand stays closed through a rebuild.
  w->GroupNodes()[1]->SetExpanded(false);
  ASSERT_TRUE(ApiAddPhoneGroup(u"新分组").ok());
  const size_t groups = w->GroupNodes().size();
  uicore::testhook::Click(Find(w, u"Btn_Refresh"));
  EXPECT_EQ(w->GroupNodes().size(), groups + 1);
  EXPECT_EQ(w->CheckedPhones().size(), checked);
  EXPECT_TRUE(w->GroupNodes()[0]->IsExpanded());
  EXPECT_FALSE(w->GroupNodes()[1]->IsExpanded());
}

// Points the client at `sim` and logs in as the demo account.
void LogInTo(const LocalCloudSim& sim) {
  ASSERT_TRUE(sim.ok()) << sim.error();
  DeploymentSettings settings;
  settings.serviceBaseUrl = CString(sim.base_url());
  settings.accessToken = CString(sim.access_token());
  ConfigureService(settings);
  ASSERT_EQ(ApiLoginByPassword(CString(kDemoUser), CString(kDemoPassword)), 1);
}

// Phones that stream, so their details give where to reach them.
cloudsim::ServiceSettings Streaming() {
  cloudsim::ServiceSettings settings = cloudsim::testing::TestSettings();
  settings.phones = true;
  return settings;
}

// Thousands of phones: the tree makes the rows it shows (or is asked for),
// and the check marks of the others live in the window's records.
TEST_F(MainWndTest, LargeAccountMakesOnlyTheRowsInViewAndChecksTheRest) {
  cloudsim::ServiceSettings bulk = cloudsim::testing::TestSettings();
  bulk.bulk_phones = 2000;
  bulk.bulk_groups = 20;
  LocalCloudSim large(bulk);
  ASSERT_NO_FATAL_FAILURE(LogInTo(large));
  CMainWnd* w = Open();
  ASSERT_EQ(w->TreePhoneCount(), 2012u);
  EXPECT_GT(w->MadePhoneRows(), 0u);
  EXPECT_LT(w->MadePhoneRows(), 100u);

  // The last group is out of view: checking it checks its phones made or not.
  DuiLib::COptionUI* last = w->GroupOptions().back();
  last->Selected(true, true);
  const std::string text = last->GetText().ToUtf8();
  const size_t inGroup = static_cast<size_t>(std::atoi(text.substr(text.find('(') + 1).c_str()));
  ASSERT_GT(inGroup, 0u);
  EXPECT_EQ(w->CheckedCount(), inGroup);
  EXPECT_EQ(w->PagePhones().size(), 3u);
  const size_t lastPhone = w->TreePhoneCount() - 1;
  EXPECT_EQ(w->PhoneNode(lastPhone)->GetParentNode(), w->GroupNodes().back());
  EXPECT_TRUE(w->PhoneOption(lastPhone)->IsSelected());
  EXPECT_EQ(w->PhoneOption(lastPhone)->GetText(), w->TreePhone(lastPhone).name);

  // A row made later by hand counts as any other.
  w->PhoneOption(0)->Selected(true, true);
  EXPECT_EQ(w->CheckedCount(), inGroup + 1);
  EXPECT_EQ(w->CheckedPhones().front().id, w->TreePhone(0).id);
  w->PhoneOption(lastPhone)->Selected(false, true);
  EXPECT_EQ(w->CheckedCount(), inGroup);

  // A refresh keeps the checks and makes no rows beyond those in view; one
  // that rebuilds the tree for a new group keeps the scroll position.
  uicore::testhook::Click(Find(w, u"Btn_Refresh"));
  EXPECT_EQ(w->CheckedCount(), inGroup);
  EXPECT_LT(w->MadePhoneRows(), 200u);
  DuiLib::CListBodyUI* rows = static_cast<DuiLib::CTreeViewUI*>(Find(w, u"TV_PhoneGroupList"))->GetList();
  rows->SetScrollPos(SIZE{0, 5000});
  uicore::ProcessEvents(20);
  ASSERT_EQ(rows->GetScrollPos().cy, 5000);
  ASSERT_TRUE(ApiAddPhoneGroup(u"新分组").ok());
  uicore::testhook::Click(Find(w, u"Btn_Refresh"));
  uicore::ProcessEvents(20);
  EXPECT_EQ(w->GroupOptions().size(), 24u);
  EXPECT_EQ(rows->GetScrollPos().cy, 5000);
  EXPECT_EQ(w->CheckedCount(), inGroup);
  EXPECT_LT(w->MadePhoneRows(), 200u);
}

// One list request gives at most 9,999 phones: a group with more shows the
// first ones and says so, once; a group of exactly 9,999 is whole.
TEST_F(MainWndTest, AGroupBeyondOneListSaysItsListIsCut) {
  for (const int phones : {9999, 10000}) {
    cloudsim::ServiceSettings bulk = cloudsim::testing::TestSettings();
    bulk.bulk_phones = phones;
    bulk.bulk_groups = 1;
    LocalCloudSim large(bulk);
    ASSERT_NO_FATAL_FAILURE(LogInTo(large));
    prompts.clear();
    CMainWnd* w = Open();
    EXPECT_GE(w->TreePhoneCount(), 9999u);
    const std::vector<std::string> told =
        phones > 9999 ? std::vector<std::string>{"分组中的云手机超过9999台，列表只显示了前9999台。"}
                      : std::vector<std::string>{};
    EXPECT_EQ(prompts, told) << phones;
    w->Reload();
    EXPECT_EQ(prompts, told) << phones;
    w->Close(DuiLib::IDCANCEL);
    uicore::ProcessEvents(20);
  }
}

TEST_F(MainWndTest, ViewSizesOrientationsAndPaging) {
  CMainWnd* w = Open();
  for (auto* option : w->GroupOptions()) option->Selected(true, true);
  auto* combo = static_cast<DuiLib::CComboUI*>(Find(w, u"Cmb_ViewMode"));
  auto* screen = static_cast<DuiLib::COptionUI*>(Find(w, u"Chk_ScreenMode"));
  const char* names[] = {"large", "medium", "small"};
  for (int landscape = 0; landscape < 2; ++landscape) {
    for (int item = 0; item < 3; ++item) {
      combo->SelectItem(item);
      uicore::ProcessEvents(10);
      const mainwnd::TileSize expect = mainwnd::TileSizeFor(item, landscape == 0);
      EXPECT_EQ(w->TileSize().width, expect.width);
      EXPECT_EQ(w->TileSize().height, expect.height);
      EXPECT_FALSE(w->TileButtons().empty());
      ExpectNamesCentredUnderTiles(w);
      Shot(w, std::string(landscape ? "landscape_" : "portrait_") + names[item]);
    }
    if (!landscape) {
      screen->Selected(true, true);
      EXPECT_EQ(screen->GetText().ToUtf8(), "切换竖屏");
    }
  }
  combo->SelectItem(0);
  screen->Selected(false, true);
  EXPECT_EQ(screen->GetText().ToUtf8(), "切换横屏");
  // 12 phones, 3 per page.
  EXPECT_EQ(Label(w, u"Lbl_Page"), "1/4");
  uicore::testhook::Click(Find(w, u"Btn_PageNext"));
  EXPECT_EQ(w->CurrentPage(), 2);
  uicore::testhook::TypeText(Find(w, u"REdt_Page"), "4x");
  uicore::testhook::Click(Find(w, u"Btn_Pagejump"));
  EXPECT_EQ(Label(w, u"Lbl_Page"), "4/4");
  EXPECT_EQ(w->PagePhones().size(), 3u);
  uicore::testhook::Click(Find(w, u"Btn_PageNext"));
  EXPECT_EQ(w->CurrentPage(), 4);
  static_cast<DuiLib::CRichEditUI*>(Find(w, u"REdt_Page"))->SetText(u"9");
  uicore::testhook::Click(Find(w, u"Btn_Pagejump"));
  ASSERT_FALSE(prompts.empty());
  EXPECT_EQ(prompts.back(), "请输入有效页码");
}

// A page as tall as paging allows still ends above the paging bar: four rows
// of large portrait tiles in a window just tall enough for them.
TEST_F(MainWndTest, TallestPageEndsAboveThePagingBar) {
  CMainWnd* w = Open();
  for (auto* option : w->GroupOptions()) option->Selected(true, true);
  RECT rc{};
  DuiLib::GetWindowRect(w->GetHWND(), &rc);
  const int height = 170 + 4 * (380 + 30);
  DuiLib::SetWindowPos(w->GetHWND(), rc.left, rc.top, 1150, height, false);
  uicore::ProcessEvents(20);
  ASSERT_EQ(w->PagePhones().size(), 12u);  // 3 columns, 4 rows
  ExpectNamesCentredUnderTiles(w);
  const RECT area = Find(w, u"VL_PhoneView")->GetPos();
  for (DuiLib::CButtonUI* tile : w->TileButtons()) EXPECT_LE(NameRowOf(w, tile)->GetPos().bottom, area.bottom);
  Shot(w, "tallest_page");
}

// Esc leaves the main window open; Enter in the page box jumps and in the
// search box searches.
TEST_F(MainWndTest, EscapeIsIgnoredAndEnterActsInTheBoxes) {
  CMainWnd* w = Open();
  uicore::testhook::PressKey(w, 0x1B);
  uicore::ProcessEvents(20);
  ASSERT_TRUE(w->IsVisible());
  for (auto* option : w->GroupOptions()) option->Selected(true, true);
  ASSERT_EQ(Label(w, u"Lbl_Page"), "1/4");
  uicore::testhook::TypeText(Find(w, u"REdt_Page"), "3");
  uicore::testhook::PressEnterIn(Find(w, u"REdt_Page"));
  EXPECT_EQ(w->CurrentPage(), 3);
  EXPECT_TRUE(prompts.empty());
  uicore::testhook::TypeText(Find(w, u"REdt_Search"), "no such phone");
  uicore::testhook::PressEnterIn(Find(w, u"REdt_Search"));
  EXPECT_TRUE(w->TreePhones().empty());
  EXPECT_TRUE(w->TileButtons().empty());
}

TEST_F(MainWndTest, SearchRebuildsTreeWithoutChecks) {
  CMainWnd* w = Open();
  w->GroupOptions()[0]->Selected(true, true);
  const std::string page = Label(w, u"Lbl_Page");
  ASSERT_EQ(page, "1/2");
  static_cast<DuiLib::CRichEditUI*>(Find(w, u"REdt_Search"))->SetText(u"no such phone");
  uicore::testhook::Click(Find(w, u"Btn_Search"));
  EXPECT_EQ(Label(w, u"Lbl_Page"), page);
  EXPECT_TRUE(w->TreePhones().empty());
  EXPECT_EQ(w->GroupOptions().size(), 3u);
  EXPECT_NE(w->GroupOptions()[0]->GetText().Find(u"(0)"), -1);
  EXPECT_TRUE(w->TileButtons().empty());
}

// A double click opens one viewer: while it starts the tile says so and
// further clicks start nothing; once its window is up the mark goes and the
// next viewer is started ahead of time.
TEST_F(MainWndTest, ATileWhoseViewerIsStartingOpensNothingMore) {
  LocalCloudSim live(Streaming());
  ASSERT_NO_FATAL_FAILURE(LogInTo(live));
  std::set<std::string> starting;
  int launches = 0;
  int spares = 0;
  calls.keepSpareViewer = [&] { ++spares; };
  calls.launchViewer = [&](std::vector<PhoneConnectInfo> phones) {
    ++launches;
    starting.insert(phones[0].padcode.ToUtf8());
    return 1;
  };
  calls.viewerStarting = [&](CString padCode) { return starting.count(padCode.ToUtf8()) != 0; };
  CMainWnd* w = Open();
  w->GroupOptions()[0]->Selected(true, true);
  ASSERT_GE(w->TileButtons().size(), 2u);
  uicore::testhook::DoubleClick(w->TileButtons()[0]);
  uicore::testhook::Click(w->TileButtons()[0]);
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(w->TileButtons()[0]->GetText().ToUtf8(), "正在打开…");
  EXPECT_TRUE(w->TileButtons()[1]->GetText().IsEmpty());
  // The mark survives a rebuild of the tiles.
  w->RebuildTiles();
  EXPECT_EQ(w->TileButtons()[0]->GetText().ToUtf8(), "正在打开…");
  Shot(w, "viewer_starting");

  const int sparesWhileStarting = spares;
  starting.clear();
  EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return w->TileButtons()[0]->GetText().IsEmpty(); }, 10000));
  EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return spares > sparesWhileStarting; }, 10000));
  uicore::testhook::Click(w->TileButtons()[1]);
  EXPECT_EQ(launches, 2);
}

TEST_F(MainWndTest, TileClickOpensPhoneWithInStepList) {
  LocalCloudSim live(Streaming());
  ASSERT_NO_FATAL_FAILURE(LogInTo(live));
  CMainWnd* w = Open();
  w->GroupOptions()[0]->Selected(true, true);
  ASSERT_GE(w->TileButtons().size(), 2u);
  uicore::testhook::Click(w->TileButtons()[1]);
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].id, w->PagePhones()[1].id);
  static_cast<DuiLib::COptionUI*>(Find(w, u"Chk_Sync"))->Selected(true, true);
  uicore::testhook::Click(w->TileButtons()[1]);
  std::vector<std::string> expect{w->PagePhones()[1].id.ToUtf8()};
  for (const auto& p : w->CheckedPhones())
    if (p.id != w->PagePhones()[1].id) expect.push_back(p.id.ToUtf8());
  std::vector<std::string> got;
  for (const auto& p : launched) got.push_back(p.id.ToUtf8());
  EXPECT_EQ(got, expect);
  EXPECT_FALSE(launched[0].controlPort.IsEmpty());

  // The opened phone's details failing starts no viewer and says why; a
  // success without the phone's connection is no phone to open.
  const struct {
    const char* fault;
    const char* told;
  } failures[] = {{"drop", "网络连接异常，请检查网络后重试"},
                  {"bare_success", "获取云手机信息失败"},
                  {"status", "获取云手机信息失败"}};
  for (const auto& f : failures) {
    launched.clear();
    ASSERT_TRUE(live.admin().ArmFault(f.fault, "api/Index/infoPhone"));
    uicore::testhook::Click(w->TileButtons()[0]);
    EXPECT_TRUE(launched.empty()) << f.fault;
    EXPECT_EQ(prompts.back(), f.told) << f.fault;
  }
  // A phone without a stream has nothing to open either.
  ASSERT_NO_FATAL_FAILURE(LogInTo(sim));
  CMainWnd* listOnly = Open();
  listOnly->GroupOptions()[0]->Selected(true, true);
  launched.clear();
  uicore::testhook::Click(listOnly->TileButtons()[0]);
  EXPECT_TRUE(launched.empty());
  EXPECT_EQ(prompts.back(), "获取云手机信息失败");
  listOnly->Close(DuiLib::IDCANCEL);
  ASSERT_NO_FATAL_FAILURE(LogInTo(live));

  // More phones in step than the viewer takes: the user is told.
  calls.launchViewer = [](std::vector<PhoneConnectInfo>) { return kViewerSetTooLarge; };
  CMainWnd* again = Open();
  again->GroupOptions()[0]->Selected(true, true);
  uicore::testhook::Click(again->TileButtons()[0]);
  EXPECT_EQ(prompts.back(), "同步控制的手机过多，云手机无法打开，请减少勾选的手机后重试");
}

// A phone that another phone's viewer operates in step opens on its own only
// when the user, told why and from which window, agrees to take it from
// that step; otherwise nothing is opened or raised.
TEST_F(MainWndTest, APhoneOperatedInStepElsewhereOpensOnlyWhenTheUserAgrees) {
  LocalCloudSim live(Streaming());
  ASSERT_NO_FATAL_FAILURE(LogInTo(live));
  std::map<std::string, std::string> inStepOf;
  calls.viewerOperatingInStep = [&](CString padCode) {
    const auto owner = inStepOf.find(padCode.ToUtf8());
    return owner == inStepOf.end() ? CString() : CString::FromUtf8(owner->second);
  };
  CMainWnd* w = Open();
  w->GroupOptions()[0]->Selected(true, true);
  ASSERT_GE(w->TileButtons().size(), 3u);
  const tagPhoneInfo inStep = w->PagePhones()[1], owner = w->PagePhones()[2];
  inStepOf[inStep.padcode.ToUtf8()] = owner.padcode.ToUtf8();
  const std::string told =
      inStep.name.ToUtf8() + "正在" + owner.name.ToUtf8() + "的窗口中同步操作。\n单独打开将使它退出同步，是否打开？";
  answer = DuiLib::IDCANCEL;
  live.admin().ClearLog();
  uicore::testhook::Click(w->TileButtons()[1]);
  ASSERT_FALSE(prompts.empty());
  EXPECT_EQ(prompts.back(), told);
  EXPECT_TRUE(launched.empty());
  for (const auto& r : live.admin().Log())
    EXPECT_EQ(r["path"].asString().find("api/Index/infoPhone"), std::string::npos) << "details asked for a phone not opened";

  answer = DuiLib::IDOK;
  const size_t asked = prompts.size();
  uicore::testhook::Click(w->TileButtons()[1]);
  EXPECT_EQ(prompts.size(), asked + 1);
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].padcode, inStep.padcode);
  // The phone whose viewer it is opens with no question.
  launched.clear();
  uicore::testhook::Click(w->TileButtons()[2]);
  EXPECT_EQ(prompts.size(), asked + 1);
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].padcode, owner.padcode);
}

// No menu item has an icon, so no menu keeps an empty column for them: each
// item shows the menu's plain background up to its text, which starts near
// the left edge.
void ExpectNoIconColumn(DuiLib::CMenuWnd* menu) {
  ASSERT_TRUE(menu && menu->GetMenuUI());
  menu->GetPaintManager().UpdateLayout();
  const QImage shot = uicore::testhook::Grab(menu);
  for (int i = 0; i < menu->GetMenuUI()->GetCount(); ++i) {
    const RECT r = static_cast<DuiLib::CControlUI*>(menu->GetMenuUI()->GetItemAt(i))->GetPos();
    const int mid = (r.top + r.bottom) / 2;
    const QRgb plain = shot.pixel(r.left + 1, r.top + 1);
    int ink = r.left;
    while (ink < r.right && shot.pixel(ink, mid) == plain) ++ink;
    EXPECT_LT(ink - r.left, 20) << "item " << i;
    EXPECT_EQ(QColor(plain), QColor(Qt::white)) << "item " << i;
  }
}

TEST_F(MainWndTest, MenuCommandsAgainstTheService) {
  CMainWnd* w = Open();
  // The account menu, opened from the portrait as a user does.
  uicore::testhook::Click(Find(w, u"Btn_Portrait"));
  ASSERT_NE(w->CurrentMenu(), nullptr);
  ASSERT_TRUE(DuiLib::IsWindow(w->CurrentMenu()->GetHWND()));
  EXPECT_EQ(w->CurrentMenu()->GetMenuUI()->GetCount(), 3);
  Shot(w->CurrentMenu(), "account_menu");
  ExpectNoIconColumn(w->CurrentMenu());
  w->CurrentMenu()->Close(DuiLib::IDCANCEL);

  // Rename the first phone; the check marks and the new name come back.
  w->ShowPhoneMenu(0, POINT{100, 100});
  ASSERT_NE(w->CurrentMenu(), nullptr);
  EXPECT_EQ(w->CurrentMenu()->GetMenuUI()->GetCount(), 10);
  Shot(w->CurrentMenu(), "phone_menu");
  ExpectNoIconColumn(w->CurrentMenu());
  const CString id = w->TreePhones()[0].id;
  typed = u"新名字\"引号";
  w->RunMenuCommand(u"PhoneRename");
  EXPECT_EQ(prompts.back(), "编辑云手机名字成功");
  bool renamed = false;
  for (const auto& p : w->TreePhones()) renamed |= p.id == id && p.name == typed;
  EXPECT_TRUE(renamed);

  // Declined questions send nothing; the restart acts on the clicked phone.
  answer = DuiLib::IDCANCEL;
  w->ShowPhoneMenu(0, POINT{100, 100});
  w->RunMenuCommand(u"phonerestart");
  answer = DuiLib::IDOK;
  const CString code = w->TreePhones()[0].padcode;
  w->RunMenuCommand(u"PhoneRestart");
  const Json::Value events = sim.admin().State()["relay_events"];
  int reboots = 0;
  for (const auto& e : events) reboots += e.asString() == "reboot " + code.ToUtf8();
  EXPECT_EQ(reboots, 1);

  w->RunMenuCommand(u"PhoneRenew");
  EXPECT_EQ(prompts.back(), "请勾选需要续费的云手机");
  // Chosen items come as the menu's record, which the window releases.
  auto* chosen = new DuiLib::MenuCmd{};
  std::u16string(u"phoneupdate").copy(chosen->szName, 11);
  w->SendMessage(UM_MENU_COMMAND, reinterpret_cast<WPARAM>(chosen), 0);
  EXPECT_EQ(prompts.back(), "该功能不可能用");
  w->SendMessage(UM_MENU_COMMAND, 0, 0);

  // A new group, then deleting it from its menu.
  typed = u"新分组";
  w->ShowGroupMenu(0, POINT{100, 100});
  const size_t groups = w->GroupOptions().size();
  w->RunMenuCommand(u"ChangePhoneGroup");
  EXPECT_NE(w->GroupOptions()[0]->GetText().Find(u"新分组"), -1);
  EXPECT_EQ(w->GroupOptions().size(), groups);

  w->RunMenuCommand(u"Logout");
  uicore::ProcessEvents(20);
}

// A window grown to fewer pages than the current one moves back to the last
// page at that size change.
TEST_F(MainWndTest, PageFollowsTheWindowSize) {
  CMainWnd* w = Open();
  for (auto* option : w->GroupOptions()) option->Selected(true, true);
  static_cast<DuiLib::CRichEditUI*>(Find(w, u"REdt_Page"))->SetText(u"4");
  uicore::testhook::Click(Find(w, u"Btn_Pagejump"));
  ASSERT_EQ(Label(w, u"Lbl_Page"), "4/4");
  Resize(w, 1150, 170 + 2 * (380 + 30));  // 6 a page: 2 pages
  EXPECT_EQ(Label(w, u"Lbl_Page"), "2/2");
  EXPECT_EQ(w->PagePhones().size(), 6u);
  EXPECT_EQ(w->PagePhones()[0].id, w->CheckedPhones()[6].id);
}

// A preview's picture lands on the tile of the page phone whose file it is;
// one of a phone not on the page, one made for tiles of another size, and a
// refused one (an empty text) change nothing. The window decodes nothing: it
// shows the picture it is given, and tells the workers which tiles show
// theirs. New tiles ask for pictures at once; a rebuild at the same size
// keeps them; the switch to landscape asks for turned pictures for every tile.
TEST_F(MainWndTest, PreviewPictureLandsOnItsTile) {
  std::vector<PreviewPage> refreshes;
  calls.startPreviewRefresh = [&](HWND, UINT, PreviewPage page) { refreshes.push_back(std::move(page)); };
  CMainWnd* w = Open();
  EXPECT_TRUE(refreshes.empty());
  w->GroupOptions()[0]->Selected(true, true);
  ASSERT_GE(w->TileButtons().size(), 2u);
  ASSERT_EQ(refreshes.size(), 1u);
  const QSize tile(w->TileSize().width, w->TileSize().height);
  EXPECT_EQ(QSize(refreshes[0].tileWidth, refreshes[0].tileHeight), tile);
  EXPECT_FALSE(refreshes[0].landscape);
  EXPECT_EQ(refreshes[0].phones.size(), w->PagePhones().size());
  EXPECT_EQ(refreshes[0].shown, std::vector<int64_t>(w->PagePhones().size(), 0));

  auto deliver = [&](const CString& code, const QImage* picture) {
    const CString path = PreviewFilePath(u"/cache/phone_preview/", code);
    w->SendMessage(kPreviewResultMessage, reinterpret_cast<WPARAM>(&path), reinterpret_cast<LPARAM>(picture));
  };
  QImage picture(tile, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::darkGreen);
  deliver(w->PagePhones()[1].padcode, &picture);
  EXPECT_EQ(w->TileButtons()[1]->GetBkPicture().cacheKey(), picture.cacheKey());
  EXPECT_TRUE(w->TileButtons()[0]->GetBkPicture().isNull());
  EXPECT_TRUE(w->TileButtons()[1]->GetBkImage().IsEmpty()) << "no file for the window to decode";
  uicore::ProcessEvents(20);
  const RECT at = w->TileButtons()[1]->GetPos();
  EXPECT_EQ(uicore::testhook::Grab(w).pixelColor((at.left + at.right) / 2, (at.top + at.bottom) / 2),
            QColor(Qt::darkGreen));

  QImage other(tile, QImage::Format_ARGB32_Premultiplied);
  other.fill(Qt::red);
  deliver(u"AC21010010011", &other);  // not on the page
  const QImage wrongSize = other.scaled(tile.transposed());
  deliver(w->PagePhones()[0].padcode, &wrongSize);
  const CString refused;
  w->SendMessage(kPreviewResultMessage, reinterpret_cast<WPARAM>(&refused), 0);
  EXPECT_TRUE(w->TileButtons()[0]->GetBkPicture().isNull());
  EXPECT_EQ(w->TileButtons()[1]->GetBkPicture().cacheKey(), picture.cacheKey());

  // Rebuilt at the same size (a resize), the tiles keep their pictures and
  // ask only for the ones they lack.
  refreshes.clear();
  Resize(w, 1200, 640);
  EXPECT_EQ(w->TileButtons()[1]->GetBkPicture().cacheKey(), picture.cacheKey());
  ASSERT_FALSE(refreshes.empty());
  EXPECT_EQ(refreshes.back().shown[0], 0);
  EXPECT_EQ(refreshes.back().shown[1], picture.cacheKey());

  refreshes.clear();
  static_cast<DuiLib::COptionUI*>(Find(w, u"Chk_ScreenMode"))->Selected(true, true);
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_TRUE(refreshes[0].landscape);
  EXPECT_EQ(QSize(refreshes[0].tileWidth, refreshes[0].tileHeight), tile.transposed());
  EXPECT_EQ(refreshes[0].shown, std::vector<int64_t>(w->PagePhones().size(), 0));
  for (auto* button : w->TileButtons()) EXPECT_TRUE(button->GetBkPicture().isNull());
}

// A new group's name goes out as typed, quote included; the tree alone is
// rebuilt (the group shows 0 phones, every check mark is cleared) and the
// tiles stay. A failed request changes nothing and says why, as every
// request of the window does: the service's own words, a network failure,
// or else that the group was not made.
TEST_F(MainWndTest, NewGroupRebuildsOnlyTheTree) {
  CMainWnd* w = Open();
  w->GroupOptions()[0]->Selected(true, true);
  const size_t tiles = w->TileButtons().size();
  const size_t groups = w->GroupOptions().size();
  ASSERT_NE(w->NewGroupButton(), nullptr);

  const struct {
    const char* fault;
    const char16_t* name;
    const char* told;
  } failures[] = {
      {"", u"", "分组名称不能为空"},
      {"drop", u"甲", "网络连接异常，请检查网络后重试"},
      {"non_json", u"甲", "创建分组失败!"},
  };
  const Json::Value::ArrayIndex stored = sim.admin().State()["groups"].size();
  for (const auto& f : failures) {
    if (*f.fault) {
      ASSERT_TRUE(sim.admin().ArmFault(f.fault, "api/Index/addPhoneGroup"));
    }
    typed = f.name;
    uicore::testhook::Click(w->NewGroupButton());
    EXPECT_EQ(prompts.back(), f.told) << f.fault;
    EXPECT_EQ(w->GroupOptions().size(), groups) << f.fault;
  }
  EXPECT_EQ(sim.admin().State()["groups"].size(), stored);

  typed = u"甲\"乙";
  sim.admin().ClearLog();
  uicore::testhook::Click(w->NewGroupButton());
  const std::vector<Json::Value> sent = Requests("api/Index/addPhoneGroup");
  ASSERT_EQ(sent.size(), 1u);
  Json::Value body;
  ASSERT_TRUE(Json::Reader().parse(sent[0]["body"].asString(), body));
  EXPECT_EQ(body["name"].asString(), "甲\"乙");
  ASSERT_EQ(w->GroupOptions().size(), groups + 1);
  EXPECT_EQ(w->GroupOptions().back()->GetText().ToUtf8(), "甲\"乙(0)");
  EXPECT_TRUE(w->CheckedPhones().empty());
  EXPECT_EQ(w->TileButtons().size(), tiles);
}

// A badge of one's own phone opens its authorization; on a phone shared with
// this account it asks, gives the phone back and reloads.
TEST_F(MainWndTest, BadgeClicks) {
  CMainWnd* w = Open();
  const int own = TreeIndexOf(w, "1001");
  ASSERT_GE(own, 0);
  uicore::testhook::Click(w->Badge(static_cast<size_t>(own)));
  EXPECT_EQ(authorized, std::vector<std::string>{"1001"});

  answer = DuiLib::IDCANCEL;
  sim.admin().ClearLog();
  uicore::testhook::Click(w->Badge(static_cast<size_t>(TreeIndexOf(w, "2001"))));
  EXPECT_EQ(prompts.back(), "确定取消授权？");
  EXPECT_TRUE(Requests("api/Index/cancelPhoneAuth").empty());

  answer = DuiLib::IDOK;
  uicore::testhook::Click(w->Badge(static_cast<size_t>(TreeIndexOf(w, "2001"))));
  EXPECT_EQ(prompts.back(), "取消授权成功");
  EXPECT_EQ(TreeIndexOf(w, "2001"), -1);
  EXPECT_EQ(w->TreePhones().size(), 11u);
}

// Restart asks first and reboots the checked phones, none when none is
// checked. Renew offers every shown phone not shared with this account,
// checked or not, and opens the buy window with none too.
TEST_F(MainWndTest, RestartAndRenewButtons) {
  CMainWnd* w = Open();
  // Nothing ticked: nothing to ask about.
  uicore::testhook::Click(Find(w, u"Btn_Restart"));
  EXPECT_EQ(prompts, std::vector<std::string>{"请勾选需要重启的云手机"});
  EXPECT_TRUE(sim.admin().State()["relay_events"].empty());

  w->PhoneOption(0)->Selected(true, true);
  w->PhoneOption(2)->Selected(true, true);
  const std::string names = w->TreePhones()[0].name.ToUtf8() + "、" + w->TreePhones()[2].name.ToUtf8();
  uicore::testhook::Click(Find(w, u"Btn_Restart"));
  ASSERT_EQ(prompts.size(), 3u);
  EXPECT_EQ(prompts[1], "重启：" + names + "\n重启云手机能够完全关闭后台进程，恢复云手机运行的速度。重启期间云手机将无法控制。");
  EXPECT_EQ(prompts[2], "重启成功");
  EXPECT_EQ(RelayEvents("reboot " + w->TreePhones()[0].padcode.ToUtf8()), 1);
  EXPECT_EQ(RelayEvents("reboot " + w->TreePhones()[2].padcode.ToUtf8()), 1);
  EXPECT_EQ(sim.admin().State()["relay_events"].size(), 2u);
  // Without an answer nothing is known of the phones: the network is said.
  ArmDrop("api/Vcore/vCore");
  uicore::testhook::Click(Find(w, u"Btn_Restart"));
  EXPECT_EQ(prompts.back(), "网络连接异常，请检查网络后重试");
  // A refused reboot names its phone.
  ASSERT_TRUE(sim.admin().ArmFault("bare_success", "api/Vcore/vCore"));
  uicore::testhook::Click(Find(w, u"Btn_Restart"));
  EXPECT_EQ(prompts.back(), "以下云手机重启失败：" + w->TreePhones()[0].name.ToUtf8());

  uicore::testhook::Click(Find(w, u"Btn_Renew"));
  ASSERT_EQ(bought.size(), 1u);
  std::vector<std::string> expect;
  for (const auto& p : w->ShownPhones())
    if (p.id.ToUtf8() != "2001") expect.push_back(p.id.ToUtf8());
  EXPECT_EQ(bought[0], expect);
  EXPECT_EQ(w->CheckedPhones().size(), 2u);  // reloaded, marks kept

  static_cast<DuiLib::CRichEditUI*>(Find(w, u"REdt_Search"))->SetText(u"好友");
  uicore::testhook::Click(Find(w, u"Btn_Search"));
  uicore::testhook::Click(Find(w, u"Btn_Renew"));
  ASSERT_EQ(bought.size(), 2u);
  EXPECT_TRUE(bought[1].empty());
}

// The phone commands of a right-clicked phone act on it alone, whatever is
// checked; renewing the checked phones stops at one shared with this account.
TEST_F(MainWndTest, PhoneMenuActsOnTheClickedPhone) {
  CMainWnd* w = Open();
  w->GroupOptions()[0]->Selected(true, true);
  ASSERT_GE(TreeIndexOf(w, "2001"), 0);
  ASSERT_TRUE(w->PhoneOption(static_cast<size_t>(TreeIndexOf(w, "2001")))->IsSelected());
  const int clicked = TreeIndexOf(w, "1009");
  uicore::testhook::RightClick(w->PhoneNode(static_cast<size_t>(clicked)));
  ASSERT_NE(w->CurrentMenu(), nullptr);
  const std::string code = w->TreePhones()[static_cast<size_t>(clicked)].padcode.ToUtf8();
  const std::string name = w->TreePhones()[static_cast<size_t>(clicked)].name.ToUtf8();
  w->RunMenuCommand(u"PhoneFactoryReset");
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0].rfind("恢复出厂设置：" + name + "\n", 0), 0u) << prompts[0];
  EXPECT_EQ(prompts[1], "恢复出厂设置成功");
  w->RunMenuCommand(u"PhoneRestart");
  EXPECT_EQ(prompts.back(), "重启成功");
  EXPECT_EQ(RelayEvents("reset " + code), 1);
  EXPECT_EQ(RelayEvents("reboot " + code), 1);
  EXPECT_EQ(sim.admin().State()["relay_events"].size(), 2u);

  w->RunMenuCommand(u"PhoneRenew");
  EXPECT_EQ(prompts.back(), "他人授权给自己的云手机，没有权限进行续费操作");
  EXPECT_TRUE(bought.empty());
  std::vector<std::string> initialized;
  calls.showDeviceInitializeWnd = [&initialized](HWND, std::vector<tagPhoneInfo> phones) { initialized = Ids(phones); };

  // Device initialisation takes the checked phones, none refused; moving
  // the phone needs a chosen group.
  int picked = 2;
  calls.showSelectPhoneGroupWnd = [&picked](HWND, PhoneGroupInfo& group) {
    group.id = u"1";
    return picked;
  };
  CMainWnd* other = Open();
  other->ShowPhoneMenu(TreeIndexOf(other, "1009"), POINT{100, 100});
  other->RunMenuCommand(u"PhoneDeviceInit");
  EXPECT_EQ(prompts.back(), "请勾选需要刷机的云手机");
  other->GroupOptions()[0]->Selected(true, true);
  other->RunMenuCommand(u"PhoneDeviceInit");
  EXPECT_EQ(initialized.size(), 5u);
  EXPECT_EQ(initialized, Ids(other->CheckedPhones()));
  other->GroupOptions()[0]->Selected(false, true);
  sim.admin().ClearLog();
  other->RunMenuCommand(u"PhoneChangeGroup");
  EXPECT_TRUE(Requests("api/Index/mvPhonesToGroup").empty());
  picked = 1;
  other->RunMenuCommand(u"PhoneChangeGroup");
  EXPECT_EQ(prompts.back(), "移动分组成功");
  EXPECT_EQ(other->TreePhones()[static_cast<size_t>(TreeIndexOf(other, "1009"))].group_id.ToUtf8(), "1");
  other->Close(DuiLib::IDCANCEL);
  w->GroupOptions()[0]->Selected(false, true);
  w->PhoneOption(static_cast<size_t>(clicked))->Selected(true, true);
  w->RunMenuCommand(u"PhoneRenew");
  EXPECT_EQ(bought, std::vector<std::vector<std::string>>{{"1009"}});
}

// The group menu: a failed delete keeps the tree and says so; a rename goes
// out as typed; a delete that succeeds reloads without the group.
TEST_F(MainWndTest, GroupMenuCommands) {
  CMainWnd* w = Open();
  const size_t groups = w->GroupOptions().size();
  uicore::testhook::RightClick(w->GroupNodes()[2]);
  ASSERT_NE(w->CurrentMenu(), nullptr);
  EXPECT_EQ(w->CurrentMenu()->GetMenuUI()->GetCount(), 2);

  typed = u"测\"试";
  w->RunMenuCommand(u"changephonegroup");
  EXPECT_EQ(w->GroupOptions()[2]->GetText().ToUtf8().rfind("测\"试(", 0), 0u);

  ArmDrop("api/Index/delPhoneGroup");
  w->RunMenuCommand(u"DeletePhoneGroup");
  EXPECT_EQ(prompts.back(), "网络连接异常，请检查网络后重试");
  ASSERT_TRUE(sim.admin().ArmFault("non_json", "api/Index/delPhoneGroup"));
  w->RunMenuCommand(u"DeletePhoneGroup");
  EXPECT_EQ(prompts.back(), "删除该分组失败");
  EXPECT_EQ(w->GroupOptions().size(), groups);
  w->RunMenuCommand(u"DeletePhoneGroup");
  EXPECT_EQ(w->GroupOptions().size(), groups - 1);
}

// With the service unreachable a refresh keeps the tree, the ticks and the
// tiles and says so once; back again, the same phones keep their ticks.
TEST_F(MainWndTest, AnUnreachableServiceKeepsWhatIsShownAndSaysSo) {
  CMainWnd* w = Open();
  w->GroupOptions()[0]->Selected(true, true);
  const std::vector<tagPhoneInfo> checked = w->CheckedPhones();
  const size_t rows = w->TreePhoneCount();
  const size_t tiles = w->TileButtons().size();
  ASSERT_GT(tiles, 0u);
  Json::Value down;
  down["kind"] = "refuse";
  ASSERT_TRUE(sim.admin().ArmFault(down));
  uicore::testhook::Click(Find(w, u"Btn_Refresh"));
  EXPECT_EQ(prompts, std::vector<std::string>{"网络连接异常，请检查网络后重试"});
  EXPECT_EQ(w->TreePhoneCount(), rows);
  EXPECT_EQ(w->TileButtons().size(), tiles);
  EXPECT_EQ(Ids(w->CheckedPhones()), Ids(checked));
  ASSERT_TRUE(sim.admin().ClearFaults());
  // The listener opens again.
  std::vector<PhoneGroupInfo> groups;
  for (int tries = 0; tries < 100 && !ApiListPhoneGroup(groups); ++tries) uicore::ProcessEvents(20);
  uicore::testhook::Click(Find(w, u"Btn_Refresh"));
  EXPECT_EQ(prompts.size(), 1u) << prompts.back();
  EXPECT_EQ(Ids(w->CheckedPhones()), Ids(checked));
  EXPECT_EQ(w->TileButtons().size(), tiles);
}

// The phone lists that do not come are said once the window shows: the
// groups that answered show their phones.
TEST_F(MainWndTest, PhoneListsThatFailAreSaidAfterTheWindowShows) {
  ArmDrop("api/Index/listPhones");
  CMainWnd* w = Open();
  uicore::ProcessEvents(30);
  EXPECT_EQ(prompts, std::vector<std::string>{"云手机列表获取失败，请检查网络后重试"});
  EXPECT_EQ(w->GroupOptions().size(), 3u);
  EXPECT_GT(w->TreePhoneCount(), 0u);
}

// A token the service no longer knows ends the session as a logout, with a
// word, however the refusal is met: a refresh, or a worker's request.
TEST_F(MainWndTest, ARefusedSessionReturnsToTheLogin) {
  CMainWnd* w = Open();
  const HWND first = w->GetHWND();
  SetApiAuthToken(u"expired0token");
  uicore::testhook::Click(Find(w, u"Btn_Refresh"));
  uicore::ProcessEvents(20);
  EXPECT_EQ(prompts, std::vector<std::string>{"登录已失效，请重新登录"});
  EXPECT_FALSE(DuiLib::IsWindow(first));

  ASSERT_EQ(ApiLoginByPassword(CString(kDemoUser), CString(kDemoPassword)), 1);
  CMainWnd* second = Open();
  const HWND hwnd = second->GetHWND();
  SetApiAuthToken(u"expired1token");
  std::vector<PhoneGroupInfo> groups;
  ApiListPhoneGroup(groups);  // as a preview worker's request would
  second->SendMessage(DuiLib::WM_TIMER, TIMER_PREVIEW_REFRESH, 0);
  uicore::ProcessEvents(20);
  EXPECT_EQ(prompts.size(), 2u);
  EXPECT_FALSE(DuiLib::IsWindow(hwnd));
}

}  // namespace
