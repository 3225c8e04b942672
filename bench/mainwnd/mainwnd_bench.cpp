// The main window at an account of 10,012 phones in 100 groups (plus the
// demo's own), against an
// in-process cloudsim: login to a usable window, tree rebuild, sort, search
// and page change, then the threads alive while the page's previews refresh.
// Prints milliseconds and counts beside the goals, with where the time and
// the memory go; asserts nothing. Resident memory is read after returning
// freed memory to the system, so it counts what the window holds.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <malloc.h>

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

// What the records hold: each record and the text its fields keep on the heap.
size_t RecordBytes(const std::vector<tagPhoneInfo>& phones) {
  size_t bytes = 0;
  for (const tagPhoneInfo& p : phones) {
    bytes += sizeof p;
    for (const CString* field : {&p.id, &p.padcode, &p.name, &p.order_id, &p.status, &p.create_time, &p.group_id,
                                 &p.remain_hours, &p.auth_user_id, &p.auth_code, &p.auth_type_id, &p.user_id}) {
      const std::u16string& text = field->str();
      if (text.capacity() > std::u16string().capacity()) bytes += (text.capacity() + 1) * sizeof(char16_t);
    }
  }
  return bytes;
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

  MainWndCalls calls;
  calls.startPreviewRefresh = StartPreviewRefresh;
  // The empty account's cost: the process once it has shown the main
  // window of the seed's second account, of a few phones, and closed it.
  // That first window also pays for the kit's and the skin's first use,
  // which the login window pays in the program.
  ApiLoginByPassword(u"friend", u"friend123");
  auto* few = new CMainWnd(calls);
  const double firstWindow = Millis([&] {
    few->Create(nullptr, u"MainWnd", 0x80C00000, 0x80);
    few->ShowWindow(true, true);
    uicore::ProcessEvents(0);
  });
  few->Close(DuiLib::IDCANCEL);
  uicore::ProcessEvents(20);
  malloc_trim(0);
  const long emptyKb = ResidentKb();
  CMainWnd* w = nullptr;
  double login = 0, built = 0;
  const double open = Millis([&] {
    login = Millis([&] { ApiLoginByPassword(u"demo", u"demo123"); });
    w = new CMainWnd(calls);
    built = Millis([&] { w->Create(nullptr, u"MainWnd", 0x80C00000, 0x80); });
    w->ShowWindow(true, true);
    uicore::ProcessEvents(0);
  });
  const size_t phones = w->TreePhoneCount();
  malloc_trim(0);
  const long openKb = ResidentKb();
  // What the window's reload asks and reads, measured apart on the same
  // account: the requests and the reading of their answers.
  std::vector<tagPhoneInfo> fetched;
  const double lists = Millis([&] {
    std::vector<PhoneGroupInfo> groups;
    std::vector<OrderInfo> orders;
    std::vector<ComboInfo> combos;
    ApiListPhoneGroup(groups);
    ApiListOrder(orders);
    ApiListCombo(combos);
    for (const PhoneGroupInfo& group : groups) {
      std::vector<tagPhoneInfo> listed;
      ApiListPhones(listed, group.id);
      fetched.insert(fetched.end(), listed.begin(), listed.end());
    }
  });
  const double sorting =
      Millis([&] { (void)mainwnd::FilterAndSortOrder(fetched, u"", mainwnd::SortKey::Name, false); });
  const size_t recordBytes = RecordBytes(fetched);
  fetched = {};
  malloc_trim(0);
  std::printf("phones in tree: %zu in %zu groups\n", phones, w->GroupOptions().size());
  PrintAgainstGoal("login to usable main window:", open, 1000);
  std::printf("  login request                    %8.1f ms\n", login);
  std::printf("  window built with its reload     %8.1f ms\n", built);
  std::printf("    list requests and reading, one at a time  %8.1f ms   (measured apart)\n", lists);
  std::printf("    filter and sort                %8.1f ms   (measured apart)\n", sorting);
  std::printf("  shown, laid out and painted      %8.1f ms\n", open - login - built);
  std::printf("  (first window of the process, few phones, cold skin: %.1f ms)\n", firstWindow);
  const double perPhoneKb = phones ? static_cast<double>(openKb - emptyKb) / static_cast<double>(phones) : 0;
  std::printf("%-34s %8.2f KB   goal <= 2 KB a phone%s\n", "resident above the empty account:", perPhoneKb,
              perPhoneKb <= 2 ? "" : "   (over)");
  std::printf("  phone records                    %8.2f KB a phone\n",
              phones ? static_cast<double>(recordBytes) / 1024.0 / static_cast<double>(phones) : 0);
  std::printf("  rows, indices, allocator         %8.2f KB a phone\n",
              perPhoneKb - (phones ? static_cast<double>(recordBytes) / 1024.0 / static_cast<double>(phones) : 0));
  std::printf("  phone rows made                  %8zu of %zu\n", w->MadePhoneRows(), phones);
  PrintAgainstGoal("tree rebuild:", Millis([&] {
                     w->RebuildTree();
                     uicore::ProcessEvents(0);
                   }),
                   300);

  std::vector<tagPhoneInfo> all = w->ShownPhones();
  for (auto key : {mainwnd::SortKey::Name, mainwnd::SortKey::State, mainwnd::SortKey::RemainHours}) {
    std::printf("sort (key %d, descending): %.1f ms\n", static_cast<int>(key),
                Millis([&] { (void)mainwnd::FilterAndSortOrder(all, u"", key, true); }));
  }
  std::printf("search: %.1f ms\n", Millis([&] { (void)mainwnd::FilterAndSortOrder(all, u"1", mainwnd::SortKey::Name, false); }));
  std::printf("search + tree rebuild (window): %.1f ms\n", Millis([&] {
                uicore::testhook::Click(uicore::testhook::FindControl(w, "Btn_Search"));
              }));

  DuiLib::COptionUI* firstGroup = w->GroupOptions().front();
  std::printf("group check (%s): %.1f ms\n", firstGroup->GetText().ToUtf8().c_str(),
              Millis([&] { firstGroup->Selected(true, true); }));
  std::printf("every group checked: %.1f ms\n", Millis([&] {
                for (auto* option : w->GroupOptions()) option->Selected(true, true);
              }));
  uicore::ProcessEvents(0);
  const double listsAgain = Millis([&] {
    std::vector<PhoneGroupInfo> groups;
    ApiListPhoneGroup(groups);
    for (const PhoneGroupInfo& group : groups) {
      std::vector<tagPhoneInfo> listed;
      ApiListPhones(listed, group.id);
    }
  });
  std::printf("refresh with %zu checked:\n", w->CheckedCount());
  double repaint = 0;
  PrintAgainstGoal("  refresh:", Millis([&] {
                     uicore::testhook::Click(uicore::testhook::FindControl(w, "Btn_Refresh"));
                     repaint = Millis([] { uicore::ProcessEvents(0); });
                   }),
                   300);
  std::printf("  laid out and painted             %8.1f ms\n", repaint);
  std::printf("  list requests and reading, one at a time  %8.1f ms   (measured apart just before)\n", listsAgain);
  std::printf("page change with %zu checked: %.1f ms\n", w->CheckedCount(), Millis([&] {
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
  w->Close(DuiLib::IDCANCEL);
  uicore::ProcessEvents(20);
  return 0;
}
