// The viewer's client of the service's relay path: reboots and screenshots of
// phones, each a POST of a relay body to "api/Vcore/vCore" with the viewer's
// own header lines, over libcurl. Every call runs synchronously on the
// calling thread (the UI thread, or a screenshot run's own) with a fresh easy
// handle; the client keeps nothing between calls but its address, header
// lines and stop flag.
#pragma once

#include <json/value.h>

#include <atomic>
#include <cstddef>
#include <ctime>
#include <functional>
#include <list>
#include <string>

namespace skylet {

// Result codes of CloudApiClient::CallRelay.
inline constexpr int kRelayOk = 0;
inline constexpr int kRelayNotJson = 99988;
inline constexpr int kRelayTransferFailed = 99977;

// Largest relay answer accepted: far above a real one, which speaks of one
// phone in a few hundred bytes. A larger one fails the transfer.
inline constexpr size_t kRelayMaxAnswerBytes = 16u << 20;
// Largest screenshot stored: far above a real phone's PNG. A larger one fails
// the download and leaves no file.
inline constexpr size_t kMaxScreenshotBytes = 32u << 20;

class CloudApiClient {
 public:
  using Clock = std::function<std::time_t()>;

  // The service address comes from the viewer's Service.ini (beside the
  // program or in its parent folder), or YC_SERVICE_URL.
  CloudApiClient(const std::string& token, const std::string& auth, const std::string& client);
  CloudApiClient(std::string baseUrl, const std::string& token, const std::string& auth, const std::string& client);

  // {"code": kRelayOk, "data": the answer} when the answer is JSON;
  // {"code": kRelayNotJson, "data": null} when it is not;
  // {"code": kRelayTransferFailed} when nothing usable came back.
  Json::Value CallRelay(const Json::Value& request);

  // True when the vendor accepted the reboot.
  bool RebootDevice(const std::string& padCode);

  // Asks for a screenshot of the phone and downloads it into `folder` as
  // "<yyyymmdd hh-mm-ss>_<padCode>.png", whose name goes to `savedName` when
  // given. True only when the file is saved; otherwise no file is left behind.
  bool TakeScreenshot(const std::string& padCode, const std::string& folder, std::string* savedName = nullptr);

  // True when the transfer completed; `response` is then the answer's body.
  bool PostJson(const std::string& url, const std::string& body, std::string& response,
                const std::list<std::string>& headerLines);

  // Downloads an http or https address to `path` through a temporary file
  // beside it: true when the whole file arrived and was renamed into place.
  // At most 30 s, and 5 s in which less than 1 KiB a second arrives.
  bool DownloadFile(const std::string& url, const std::string& path);

  const std::string& BaseUrl() const { return m_BaseUrl; }
  const std::list<std::string>& HeaderLines() const { return m_Headers; }
  // The clock that names screenshots; the system's by default.
  void SetClock(Clock clock) { m_Clock = std::move(clock); }
  // Once `*stop` is true, the transfer under way fails within about a second
  // and every later one at once. The flag must outlive the client's calls.
  void SetStopFlag(const std::atomic<bool>* stop) { m_Stop = stop; }

 private:
  std::string m_BaseUrl;
  std::list<std::string> m_Headers;
  Clock m_Clock;
  const std::atomic<bool>* m_Stop = nullptr;
};

// The local time `when` as "%04d%02d%02d %02d-%02d-%02d".
std::string MakeTimestampName(std::time_t when);

// A phone code that may become part of a file name: letters, digits, "_"
// and "-", at most 64 of them.
bool IsSafePadCode(const std::string& padCode);

// libcurl write callbacks: into a std::string of at most kRelayMaxAnswerBytes,
// into an open FILE of at most kMaxScreenshotBytes. Past the cap they take
// nothing, which ends the transfer as failed.
size_t AppendToString(char* data, size_t size, size_t count, void* target);
size_t WriteToFile(char* data, size_t size, size_t count, void* target);

}  // namespace skylet
