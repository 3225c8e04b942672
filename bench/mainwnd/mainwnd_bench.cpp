// The main window at an account of 10,000 phones in 100 groups, against an
// in-process cloudsim: login to a usable window, tree rebuild, sort, search
// and page change, then the threads alive while the page's previews refresh.
// Prints milliseconds and counts; asserts nothing.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "cloudsim_harness.h"
#include "main_wnd.h"
#include "service/service_api.h"
#include "uicore/dispatch.h"
#include "uicore/testhook.h"
#include "workers/preview_refresh.h"

namespace {

double Millis(const std::function<void()>& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

size_t ThreadsAlive() {
  std::error_code error;
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task", error),
                                           std::filesystem::directory_iterator()));
}

}  // namespace

int main(int argc, char** argv) {
  uicore::EnsureApplication();
  if (!DuiLib::CPaintManagerUI::SetResourceZip(CString(argc > 1 ? argv[1] : SKIN_ARCHIVE_FILE)) ||
      !DuiLib::CResourceManager::GetInstance()->LoadResource(u"Skin.xml")) {
    std::fprintf(stderr, "skin archive not readable\n");
    return 1;
  }
  cloudsim::ServiceSettings settings = cloudsim::testing::TestSettings();
  settings.bulk_phones = 10000;
  settings.bulk_groups = 100;
  cloudsim::testing::LocalCloudSim sim(settings);
  if (!sim.ok()) {
    std::fprintf(stderr, "cloudsim: %s\n", sim.error().c_str());
    return 1;
  }
  DeploymentSettings deployment;
  deployment.serviceBaseUrl = CString(sim.base_url());
  deployment.accessToken = CString(sim.access_token());
  ConfigureService(deployment);
  InitRequestHeaders();

  CMainWnd* w = nullptr;
  const double open = Millis([&] {
    ApiLoginByPassword(u"demo", u"demo123");
    MainWndCalls calls;
    calls.startPreviewRefresh = [](HWND window, UINT message, std::vector<tagPhoneInfo> phones) {
      StartPreviewRefresh(window, message, std::move(phones));
    };
    w = new CMainWnd(calls);
    w->Create(nullptr, u"MainWnd", 0x80C00000, 0x80);
    w->ShowWindow(true, true);
    uicore::ProcessEvents(0);
  });
  std::printf("phones in tree: %zu\n", w->TreePhones().size());
  std::printf("login to usable main window: %.1f ms\n", open);
  std::printf("tree rebuild: %.1f ms\n", Millis([&] { w->RebuildTree(); }));

  std::vector<tagPhoneInfo> all = w->ShownPhones();
  for (auto key : {mainwnd::SortKey::Name, mainwnd::SortKey::State, mainwnd::SortKey::RemainHours}) {
    std::printf("sort (key %d, descending): %.1f ms\n", static_cast<int>(key),
                Millis([&] { mainwnd::FilterAndSort(all, u"", key, true); }));
  }
  std::printf("search: %.1f ms\n", Millis([&] { mainwnd::FilterAndSort(all, u"1", mainwnd::SortKey::Name, false); }));
  std::printf("search + tree rebuild (window): %.1f ms\n", Millis([&] {
                uicore::testhook::Click(uicore::testhook::FindControl(w, "Btn_Search"));
              }));

  DuiLib::COptionUI* firstGroup = w->GroupOptions().front();
  std::printf("group check (%s): %.1f ms\n", firstGroup->GetText().ToUtf8().c_str(),
              Millis([&] { firstGroup->Selected(true, true); }));
  for (auto* option : w->PhoneOptions()) option->Selected(true, false);
  w->Repage();
  w->RebuildTiles();
  std::printf("refresh with %zu checked: %.1f ms\n", w->CheckedPhones().size(), Millis([&] {
                uicore::testhook::Click(uicore::testhook::FindControl(w, "Btn_Refresh"));
              }));
  std::printf("page change with %zu checked: %.1f ms\n", w->CheckedPhones().size(), Millis([&] {
                uicore::testhook::Click(uicore::testhook::FindControl(w, "Btn_PageNext"));
              }));

  // The window's own timer refreshes the page every 1.5 s; four rounds.
  const size_t before = ThreadsAlive();
  size_t most = before;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  while (std::chrono::steady_clock::now() < end) {
    uicore::ProcessEvents(10);
    most = std::max(most, ThreadsAlive());
  }
  std::printf("threads: %zu before preview refresh, at most %zu during 4 rounds over %zu tiles\n", before, most,
              w->PagePhones().size());
  w->Close(2);
  uicore::ProcessEvents(20);
  return 0;
}
