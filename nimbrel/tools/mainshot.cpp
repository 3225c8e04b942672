// mainshot: the logged-in main window offscreen, as a user sees it, in PNG
// files: the three view sizes in portrait and landscape with live previews,
// the account, group and phone menus and the view-mode list open, caption
// buttons under the pointer, a tall, a large and a maximised window, search
// results and the empty states, the account's dialogs over it (buy, renew,
// purchase history, authorization, device initialisation); then full pages of an account with more
// phones than a page holds. It logs in to cloudsims started in this process
// (the demo account), so no service or display is needed. The previews land
// in the preview cache beside the program.
//
//   mainshot [--out DIR]     (default: mainshots)
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "authorization_wnd.h"
#include "buy_wnd.h"
#include "cloudsim_harness.h"
#include "device_initialize_wnd.h"
#include "main_wnd.h"
#include "purchase_history_wnd.h"
#include "service/service_api.h"
#include "skinpack.h"
#include "uicore/dispatch.h"
#include "uicore/testhook.h"
#include "workers/preview_refresh.h"

namespace {

using uicore::testhook::Grab;
using uicore::testhook::WaitUntil;

constexpr int kPreviewDeadlineMs = 60000;

struct Shooter {
  QDir folder;
  CMainWnd* window = nullptr;
  int failures = 0;
  bool previewsLost = false;

  DuiLib::CControlUI* Find(const char16_t* name) const {
    return static_cast<DuiLib::CControlUI*>(
        uicore::testhook::FindControl(window, QString::fromStdU16String(name)));
  }

  bool Save(const QImage& picture, const QString& name) {
    const QString path = folder.filePath(name + ".png");
    if (picture.isNull() || !picture.save(path)) {
      std::fprintf(stderr, "mainshot: cannot write %s\n", qPrintable(path));
      ++failures;
      return false;
    }
    std::printf("%s (%dx%d)\n", qPrintable(path), picture.width(), picture.height());
    return true;
  }

  void Settle(int ms = 150) { uicore::ProcessEvents(ms); }

  // The tiles of the page that show no preview yet.
  int MissingPreviews() const {
    const auto& tiles = window->TileButtons();
    return static_cast<int>(std::count_if(tiles.begin(), tiles.end(),
                                          [](const DuiLib::CButtonUI* tile) { return tile->GetBkPicture().isNull(); }));
  }

  // Every tile of the page shows its preview; one that never comes fails the
  // run, whose later pictures are then taken without waiting again. The
  // deadline is generous: a refresh asks for each phone's picture in turn,
  // and a busy machine may take a few rounds for a full page.
  void WaitForPreviews() {
    if (previewsLost || WaitUntil([this] { return MissingPreviews() == 0; }, kPreviewDeadlineMs)) return;
    std::fprintf(stderr, "mainshot: %d of %zu previews did not arrive\n", MissingPreviews(),
                 window->TileButtons().size());
    previewsLost = true;
    ++failures;
  }

  void ShootWindow(const QString& name) {
    window->GetPaintManager().UpdateLayout();
    Settle();
    Save(Grab(window), name);
  }

  // The main window with a pop-up (menu, drop-down) painted where it stands.
  void ShootWithPopup(uicore::Window* popup, const QString& name) {
    if (!popup) {
      std::fprintf(stderr, "mainshot: no pop-up for %s\n", qPrintable(name));
      ++failures;
      return;
    }
    Settle();
    QImage picture = Grab(window);
    RECT main{}, at{};
    DuiLib::GetWindowRect(window->GetHWND(), &main);
    DuiLib::GetWindowRect(popup->GetHWND(), &at);
    {
      QPainter painter(&picture);
      painter.drawImage(QPoint(at.left - main.left, at.top - main.top), Grab(popup));
    }
    Save(picture, name);
  }

  // The open menu with the pointer resting on its item `hot`.
  void ShootMenu(const QString& name, int hot) {
    DuiLib::CMenuWnd* menu = window->CurrentMenu();
    if (menu && menu->GetMenuUI()) {
      menu->GetPaintManager().UpdateLayout();
      if (auto* item = static_cast<DuiLib::CControlUI*>(menu->GetMenuUI()->GetItemAt(hot)))
        uicore::testhook::Hover(item, true);
    }
    ShootWithPopup(menu, name);
    if (menu) menu->Close(DuiLib::IDCANCEL);
    Settle();
  }

  // The three view sizes in portrait, then in landscape (left selected),
  // numbered from `first`.
  void ShootEveryView(DuiLib::CComboUI* viewMode, DuiLib::COptionUI* screenMode, int first, const QString& tag) {
    const char* sizes[] = {"large", "medium", "small"};
    for (int landscape = 0; landscape < 2; ++landscape) {
      if (landscape) screenMode->Selected(true, true);
      for (int item = 0; item < 3; ++item) {
        viewMode->SelectItem(item);
        WaitForPreviews();
        ShootWindow(QString("%1_%2%3_%4").arg(first + landscape * 3 + item, 2, 10, QChar('0'))
                        .arg(tag, landscape ? "landscape" : "portrait", sizes[item]));
      }
    }
  }

  // The centre of a control in screen coordinates, where a user would click.
  POINT ScreenCentre(DuiLib::CControlUI* control) const {
    RECT main{};
    DuiLib::GetWindowRect(window->GetHWND(), &main);
    const RECT pos = control->GetPos();
    return POINT{main.left + (pos.left + pos.right) / 2, main.top + (pos.top + pos.bottom) / 2};
  }

  void Resize(int width, int height) {
    RECT rc{};
    DuiLib::GetWindowRect(window->GetHWND(), &rc);
    DuiLib::SetWindowPos(window->GetHWND(), rc.left, rc.top, width, height, false);
    Settle();
  }
};

void CheckAll(CMainWnd* window) {
  for (DuiLib::COptionUI* option : window->GroupOptions()) option->Selected(true, true);
}

// A dialog of the account over the main window, as its command opens it;
// `prepare` brings it to the page to show.
template <class Dialog>
void ShootDialog(Shooter& shots, Dialog* dialog, const char16_t* name, const QString& file,
                 const std::function<void(Dialog*)>& prepare = {}) {
  if (!dialog->Create(shots.window->GetHWND(), name, 0x80C00000, 0x80)) {
    std::fprintf(stderr, "mainshot: %s does not build\n", qPrintable(file));
    ++shots.failures;
    return;
  }
  dialog->CenterWindow();
  dialog->ShowWindow(true, true);
  shots.Settle();
  if (prepare) prepare(dialog);
  shots.ShootWithPopup(dialog, file);
  dialog->Close(DuiLib::IDCANCEL);
  shots.Settle();
}

void ClickOn(DuiLib::WindowImplBase* dialog, const char16_t* name) {
  if (auto* control = dialog->GetPaintManager().FindControl(name)) uicore::testhook::Click(control);
  uicore::ProcessEvents(50);
}

void TakeAccountWindows(Shooter& shots) {
  const PromptFunction print = [](HWND, int, CString text) {
    std::printf("prompt: %s\n", text.ToUtf8().c_str());
    return 1;
  };
  std::vector<tagPhoneInfo> phones;  // the first group's, whatever the main window's search shows
  ApiListPhones(phones, u"1");
  const std::vector<tagPhoneInfo> firstFour(phones.begin(), phones.begin() + std::min<size_t>(4, phones.size()));
  ShootDialog<CBuyWnd>(shots, new CBuyWnd({}, print), u"BuyWnd", "19_buy_products");
  ShootDialog<CBuyWnd>(shots, new CBuyWnd({}, print), u"BuyWnd", "19_buy_plans",
                       [](CBuyWnd* w) { ClickOn(w, u"Btn_BuyVip"); });
  ShootDialog<CBuyWnd>(shots, new CBuyWnd(firstFour, print), u"BuyWnd", "19_renew_list",
                       [](CBuyWnd* w) { ClickOn(w, u"Chk_PhoneListSelectAll"); });
  ShootDialog<CPurchaseHistoryWnd>(shots, new CPurchaseHistoryWnd, u"PurchaseHistoryWnd", "19_purchase_history");
  for (const tagPhoneInfo& phone : phones) {
    if (phone.id != CString(u"1001") && phone.id != CString(u"1004")) continue;
    ShootDialog<CAuthorizationWnd>(shots, new CAuthorizationWnd(phone, print), u"AuthorizationWnd",
                                   "19_authorization_" + QString::fromStdU16String(phone.id.str()));
  }
  ShootDialog<CDeviceInitializeWnd>(shots, new CDeviceInitializeWnd(firstFour, print), u"DeviceInitializeWnd",
                                    "19_device_initialize");
}

void TakeDemo(Shooter& shots) {
  CMainWnd* w = shots.window;
  auto* combo = static_cast<DuiLib::CComboUI*>(shots.Find(u"Cmb_ViewMode"));
  auto* screen = static_cast<DuiLib::COptionUI*>(shots.Find(u"Chk_ScreenMode"));
  if (!combo || !screen) {
    std::fprintf(stderr, "mainshot: the layout lacks the view controls\n");
    ++shots.failures;
    return;
  }
  shots.ShootWindow("01_after_login");

  CheckAll(w);
  shots.ShootEveryView(combo, screen, 2, "");
  screen->Selected(false, true);
  combo->SelectItem(0);
  uicore::testhook::Click(shots.Find(u"Btn_PageNext"));
  shots.WaitForPreviews();
  shots.ShootWindow("08_portrait_large_page2");

  // The pointer on caption buttons.
  for (const char16_t* name : {u"Btn_Buy", u"Btn_Close"}) {
    uicore::testhook::Hover(shots.Find(name), true);
    shots.ShootWindow(QString("09_hover_%1").arg(QString::fromStdU16String(name)));
    uicore::testhook::Hover(shots.Find(name), false);
  }

  uicore::testhook::Click(shots.Find(u"Btn_Portrait"));
  shots.ShootMenu("09_account_menu", 1);
  if (!w->GroupNodes().empty()) {
    w->ShowGroupMenu(0, shots.ScreenCentre(w->GroupNodes()[0]));
    shots.ShootMenu("10_group_menu", 0);
  }
  if (w->TreePhoneCount() > 0) {
    w->ShowPhoneMenu(0, shots.ScreenCentre(w->PhoneNode(0)));
    shots.ShootMenu("11_phone_menu", 2);
  }
  if (combo->Activate()) {
    shots.ShootWithPopup(uicore::testhook::FindWindow("ComboDropWnd"), "12_view_mode_open");
    combo->CloseDropDown();
    shots.Settle();
  }

  // The layout's minimum width, taller.
  shots.Resize(1150, 900);
  shots.WaitForPreviews();
  shots.ShootWindow("13_narrow_tall");
  shots.Resize(1600, 1000);
  shots.WaitForPreviews();
  shots.ShootWindow("14_large_window");
  shots.Resize(1150, 620);
  uicore::testhook::Click(shots.Find(u"Btn_Max"));
  shots.WaitForPreviews();
  shots.ShootWindow("15_maximised");
  uicore::testhook::Click(shots.Find(u"Btn_Restore"));
  shots.Settle();

  static_cast<DuiLib::CRichEditUI*>(shots.Find(u"REdt_Search"))->SetText(u"2");
  uicore::testhook::Click(shots.Find(u"Btn_Search"));
  shots.ShootWindow("16_search_unchecked");
  CheckAll(w);
  shots.WaitForPreviews();
  shots.ShootWindow("17_search_checked");
  static_cast<DuiLib::CRichEditUI*>(shots.Find(u"REdt_Search"))->SetText(u"no such phone");
  uicore::testhook::Click(shots.Find(u"Btn_Search"));
  shots.ShootWindow("18_search_nothing");
  TakeAccountWindows(shots);
}

void TakeFullPages(Shooter& shots) {
  CMainWnd* w = shots.window;
  auto* combo = static_cast<DuiLib::CComboUI*>(shots.Find(u"Cmb_ViewMode"));
  auto* screen = static_cast<DuiLib::COptionUI*>(shots.Find(u"Chk_ScreenMode"));
  if (!combo || !screen || w->GroupOptions().empty()) return;
  w->GroupOptions().back()->Selected(true, true);
  shots.ShootEveryView(combo, screen, 20, "full_");
  uicore::testhook::Click(shots.Find(u"Btn_PageNext"));
  shots.WaitForPreviews();
  shots.ShootWindow("26_full_landscape_small_page2");
  shots.Resize(1400, 900);
  shots.WaitForPreviews();
  shots.ShootWindow("27_full_landscape_small_1400x900");
  uicore::testhook::Click(shots.Find(u"Btn_PageLast"));
  shots.Resize(1920, 1000);
  shots.WaitForPreviews();
  shots.ShootWindow("28_full_landscape_small_1920x1000");
}

// Logs in to a fresh cloudsim, opens the main window, runs `take` on it and
// closes it. False when the service, the login or the window fails.
bool Session(Shooter& shots, cloudsim::ServiceSettings settings, const std::function<void(Shooter&)>& take) {
  settings.phones = true;  // live screens for the previews
  auto* sim = new cloudsim::testing::LocalCloudSim(settings);  // outlives late preview workers
  if (!sim->ok()) {
    std::fprintf(stderr, "mainshot: cloudsim does not start: %s\n", sim->error().c_str());
    return false;
  }
  DeploymentSettings deployment;
  deployment.serviceBaseUrl = CString(sim->base_url());
  deployment.accessToken = CString(sim->access_token());
  ConfigureService(deployment);
  InitRequestHeaders();
  if (ApiLoginByPassword(CString(cloudsim::testing::kDemoUser), CString(cloudsim::testing::kDemoPassword)) != 1) {
    std::fprintf(stderr, "mainshot: the demo login is refused\n");
    return false;
  }
  MainWndCalls calls;
  calls.showPrompt = [](HWND, int, CString text) {
    std::printf("prompt: %s\n", text.ToUtf8().c_str());
    return 1;
  };
  calls.startPreviewRefresh = StartPreviewRefresh;
  shots.window = new CMainWnd(calls);
  if (!shots.window->Create(nullptr, u"MainWnd", 0x80C00000, 0x80)) {
    std::fprintf(stderr, "mainshot: the main window does not build: %s\n",
                 shots.window->GetBuildError().ToUtf8().c_str());
    return false;
  }
  shots.window->ShowWindow(true, true);
  shots.Settle();
  take(shots);
  shots.window->Close(DuiLib::IDCANCEL);
  shots.window = nullptr;
  shots.Settle();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::string out = "mainshots";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else {
      std::fprintf(stderr, "usage: mainshot [--out DIR]\n");
      return 2;
    }
  }
  Shooter shots{QDir(QString::fromLocal8Bit(out.c_str()))};
  if (!QDir().mkpath(shots.folder.path())) {
    std::fprintf(stderr, "mainshot: cannot create %s\n", out.c_str());
    return 1;
  }
  if (Skp_Init() != 1) {
    std::fprintf(stderr, "mainshot: the skin archive does not load\n");
    return 1;
  }
  bool ran = Session(shots, cloudsim::testing::TestSettings(), TakeDemo);
  // An account with more phones than a page holds, in one extra group.
  cloudsim::ServiceSettings many = cloudsim::testing::TestSettings();
  many.bulk_phones = 150;
  many.bulk_groups = 1;
  ran = ran && Session(shots, many, TakeFullPages);
  // Preview workers may still be on their way: end without destructors.
  std::fflush(nullptr);
  std::quick_exit(ran && shots.failures == 0 ? 0 : 1);
}
