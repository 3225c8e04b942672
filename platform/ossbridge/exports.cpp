// The library's exported calls: text conversion at the edge, then the put
// registry and the transfer do the work.
#include <atomic>
#include <chrono>

#include "base/failure_log.h"
#include "base/paths.h"
#include "base/textconv.h"
#include "curl_ready.h"
#include "object_put.h"
#include "ossbridge.h"
#include "put_registry.h"

namespace {

// How long OB_OSS_Unit waits for aborted puts; libcurl notices an abort
// within about a second.
constexpr std::chrono::seconds kUnitWait{5};

bool Utf8(const CString& text, std::string& out) {
  return yc::Utf16ToUtf8(yc::UntilNul(std::u16string_view(text.str())), out) && !out.empty();
}

}  // namespace

OB_API int OB_OSS_Init(CString accessKeyId, CString accessKeySecret, CString endpoint,
                       CString bucketName) {
  try {
    std::string id, secret, host, bucket;
    if (!Utf8(accessKeyId, id) || !Utf8(accessKeySecret, secret) || !Utf8(endpoint, host) ||
        !Utf8(bucketName, bucket) || !netfetch::EnsureCurlReady())
      return 0;
    ossbridge::PutRegistry::Instance().SetReady();
    return 1;
  } catch (...) {
    yc::LogCaughtException("ossbridge: init");
    return 0;
  }
}

OB_API int OB_OSS_PutObjectFile(CString accessKeyId, CString accessKeySecret, CString endpoint,
                                CString bucketName, CString objectKey, CString filePath,
                                int& handle) {
  try {
    auto ticket = ossbridge::PutRegistry::Instance().Begin();
    if (!ticket) return 0;
    // Stored atomically: the caller's other thread reads the variable while
    // this put runs.
    std::atomic_ref<int>(handle).store(ticket->handle());
    ossbridge::PutRequest request;
    if (!Utf8(accessKeyId, request.keyId) || !Utf8(accessKeySecret, request.keySecret) ||
        !Utf8(endpoint, request.endpoint) || !Utf8(bucketName, request.bucket) ||
        !Utf8(objectKey, request.objectKey) ||
        !yc::ToNativePath(filePath.str(), request.filePath) || request.filePath.empty())
      return 0;
    if (!ossbridge::PutFile(request, *ticket)) return 0;
    ticket->Succeeded();
    return 1;
  } catch (...) {
    yc::LogCaughtException("ossbridge: put");
    return 0;
  }
}

OB_API int OB_OSS_GetProgress(int handle, unsigned int& state, int64_t& transferred,
                              int64_t& total) {
  try {
    return ossbridge::PutRegistry::Instance().Read(handle, state, transferred, total) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

OB_API void OB_OSS_Unit() {
  try {
    ossbridge::PutRegistry::Instance().AbortAll(kUnitWait);
  } catch (...) {
  }
}
