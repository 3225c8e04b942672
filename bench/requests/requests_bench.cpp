// The request layer at the sizes that matter to a user:
// - groups of 1,000, 10,000 and 100,000 phones: ApiListPhones whole, each
//   in a fresh process (the way a user meets it: no memory to reuse) and
//   repeated in one process, with its peak memory; then, in another fresh
//   process, where the time goes: the transfer into the answer text, the
//   text back to UTF-8, simdjson's parse and the records built from it; and
//   the jsoncpp reader beside the simdjson one. Goal at 100,000 phones:
//   <= 0.5 s and <= 150 MiB, per-phone time flat from 1,000 on.
// - cloudsim's own answer building for the same sizes (the service side,
//   not the client), beside the answer server of this program;
// - 1,000 sequential logins through the layer beside the same POST made with
//   libcurl directly (Netfetch's own ratio is in bench/netfetch).
// The answers come from a server in a child process, so its work and its
// memory are not counted against the client. Asserts nothing.
#include <curl/curl.h>
#include <httplib.h>
#include <simdjson.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/textconv.h"
#include "cloudsim_harness.h"
#include "netfetch.h"
#include "service/phone_list_answer.h"
#include "service/service_api.h"
#include "service/service_transport.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kListSizes[] = {1000, 10000, 100000};
constexpr int kLogins = 1000;
constexpr double kGoalMs = 500;
constexpr double kGoalMiB = 150;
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

// Serves the answers from memory in a child process until killed; the port
// comes back through a pipe.
pid_t StartAnswerServer(int& port) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::map<int, std::string> answers;
    for (const int size : kListSizes) answers[size] = PhonesAnswer(size);
    httplib::Server server;
    server.Get("/api/Index/listPhones", [&](const httplib::Request& req, httplib::Response& res) {
      const auto found = answers.find(std::atoi(req.get_param_value("group_id").c_str()));
      if (found == answers.end()) {
        res.status = 404;
        return;
      }
      const std::string& text = found->second;
      res.set_content_provider(text.size(), "application/json; charset=utf-8",
                               [&text](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(text.data() + offset, length);
                               });
    });
    server.Post("/api/Login/index", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kLoginAnswer, "application/json; charset=utf-8");
    });
    const int bound = server.bind_to_any_port("127.0.0.1");
    (void)!write(fds[1], &bound, sizeof bound);
    close(fds[1]);
    server.listen_after_bind();
    _exit(0);
  }
  close(fds[1]);
  if (read(fds[0], &port, sizeof port) != sizeof port) port = 0;
  close(fds[0]);
  return child;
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

// Milliseconds to the first byte and to the whole answer of a GET made with
// libcurl directly, with the given header lines.
std::pair<double, double> RawCurlGet(const std::string& url, const std::vector<std::string>& headers) {
  CURL* h = curl_easy_init();
  curl_slist* list = nullptr;
  for (const std::string& line : headers) list = curl_slist_append(list, line.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  std::pair<double, double> ms{0, 0};
  if (curl_easy_perform(h) == CURLE_OK) {
    curl_off_t first = 0, total = 0;
    curl_easy_getinfo(h, CURLINFO_STARTTRANSFER_TIME_T, &first);
    curl_easy_getinfo(h, CURLINFO_TOTAL_TIME_T, &total);
    ms = {first / 1000.0, total / 1000.0};
  }
  curl_easy_cleanup(h);
  curl_slist_free_all(list);
  return ms;
}

// Milliseconds per run of `body`, which reports success.
template <typename F>
double MsPerRun(int runs, F&& body) {
  int failures = 0;
  const auto start = Clock::now();
  for (int i = 0; i < runs; ++i) failures += body() ? 0 : 1;
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (failures) std::printf("  (%d of %d runs failed)\n", failures, runs);
  return ms / runs;
}

rusage Usage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage;
}

// Time and first touches of fresh memory of one step.
struct Step {
  double ms = 0;
  long faults = 0;
};

template <typename F>
Step Measure(F&& body) {
  const rusage before = Usage();
  const auto start = Clock::now();
  body();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return {ms, Usage().ru_minflt - before.ru_minflt};
}

void ConfigureFor(const std::string& base) {
  DeploymentSettings settings;
  settings.serviceBaseUrl = CString(base);
  settings.accessToken = CString("BenchAccessTokenBenchAccessToken");
  ConfigureService(settings);
  InitRequestHeaders();
}

std::u16string ListPath(int phones) {
  return u"api/Index/listPhones?group_id=" + CString(std::to_string(phones)).str() + u"&size=9999";
}

// --- the fresh processes: this program started again with one task -------

// "--whole N base": one ApiListPhones; prints ms, peak MiB, page faults.
int RunWhole(int phones, const std::string& base) {
  ConfigureFor(base);
  const long peakBefore = Usage().ru_maxrss;
  std::vector<tagPhoneInfo> list;
  const Step step = Measure([&] { ApiListPhones(list, CString(std::to_string(phones))); });
  const bool ok = list.size() == size_t(phones);
  std::printf("%.2f %.2f %ld %d\n", step.ms, double(Usage().ru_maxrss - peakBefore) / 1024.0, step.faults, ok);
  return 0;
}

// "--steps N base": the steps of ApiListPhones one after the other.
int RunSteps(int phones, const std::string& base) {
  ConfigureFor(base);
  CString answer;
  const Step transfer = Measure([&] { answer = GetService(ListPath(phones), kPhoneListAnswerBytes).body; });
  std::string utf8;
  const Step toUtf8 = Measure([&] { yc::Utf16ToUtf8(std::u16string_view(answer.str()), utf8); });
  std::string().swap(utf8);
  std::vector<tagPhoneInfo> list;
  std::optional<size_t> total;
  const Step reader = Measure([&] { (void)ReadPhonesAnswerFast(answer, list, total); });
  std::printf("%.2f %ld %.2f %ld %.2f %ld\n", transfer.ms, transfer.faults, toUtf8.ms, toUtf8.faults, reader.ms,
              reader.faults);
  return 0;
}

std::vector<double> InFreshProcess(const char* task, int phones, const std::string& base) {
  // popen's shell is another program: name this one by its path.
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return {};
  const std::string command = std::string(self) + " " + task + " " + std::to_string(phones) + " " + base;
  std::vector<double> figures;
  if (FILE* out = popen(command.c_str(), "r")) {
    for (double value; std::fscanf(out, "%lf", &value) == 1;) figures.push_back(value);
    pclose(out);
  }
  return figures;
}

// --- the report ------------------------------------------------------------

void ListPhonesAtSizes(const std::string& base) {
  std::printf("ApiListPhones by group size; goal at 100,000: <= %.0f ms and <= %.0f MiB peak, per-phone time flat\n",
              kGoalMs, kGoalMiB);
  std::printf("  %7s %7s | %-39s | %-9s | %s\n", "", "answer", "ApiListPhones, fresh process, median/3", "repeated",
              "read alone, warm (ms)");
  std::printf("  %7s %7s | %9s %9s %9s %9s | %9s | %9s %9s\n", "phones", "MiB", "ms", "us/phone", "peak MiB", "faults",
              "ms", "jsoncpp", "simdjson");
  std::vector<std::vector<double>> steps;
  double perPhoneSmallest = 0, perPhoneLargest = 0, largestMs = 0, largestMiB = 0;
  for (const int size : kListSizes) {
    // The median of three fresh runs by time: a busy moment of a shared
    // machine counts once at most.
    std::vector<std::vector<double>> runs;
    for (int run = 0; run < 3; ++run) runs.push_back(InFreshProcess("--whole", size, base));
    std::sort(runs.begin(), runs.end());
    const std::vector<double> whole = runs[1];
    steps.push_back(InFreshProcess("--steps", size, base));
    const CString group(std::to_string(size));
    const CString answer = GetService(ListPath(size), kPhoneListAnswerBytes).body;
    const int repeats = size >= 100000 ? 3 : 10;
    const double repeated = MsPerRun(repeats, [&] {
      std::vector<tagPhoneInfo> list;
      return ApiListPhones(list, group) == 1 && list.size() == size_t(size);
    });
    const double jsoncpp = MsPerRun(repeats, [&] {
      std::vector<tagPhoneInfo> list;
      std::optional<size_t> total;
      return ReadPhonesAnswer(answer, list, total) == 1 && list.size() == size_t(size);
    });
    const double simd = MsPerRun(repeats, [&] {
      std::vector<tagPhoneInfo> list;
      CString handed = answer;
      std::optional<size_t> total;
      const std::optional<BOOL> read = ReadPhonesAnswerFast(handed, list, total);
      return read && *read == 1 && list.size() == size_t(size);
    });
    if (whole.size() != 4 || whole[3] != 1) {
      std::printf("  %7d: the fresh process failed\n", size);
      continue;
    }
    const double perPhone = whole[0] * 1000.0 / size;
    if (size == kListSizes[0]) perPhoneSmallest = perPhone;
    perPhoneLargest = perPhone;
    largestMs = whole[0];
    largestMiB = whole[1];
    std::printf("  %7d %7.1f | %9.1f %9.2f %9.1f %9.0f | %9.1f | %9.1f %9.1f\n", size,
                double(answer.GetLength()) / (1 << 20), whole[0], perPhone, whole[1], whole[2], repeated, jsoncpp,
                simd);
  }
  std::printf("  at 100,000: %.0f ms (goal %.0f), %.0f MiB (goal %.0f); per-phone time at 100,000 / at 1,000: %.2f "
              "(flat: about 1)\n",
              largestMs, kGoalMs, largestMiB, kGoalMiB, perPhoneSmallest > 0 ? perPhoneLargest / perPhoneSmallest : 0.0);

  // On a virtual machine each first touch of a 4 KiB page traps to the
  // hypervisor and costs microseconds: the faults explain much of each step.
  std::printf("\n  where a fresh ApiListPhones goes, ms (page faults):\n");
  std::printf("  %7s | %16s | %16s | %16s | %16s\n", "phones", "transfer+text", "text to UTF-8",
              "parse+records", "reader whole");
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::vector<double>& s = steps[i];
    if (s.size() != 6) continue;
    std::printf("  %7d | %8.1f (%5.0f) | %8.1f (%5.0f) | %8.1f (%5.0f) | %8.1f (%5.0f)\n", kListSizes[i], s[0],
                s[1], s[2], s[3], s[4] - s[2], s[5] - s[3], s[4], s[5]);
  }
}

// cloudsim's own answer: the service side's time to its first byte beside
// this program's answer server, which only sends a ready text.
void CloudsimAnswers(int answerPort) {
  cloudsim::testing::ChildCloudSim sim({"--no-streams", "--phones", std::to_string(kListSizes[2]), "--groups", "1"},
                                       CLOUDSIM_PROGRAM);
  cloudsim::testing::ApiClient api = sim.client();
  if (!sim.ok() || !api.Login()) {
    std::printf("\ncloudsim did not start: %s\n", sim.error().c_str());
    return;
  }
  const Json::Value groups = api.Get("api/Index/listPhoneGroup").json["data"]["list"];
  const std::string group = groups[groups.size() - 1]["id"].asString();
  const std::vector<std::string> headers = {"Access-Token:" + std::string(cloudsim::kDefaultAccessToken),
                                            "Api-Client:PC", "Api-Auth:" + api.api_auth()};
  std::printf("\ncloudsim's listPhones (the service side, not the client): ms to the first byte / to the end\n");
  std::printf("  %7s | %19s | %19s\n", "phones", "cloudsim", "ready-text server");
  for (const int size : kListSizes) {
    const auto simMs = RawCurlGet(sim.base_url() + "api/Index/listPhones?group_id=" + group +
                                      "&size=" + std::to_string(size),
                                  headers);
    const auto readyMs = RawCurlGet("http://127.0.0.1:" + std::to_string(answerPort) +
                                        "/api/Index/listPhones?group_id=" + std::to_string(size),
                                    {});
    std::printf("  %7d | %8.1f / %8.1f | %8.1f / %8.1f\n", size, simMs.first, simMs.second, readyMs.first,
                readyMs.second);
  }
}

void Logins(const std::string& base) {
  const std::string loginUrl = base + "api/Login/index";
  const std::vector<CString> headers = RequestHeaders();
  const double layer = MsPerRun(kLogins, [] { return ApiLoginByPassword(CString("demo"), CString("demo123")) == 1; });
  const double raw = MsPerRun(kLogins, [&] { return RawCurlLogin(loginUrl, headers); });
  std::printf("\n%d sequential logins\n", kLogins);
  std::printf("  ApiLoginByPassword:       %8.1f us/request\n", layer * 1e3);
  std::printf("  raw libcurl POST:         %8.1f us/request\n", raw * 1e3);
  std::printf("  ratio layer/libcurl:      %8.2f\n", layer / raw);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--whole") return RunWhole(std::atoi(argv[2]), argv[3]);
  if (argc == 4 && std::string(argv[1]) == "--steps") return RunSteps(std::atoi(argv[2]), argv[3]);

  int port = 0;
  const pid_t server = StartAnswerServer(port);
  if (server < 0 || port <= 0) {
    std::fprintf(stderr, "the answer server did not start\n");
    return 1;
  }
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
  curl_global_init(CURL_GLOBAL_ALL);
  ConfigureFor(base);
  ListPhonesAtSizes(base);
  CloudsimAnswers(port);
  Logins(base);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  return 0;
}
