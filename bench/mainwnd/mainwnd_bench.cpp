// The main window at an account of 10,012 phones in 100 groups (plus the
// demo's own), against an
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

// Resident memory of this process, in kilobytes.
long ResidentKb() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  long kb = 0;
  char line[256];
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
  std::fclose(status);
  return kb;
}

void PrintAgainstGoal(const char* what, double ms, double goalMs) {
  std::printf("%-34s %8.1f ms   goal <= %.0f ms%s\n", what, ms, goalMs, ms <= goalMs ? "" : "   (over)");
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

  // The empty account's cost: the process with the kit, the skin and a
  // window, before the phones arrive.
  const long emptyKb = ResidentKb();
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
  const size_t phones = w->TreePhones().size();
  std::printf("phones in tree: %zu in %zu groups\n", phones, w->GroupOptions().size());
  PrintAgainstGoal("login to usable main window:", open, 1000);
  const double perPhoneKb = phones ? static_cast<double>(ResidentKb() - emptyKb) / static_cast<double>(phones) : 0;
  std::printf("%-34s %8.2f KB   goal <= 2 KB a phone%s\n", "resident above the empty account:", perPhoneKb,
              perPhoneKb <= 2 ? "" : "   (over)");
  PrintAgainstGoal("tree rebuild:", Millis([&] { w->RebuildTree(); }), 300);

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
  std::printf("refresh with %zu checked:\n", w->CheckedPhones().size());
  PrintAgainstGoal("  refresh:", Millis([&] { uicore::testhook::Click(uicore::testhook::FindControl(w, "Btn_Refresh")); }),
                   300);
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
