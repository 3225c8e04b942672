// The request layer at the sizes that matter to a user:
// - a group of 10,000 phones: ApiListPhones whole, beside its transfer alone
//   and ParseServiceJson alone on the same answer;
// - 1,000 sequential logins through the layer beside the same POST made with
//   libcurl directly (Netfetch's own ratio is in bench/netfetch).
// Everything runs against one local server in this process.
#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "netfetch.h"
#include "service/service_api.h"

namespace {

constexpr int kPhones = 10000;
constexpr int kListRuns = 20;
constexpr int kLogins = 1000;
const char* kLoginAnswer = R"({"code":1,"msg":"登录成功","data":{"apiAuth":"0123456789abcdef0123456789abcdef"}})";

std::string PhonesAnswer() {
  std::string json = R"({"code":1,"msg":"操作成功","data":{"total":10000,"list":[)";
  for (int i = 0; i < kPhones; ++i) {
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

}  // namespace

int main() {
  const std::string phones = PhonesAnswer();
  httplib::Server server;
  server.Get("/api/Index/listPhones", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(phones, "application/json; charset=utf-8");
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

  CString answer;
  const CString listUrl(base + "api/Index/listPhones?group_id=7&size=9999");
  NF_CURL_GetRequest(listUrl, answer, RequestHeaders());
  std::vector<tagPhoneInfo> list;
  ApiListPhones(list, CString("7"));
  std::printf("listPhones answer of %d phones (%zu bytes), %d runs each\n", kPhones, phones.size(), kListRuns);
  std::printf("  ApiListPhones whole:      %8.2f ms  (%zu records)\n", MsPerRun(kListRuns, [&] {
                return ApiListPhones(list, CString("7")) == 1 && list.size() == kPhones;
              }), list.size());
  std::printf("  transfer only:            %8.2f ms\n", MsPerRun(kListRuns, [&] {
                CString text;
                return NF_CURL_GetRequest(listUrl, text, RequestHeaders()) == 1;
              }));
  std::printf("  ParseServiceJson only:    %8.2f ms\n", MsPerRun(kListRuns, [&] {
                Json::Value root;
                return ParseServiceJson(answer, root);
              }));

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
