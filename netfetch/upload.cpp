// The fixed multipart upload of a test picture to the service.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "curl_session.h"
#include "header_lines.h"
#include "transfer_failure.h"
#include "netfetch.h"
#include "service/deployment_settings.h"

namespace netfetch {
namespace {

// The client's one service address (Service.ini BaseUrl, YC_SERVICE_URL),
// read afresh: an upload is rare.
std::string ServiceBaseUrl() { return LoadDeploymentSettings().serviceBaseUrl.ToUtf8(); }

// The picture sits at the root of the system drive, which YC_SYSROOT moves.
std::string TestPicturePath() {
  const char* sysroot = getenv("YC_SYSROOT");
  std::string root = sysroot && *sysroot ? sysroot : "";
  while (!root.empty() && root.back() == '/') root.pop_back();
  return root + "/1.png";
}

struct MimeDeleter {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};

size_t DiscardAnswer(char*, size_t size, size_t count, void*) { return size * count; }

bool AddTextPart(curl_mime* form, const char* name, const char* text) {
  curl_mimepart* part = curl_mime_addpart(form);
  return part && curl_mime_name(part, name) == CURLE_OK && curl_mime_data(part, text, CURL_ZERO_TERMINATED) == CURLE_OK;
}

int Upload(const std::vector<CString>& headers) {
  std::optional<HeaderList> list = BuildHeaderList(headers);
  if (!list) return 0;
  EasyHandle handle = NewEasyHandle();
  if (!handle) return 0;
  CURL* h = handle.get();
  std::unique_ptr<curl_mime, MimeDeleter> form(curl_mime_init(h));
  if (!form) return 0;
  curl_mimepart* picture = curl_mime_addpart(form.get());
  if (!picture || curl_mime_name(picture, "File") != CURLE_OK ||
      curl_mime_filedata(picture, TestPicturePath().c_str()) != CURLE_OK ||
      !AddTextPart(form.get(), "File", "1.png") || !AddTextPart(form.get(), "submit", "Submit"))
    return 0;

  const std::string url = ServiceBaseUrl() + "api/Index/upload";
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list->get());
  curl_easy_setopt(h, CURLOPT_MIMEPOST, form.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, DiscardAnswer);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  const CURLcode result = curl_easy_perform(h);
  if (result != CURLE_OK) fprintf(stderr, "curl_easy_perform() failed: %s\n", curl_easy_strerror(result));
  LogIfTransferFailed(h, result, "netfetch: upload", url);
  return result == CURLE_OK ? 1 : 0;
}

}  // namespace
}  // namespace netfetch

int NF_CURL_UploadFile(CString, std::vector<CString> headers) {
  try {
    return netfetch::Upload(headers);
  } catch (...) {
    yc::LogCaughtException("netfetch: upload");
    return 0;
  }
}
