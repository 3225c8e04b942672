// 1,000 sequential service-style POSTs through NF_CURL_SendRequest beside the
// same requests made with libcurl directly, against one local server.
#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "netfetch.h"

namespace {

constexpr int kRequests = 1000;
const char* kBody = "{\"username\":\"demo\",\"password\":\"demo123\"}";
const char* kHeaders[] = {"Content-Type:application/json;charset=utf-8", "Access-Token:bench", "Api-Client:PC"};

// libcurl write callback that appends each chunk to the std::string. It returns the full byte
// count, because a shorter count makes libcurl abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* buffer) {
  static_cast<std::string*>(buffer)->append(data, size * count);
  return size * count;
}

// A fresh easy handle and header list on every call, so each of the timed requests pays for handle
// setup and its own connection.
bool RawCurlPost(const std::string& url) {
  CURL* h = curl_easy_init();
  if (!h) return false;
  curl_slist* list = nullptr;
  for (const char* line : kHeaders) list = curl_slist_append(list, line);
  std::string received;
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, kBody);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // Response headers are written into the received text along with the body.
  curl_easy_setopt(h, CURLOPT_HEADER, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 3L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, 3L);
  // Success means only that the transfer completed; the HTTP status is not read.
  const bool ok = curl_easy_perform(h) == CURLE_OK;
  curl_easy_cleanup(h);
  curl_slist_free_all(list);
  return ok;
}

// Runs the request kRequests times back to back and returns the wall time, failed requests
// included; failures are only reported.
template <typename F>
double Seconds(F&& run) {
  const auto start = std::chrono::steady_clock::now();
  int failures = 0;
  for (int i = 0; i < kRequests; ++i) failures += run() ? 0 : 1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (failures) std::printf("  (%d requests failed)\n", failures);
  return seconds;
}

}  // namespace

int main() {
  httplib::Server server;
  server.Post("/api/Login/index", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"code\":1,\"msg\":\"登录成功\",\"data\":{\"apiAuth\":\"0123456789abcdef\"}}", "application/json");
  });
  // The server binds a free loopback port, and listening runs on its own thread so that main can
  // send the requests.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/Login/index";

  curl_global_init(CURL_GLOBAL_ALL);
  const std::vector<CString> headers(std::begin(kHeaders), std::end(kHeaders));
  auto viaNetfetch = [&] {
    CString response;
    return NF_CURL_SendRequest(CString(url), CString(kBody), response, headers) == 1;
  };
  auto viaCurl = [&] { return RawCurlPost(url); };
  // One untimed request on each side keeps one-time first-use costs out of the timed loops.
  viaNetfetch();
  viaCurl();

  const double netfetch = Seconds(viaNetfetch);
  const double raw = Seconds(viaCurl);
  std::printf("%d sequential POSTs to a local server\n", kRequests);
  std::printf("  NF_CURL_SendRequest: %8.1f ms  (%6.1f us/request)\n", netfetch * 1e3, netfetch * 1e6 / kRequests);
  std::printf("  raw libcurl:         %8.1f ms  (%6.1f us/request)\n", raw * 1e3, raw * 1e6 / kRequests);
  // Above 1 means NF_CURL_SendRequest is slower; for example, 500 ms against 400 ms gives 1.25.
  std::printf("  ratio Netfetch/libcurl: %.2f\n", netfetch / raw);

  // stop makes listen_after_bind return, which lets the join finish.
  server.stop();
  serving.join();
  return 0;
}
