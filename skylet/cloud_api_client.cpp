/*
 * CloudApiClient drives a cloud phone service through one relay endpoint and downloads the files
 * it points to. RelayRequest wraps an action, its auth version and its parameters; CallRelay posts
 * that through PostJson with the fixed header lines and wraps the outcome as {code, data}, and
 * AcceptedItem digs out the vendor's first result only when both the transfer and the vendor
 * succeeded. TakeScreenshot chains two relay calls, asking for a screenshot and then, after a
 * short pause, for its task's URL, and hands that URL to DownloadFile, which writes a temporary
 * file beside the target and renames it into place. Every transfer shares the web-only options and
 * the optional stop flag m_Stop.
 */
#include "cloud_api_client.h"

#include <base/client_folders.h>
#include <base/paths.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <json/writer.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "curl_ready.h"
#include "json_fields.h"
#include "relay_trace.h"
#include "transfer_failure.h"
#include "service/deployment_settings.h"

namespace skylet {
namespace {

// Appended straight to m_BaseUrl, which the constructor makes end in '/'.
constexpr char kRelayPath[] = "api/Vcore/vCore";
// Used for both the connect time and the whole exchange.
constexpr long kRelayTimeoutSeconds = 3;
// The whole download may take 30 seconds, of which connecting may take at most 10.
constexpr long kDownloadTimeoutSeconds = 30;
constexpr long kDownloadConnectSeconds = 10;
// A picture server that sends less than 1 KiB a second for this long (a
// silent or dripping one) fails its download, so phones in step do not keep
// the viewer waiting the whole time-out each.
constexpr long kDownloadStallSeconds = 5;
constexpr long kLeastBytesPerSecond = 1024;
constexpr long kMaxRedirects = 5;
constexpr size_t kMaxPadCodeLength = 64;
// Wait between the screenshot request and the query for its task's details.
constexpr auto kTaskSettleTime = std::chrono::milliseconds(100);

// Both transfers reach only the service and its files.
void LimitToWeb(CURL* h) {
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals for its timeouts, as transfers on threads other than the main
  // one need.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
}

// libcurl asks this at least once a second during a transfer; non-zero
// aborts it.
int StopWhenAsked(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // `stop` is the client's m_Stop, read fresh at each call, so setting it from another thread ends
  // a running transfer.
  return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

void ApplyStopFlag(CURL* h, const std::atomic<bool>* stop) {
  if (!stop) return;
  // libcurl calls the progress callback only with NOPROGRESS off; without a stop flag neither
  // option is set.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, StopWhenAsked);
  // The option takes a plain pointer; StopWhenAsked only reads through it.
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(stop));
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const size_t n = std::char_traits<char>::length(prefix);
  return text.size() > n && strncasecmp(text.c_str(), prefix, n) == 0;
}

bool IsWebAddress(const std::string& url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// jsoncpp's compact form: members in key order, no blanks, a line feed after.
std::string CompactText(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value) + "\n";
}

Json::Value RelayRequest(const char* act, int authVer, const Json::Value& params) {
  Json::Value request(Json::objectValue);
  request["act"] = act;
  request["auth_ver"] = authVer;
  // The parameters travel as JSON text inside a string member: a reboot of pad "P1" posts
  // {"act":"distribute/device/reboot","auth_ver":2,"params":"{\"padCode\":\"P1\"}\n"} followed by
  // CompactText's own line feed.
  request["params"] = CompactText(params);
  return request;
}

const Json::Value* Member(const Json::Value* holder, const char* key) {
  // A null holder, a non-object or a missing key all give null, so calls can be chained with no
  // checks in between.
  if (!holder || !holder->isObject()) return nullptr;
  return holder->find(key, key + std::char_traits<char>::length(key));
}

// The vendor's first result item of a relay result, when the answer was JSON
// and the vendor accepted the action (its "code" is 0); null otherwise. The
// item lives inside `result`.
const Json::Value* AcceptedItem(const Json::Value& result) {
  // Walks result.code == kRelayOk, then result.data.data.code == 0, then the first element of
  // result.data.data.data; {"code":kRelayOk,"data":{"data":{"code":0,"data":[{"taskId":"t1"}]}}}
  // yields {"taskId":"t1"}, and a failed transfer or non-JSON answer stops at this first check.
  const Json::Value* code = Member(&result, "code");
  if (!code || !code->isInt() || code->asInt() != kRelayOk) return nullptr;
  const Json::Value* vendor = Member(Member(&result, "data"), "data");
  const Json::Value* vendorCode = Member(vendor, "code");
  if (!vendorCode || !vendorCode->isIntegral() || vendorCode->asInt64() != 0) return nullptr;
  const Json::Value* items = Member(vendor, "data");
  if (!items || !items->isArray() || items->empty() || !(*items)[0].isObject()) return nullptr;
  // Points into `result`, so callers keep the relay answer in a named local, as TakeScreenshot
  // does with `first` and `second`.
  return &(*items)[0];
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // Reads folder.back(), so folder must not be empty; TakeScreenshot checks that before calling.
  if (folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + "/" + name;
}

// A new file beside `path` that no one else has opened: "<dir>.<name>.<n>.part".
int OpenTemporaryBeside(const std::string& path, std::string& temporary) {
  // Shared by all calls and threads of the process; together with the process id it gives each try
  // a new name.
  static std::atomic<unsigned> counter{0};
  const std::string dir(yc::DirOf(path));
  const std::string name = path.substr(dir.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = dir + "." + name + "." + std::to_string(getpid()) + "." + std::to_string(counter++) + ".part";
    // O_EXCL makes the open fail rather than reuse a file that already exists.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name clash tries again; any other open error returns -1 at once, as does the
    // hundredth clash.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Service.ini beside the viewer, else the suite's one in the parent folder.
std::string ServiceBaseUrlSetting() {
  const std::string appDir = yc::ApplicationDir();
  std::string ini = appDir + kDeploymentSettingsFile;
  // Falls back to the parent folder only when the file beside the viewer is missing and the
  // parent's copy exists; otherwise the path beside the viewer is kept even if absent.
  if (access(ini.c_str(), F_OK) != 0 && appDir.size() > 1) {
    const std::string parent(yc::DirOf(std::string_view(appDir).substr(0, appDir.size() - 1)));
    if (!parent.empty() && access((parent + kDeploymentSettingsFile).c_str(), F_OK) == 0)
      ini = parent + kDeploymentSettingsFile;
  }
  // An unreadable file is reported and logged but still handed to LoadDeploymentSettings.
  if (yc::ExistsButUnreadable(ini)) {
    std::fprintf(stderr, "Skylet: cannot read %s\n", ini.c_str());
    yc::LogFailure("skylet: %s cannot be read", ini.c_str());
  }
  return LoadDeploymentSettings(ini).serviceBaseUrl.ToUtf8();
}

}  // namespace

CloudApiClient::CloudApiClient(const std::string& token, const std::string& auth, const std::string& client)
    : CloudApiClient(ServiceBaseUrlSetting(), token, auth, client) {}

CloudApiClient::CloudApiClient(std::string baseUrl, const std::string& token, const std::string& auth,
                               const std::string& client)
    : m_BaseUrl(std::move(baseUrl)),
      m_Headers{"Access-Token:" + token, "Api-Auth:" + auth, "Api-Client:" + client,
                "Content-Type: application/json; charset=utf-8"},
      m_Clock([] { return std::time(nullptr); }) {
  if (!m_BaseUrl.empty() && m_BaseUrl.back() != '/') m_BaseUrl += '/';
}

bool CloudApiClient::PostJson(const std::string& url, const std::string& body, std::string& response,
                              const std::list<std::string>& headerLines) {
  // A line break inside a value would add header lines of its own.
  for (const std::string& line : headerLines)
    if (HasLineBreak(line)) return false;
  // Declared first so it outlives the handle that points at it.
  netfetch::HeaderList headers;
  // curl_slist_append returns the head of the grown list, the same pointer once the list is
  // non-empty, so ownership is released before reset; resetting without that would free the list
  // just extended. On failure `headers` still owns the old list.
  for (const std::string& line : headerLines) {
    curl_slist* longer = curl_slist_append(headers.get(), line.c_str());
    if (!longer) return false;
    headers.release();
    headers.reset(longer);
  }
  netfetch::EasyHandle easy = netfetch::NewEasyHandle();
  if (!easy) return false;
  std::string received;
  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // libcurl does not copy POSTFIELDS, so `body` must stay alive through curl_easy_perform, which
  // it does as the caller's reference.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendToString);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kRelayTimeoutSeconds);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, kRelayTimeoutSeconds);  // the whole exchange, not only silence
  // AppendToString enforces the same cap on the bytes actually received.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kRelayMaxAnswerBytes));
  LimitToWeb(h);
  ApplyStopFlag(h, m_Stop);
  ApplyRelayTrace(h);
  if (const CURLcode result = curl_easy_perform(h); result != CURLE_OK) {
    netfetch::LogTransferFailure("skylet: relay request", url, result, 0);
    return false;
  }
  // `response` changes only on success; a failed call leaves it as it was.
  response = std::move(received);
  return true;
}

bool CloudApiClient::DownloadFile(const std::string& url, const std::string& path) {
  if (!IsWebAddress(url) || path.empty()) return false;
  netfetch::EasyHandle easy = netfetch::NewEasyHandle();
  if (!easy) return false;
  std::string temporary;
  // The temporary file lies in the target's folder, so the final rename stays within one file
  // system.
  const int fd = OpenTemporaryBeside(path, temporary);
  if (fd < 0) return false;
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    close(fd);
    unlink(temporary.c_str());
    return false;
  }
  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  // An error page is not the picture.
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kDownloadConnectSeconds);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, kDownloadTimeoutSeconds);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, kLeastBytesPerSecond);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kDownloadStallSeconds);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteToFile);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, file);
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxScreenshotBytes));
  LimitToWeb(h);
  ApplyStopFlag(h, m_Stop);
  ApplyRelayTrace(h);
  const CURLcode result = curl_easy_perform(h);
  if (result != CURLE_OK) netfetch::LogTransferFailure("skylet: screenshot download", url, result, 0);
  bool saved = result == CURLE_OK;
  // Each of flush, fsync and fclose runs even after an earlier failure, because the call comes
  // before `&& saved`; so the file is always closed.
  saved = std::fflush(file) == 0 && saved;
  saved = fsync(fileno(file)) == 0 && saved;
  saved = std::fclose(file) == 0 && saved;
  // Only a complete, synced and closed file replaces `path`; on any failure the temporary file is
  // removed and `path` stays as it was.
  saved = saved && std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!saved) unlink(temporary.c_str());
  return saved;
}

Json::Value CloudApiClient::CallRelay(const Json::Value& request) {
  Json::Value result(Json::objectValue);
  std::string response;
  // Only a failed transfer gives kRelayTransferFailed; without FAILONERROR an HTTP error status
  // still counts as a completed transfer and reaches the JSON check.
  if (!PostJson(m_BaseUrl + kRelayPath, CompactText(request), response, m_Headers)) {
    result["code"] = kRelayTransferFailed;
    return result;
  }
  Json::Value answer;
  // The vendor's own verdict is not looked at here; AcceptedItem does that.
  if (ParseJson(response, answer)) {
    result["code"] = kRelayOk;
    result["data"] = std::move(answer);
  } else {
    yc::LogFailure("skylet: the relay's answer (%zu bytes) is not JSON", response.size());
    result["code"] = kRelayNotJson;
    result["data"] = Json::Value();
  }
  return result;
}

bool CloudApiClient::RebootDevice(const std::string& padCode) {
  Json::Value params(Json::objectValue);
  params["padCode"] = padCode;
  // Reboot uses auth version 2, the screenshot actions version 3.
  return AcceptedItem(CallRelay(RelayRequest("distribute/device/reboot", 2, params))) != nullptr;
}

bool CloudApiClient::TakeScreenshot(const std::string& padCode, const std::string& folder, std::string* savedName) {
  // The pad code goes into the file name, so it is checked before any request is sent.
  if (!IsSafePadCode(padCode) || folder.empty()) return false;

  Json::Value params(Json::objectValue);
  params["padCodes"].append(padCode);
  const Json::Value first = CallRelay(RelayRequest("command/pad/screenshot", 3, params));
  const Json::Value* shot = AcceptedItem(first);
  if (!shot) return false;
  std::this_thread::sleep_for(kTaskSettleTime);
  const std::string taskId = TextOf(*shot, "taskId");
  // An empty taskId ends the attempt before the second relay call.
  if (taskId.empty()) return false;

  params = Json::Value(Json::objectValue);
  params["taskIds"].append(taskId);
  const Json::Value second = CallRelay(RelayRequest("command/pad/screenshot-info", 3, params));
  const Json::Value* task = AcceptedItem(second);
  if (!task) return false;
  const std::string url = TextOf(*task, "url");
  if (url.empty()) return false;

  // The name comes from m_Clock: "<YYYYMMDD HH-MM-SS>_<padCode>.png".
  const std::string name = MakeTimestampName(m_Clock()) + "_" + padCode + ".png";
  if (!DownloadFile(url, JoinPath(folder, name))) return false;
  // savedName may be null; it is written only after the file is in place.
  if (savedName) *savedName = name;
  return true;
}

std::string MakeTimestampName(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[64];
  // Local time as "YYYYMMDD HH-MM-SS", zero-padded, with a space between date and time and dashes
  // within the time.
  std::snprintf(text, sizeof text, "%04d%02d%02d %02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

bool IsSafePadCode(const std::string& padCode) {
  // Allows 1 to 64 characters of ASCII letters, digits, '_' and '-', so the code cannot bring a
  // slash, dot or space into a file name.
  if (padCode.empty() || padCode.size() > kMaxPadCodeLength) return false;
  for (char c : padCode) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                         c == '-';
    if (!allowed) return false;
  }
  return true;
}

size_t AppendToString(char* data, size_t size, size_t count, void* target) {
  const size_t bytes = size * count;
  auto* text = static_cast<std::string*>(target);
  // min keeps the subtraction from wrapping: with the cap at M and M-10 bytes already kept, a
  // 20-byte chunk is refused (20 > 10), and returning 0 makes libcurl fail the transfer.
  if (bytes > kRelayMaxAnswerBytes - std::min(text->size(), kRelayMaxAnswerBytes)) return 0;
  try {
    text->append(data, bytes);
  } catch (...) {
    return 0;  // libcurl ends the transfer as failed
  }
  return bytes;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* target) {
  // libcurl wants the byte count back; a short write ends the transfer.
  FILE* file = static_cast<FILE*>(target);
  const off_t stored = ftello(file);
  // The file position stands for the bytes stored so far; the same cap test as in AppendToString
  // applies, and a failed ftello also refuses.
  if (stored < 0 || size * count > kMaxScreenshotBytes - std::min(size_t(stored), kMaxScreenshotBytes)) return 0;
  // A short fwrite returns fewer bytes than offered, which ends the transfer.
  return std::fwrite(data, size, count, file) * size;
}

}  // namespace skylet
