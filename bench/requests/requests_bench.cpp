// The request layer at the sizes that matter to a user:
// - groups of 1,000, 10,000 and 100,000 phones: ApiListPhones whole (time
//   and peak memory, each in a fresh child process), beside its transfer
//   alone, the jsoncpp reader alone and the simdjson reader alone on the
//   same answer; goal 100,000 phones <= 0.5 s and <= 150 MB, linear;
// - 1,000 sequential logins through the layer beside the same POST made with
//   libcurl directly (Netfetch's own ratio is in bench/netfetch).
// Everything runs against one local server in this process.
#include <curl/curl.h>
#include <httplib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <cstdio>
#include <string>
#include <thread>

#include "netfetch.h"
#include "service/phone_list_answer.h"
#include "service/service_api.h"
#include "service/service_transport.h"

namespace {

constexpr int kListSizes[] = {1000, 10000, 100000};
constexpr int kLogins = 1000;
const char* kLoginAnswer = R"({"code":1,"msg":"登录成功","data":{"apiAuth":"0123456789abcdef0123456789abcdef"}})";

std::string PhonesAnswer(int phones) {
  std::string json = R"({"code":1,"msg":"操作成功","data":{"total":)" + std::to_string(phones) + R"(,"list":[)";
  for (int i = 0; i < phones; ++i) {
    const std::string id = std::to_string(100000 + i);
    const int authType = i % 3;
    if (i) json += ',';
    json += R"({"id":)" + id + R"(,"padcode":"AC2203)" + id + R"(","name":"云手机)" + id + R"(","order_id":)" +
            std::to_string(i / 4) + R"(,"status":"1","create_time":"2024-05-01 12:00:00","group_id":7,)"
            R"("remain_hours":"719.5","auth_type_id":")" + std::to_string(authType) + R"(","user_id":"15",)"
            R"("phoneAuths":[)" + (authType == 1 ? R"({"auth_user_id":"21","auth_code":"K7Q2X9"})" : "") +
            R"(],"authPhone":)" + (authType == 2 ? R"({"auth_user_id":"31"})" : "null") + "}";
  }
  return json + "]}}";
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

bool RawCurlLogin(const std::string& url, const std::vector<CString>& headers) {
  CURL* h = curl_easy_init();
  if (!h) return false;
  curl_slist* list = nullptr;
  for (const CString& line : headers) list = curl_slist_append(list, line.ToUtf8().c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, R"({"username":"demo","password":"demo123"})");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_HEADER, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, 3L);
  const bool ok = curl_easy_perform(h) == CURLE_OK;
  curl_easy_cleanup(h);
  curl_slist_free_all(list);
  return ok;
}

// Milliseconds per run of `body`, which reports success.
template <typename F>
double MsPerRun(int runs, F&& body) {
  int failures = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) failures += body() ? 0 : 1;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (failures) std::printf("  (%d of %d runs failed)\n", failures, runs);
  return ms / runs;
}

rusage Usage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage;
}

struct ChildFigures {
  double ms = 0;
  double peakMiB = 0;
  long pageFaults = 0;  // first touches of fresh memory
};

// Runs body once in a fresh child process: its time and how far it raised
// the child's peak resident memory.
template <typename F>
ChildFigures InChild(F&& body) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const rusage before = Usage();
    ChildFigures figures;
    figures.ms = MsPerRun(1, body);
    const rusage after = Usage();
    figures.peakMiB = double(after.ru_maxrss - before.ru_maxrss) / 1024.0;
    figures.pageFaults = after.ru_minflt - before.ru_minflt;
    (void)!write(fds[1], &figures, sizeof figures);
    _exit(0);
  }
  close(fds[1]);
  ChildFigures figures;
  if (read(fds[0], &figures, sizeof figures) != sizeof figures) figures = {};
  close(fds[0]);
  waitpid(child, nullptr, 0);
  return figures;
}

void ListPhonesAtSizes(const std::string& base) {
  std::printf("ApiListPhones by group size (goal at 100,000: <= 500 ms, <= 150 MiB peak, linear from 1,000)\n");
  std::printf("  %7s %7s | %-39s | %-19s | %-19s | %s\n", "", "answer", "ApiListPhones: fresh process, repeated",
              "transfer alone", "transfer + jsoncpp", "read alone (ms)");
  std::printf("  %7s %7s | %9s %9s %9s %9s | %9s %9s | %9s %9s | %9s %9s\n", "phones", "MiB", "ms", "peak MiB",
              "ms", "us/phone", "ms", "peak MiB", "ms", "peak MiB", "jsoncpp", "simdjson");
  double perPhoneSmallest = 0, perPhoneLargest = 0;
  std::vector<std::string> faults;
  for (const int size : kListSizes) {
    const CString group(std::to_string(size));
    const int runs = size >= 100000 ? 3 : 10;
    CString answer = GetService(u"api/Index/listPhones?group_id=" + group + u"&size=9999");
    const double wholeMs = MsPerRun(runs, [&] {
      std::vector<tagPhoneInfo> list;
      return ApiListPhones(list, group) == 1 && list.size() == size_t(size);
    });
    const std::u16string path = u"api/Index/listPhones?group_id=" + group.str() + u"&size=9999";
    const ChildFigures whole = InChild([&] {
      std::vector<tagPhoneInfo> list;
      return ApiListPhones(list, group) == 1 && list.size() == size_t(size);
    });
    const ChildFigures transferOnly = InChild([&] { return !GetService(path).IsEmpty(); });
    const ChildFigures oldWay = InChild([&] {
      std::vector<tagPhoneInfo> list;
      return ReadPhonesAnswer(GetService(path), list) == 1 && list.size() == size_t(size);
    });
    const double reference = MsPerRun(runs, [&] {
      std::vector<tagPhoneInfo> list;
      return ReadPhonesAnswer(answer, list) == 1 && list.size() == size_t(size);
    });
    const double fast = MsPerRun(runs, [&] {
      std::vector<tagPhoneInfo> list;
      CString handed = answer;
      const std::optional<BOOL> read = ReadPhonesAnswerFast(handed, list);
      return read && *read == 1 && list.size() == size_t(size);
    });
    // The fresh process's figures hold the first touch of every page; the
    // repeated runs in this process reuse its heap.
    const double perPhone = wholeMs * 1000.0 / size;
    if (size == kListSizes[0]) perPhoneSmallest = perPhone;
    perPhoneLargest = perPhone;
    faults.push_back(std::to_string(size) + " phones: " + std::to_string(whole.pageFaults) + " (transfer alone " +
                     std::to_string(transferOnly.pageFaults) + ", with jsoncpp " + std::to_string(oldWay.pageFaults) +
                     ")");
    std::printf("  %7d %7.1f | %9.1f %9.1f %9.1f %9.2f | %9.1f %9.1f | %9.1f %9.1f | %9.1f %9.1f\n", size,
                double(answer.GetLength()) / (1 << 20), whole.ms, whole.peakMiB, wholeMs, perPhone, transferOnly.ms,
                transferOnly.peakMiB, oldWay.ms, oldWay.peakMiB, reference, fast);
  }
  std::printf("  per-phone time at 100,000 / at 1,000: %.2f (linear: about 1)\n",
              perPhoneSmallest > 0 ? perPhoneLargest / perPhoneSmallest : 0.0);
  // On a virtual machine each first touch of a page can cost tens of
  // microseconds: with the transfer, these explain most of a fresh run.
  std::printf("  page faults of ApiListPhones in a fresh process:\n");
  for (const std::string& line : faults) std::printf("    %s\n", line.c_str());
}

}  // namespace

int main() {
  std::map<int, std::string> answers;
  for (const int size : kListSizes) answers[size] = PhonesAnswer(size);
  httplib::Server server;
  server.Get("/api/Index/listPhones", [&](const httplib::Request& req, httplib::Response& res) {
    const auto found = answers.find(std::atoi(req.get_param_value("group_id").c_str()));
    if (found == answers.end()) {
      res.status = 404;
      return;
    }
    res.set_content(found->second, "application/json; charset=utf-8");
  });
  server.Post("/api/Login/index", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kLoginAnswer, "application/json; charset=utf-8");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";

  DeploymentSettings settings;
  settings.serviceBaseUrl = CString(base);
  settings.accessToken = CString("BenchAccessTokenBenchAccessToken");
  ConfigureService(settings);
  InitRequestHeaders();

  ListPhonesAtSizes(base);

  const std::string loginUrl = base + "api/Login/index";
  const std::vector<CString> headers = RequestHeaders();
  curl_global_init(CURL_GLOBAL_ALL);
  const double layer = MsPerRun(kLogins, [] { return ApiLoginByPassword(CString("demo"), CString("demo123")) == 1; });
  const double raw = MsPerRun(kLogins, [&] { return RawCurlLogin(loginUrl, headers); });
  std::printf("%d sequential logins\n", kLogins);
  std::printf("  ApiLoginByPassword:       %8.1f us/request\n", layer * 1e3);
  std::printf("  raw libcurl POST:         %8.1f us/request\n", raw * 1e3);
  std::printf("  ratio layer/libcurl:      %8.2f\n", layer / raw);

  server.stop();
  serving.join();
  return 0;
}
