/*
 * Two libcurl transfers limited to http and https. ProbeContentLength sends a body-less request
 * and reports the declared length. DownloadToFile streams the body through WriteToFile into a
 * temporary file beside the target, then renames it into place only when the transfer, the status
 * and the close all succeed. FileSink carries the open file, the optional per-block counter, the
 * size cap and the running byte count between DownloadToFile and the callback.
 */
#include "file_transfer.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "curl_session.h"
#include "transfer_failure.h"

namespace netfetch {
namespace {

constexpr long kConnectSeconds = 10;
constexpr long kProbeSeconds = 30;
// This limits the whole download, not only silence; stalls are caught separately by the low-speed
// limit.
constexpr long kDownloadSeconds = 10000;
// Below this, averaged over the stall time, a download is not moving.
constexpr long kLeastBytesPerSecond = 1024;

void LimitToWeb(CURL* h) {
  // The redirect list also applies to redirects followed by DownloadToFile, so a redirect cannot
  // switch to another scheme.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

struct FileSink {
  FILE* file;
  const BlockCounter* countBlock;
  // A value of 0 means no cap, as the test in WriteToFile shows.
  size_t maxBytes;
  size_t total = 0;
};

// A short count stops the transfer: a failed write or a body over the limit
// (an answer without a length is only measured as it arrives).
size_t WriteToFile(char* data, size_t size, size_t count, void* context) {
  auto* sink = static_cast<FileSink*>(context);
  // The subtraction cannot wrap, because total never passes maxBytes. Example: cap 100, total 90,
  // piece 16; 16 > 10, so 0 is returned and libcurl ends the transfer with a write error.
  if (sink->maxBytes && size * count > sink->maxBytes - sink->total) return 0;
  const size_t written = fwrite(data, size, count, sink->file);
  // A short fwrite returns fewer items, which also stops the transfer, and only the bytes actually
  // written are counted.
  sink->total += written * size;
  try {
    if (*sink->countBlock) (*sink->countBlock)(written * size);
  } catch (...) {
    yc::LogCaughtException("netfetch: download progress");
  }
  return written;
}

// A fresh file beside `target`, created with the usual permissions, so that
// an interrupted transfer never leaves a half-written file at the target.
FILE* CreateTempBeside(const std::filesystem::path& target, std::filesystem::path& tempPath) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    tempPath = target;
    tempPath += ".part-" + std::to_string(random());
    // O_EXCL never opens an existing file, and a clash on the random name retries up to 16 times.
    // Any error other than EEXIST gives up at once. The 0666 mode is reduced by the process umask.
    const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      FILE* file = fdopen(fd, "wb");
      // If fdopen fails, the descriptor is closed and the empty file removed, and the null is
      // returned.
      if (!file) {
        close(fd);
        unlink(tempPath.c_str());
      }
      return file;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

double ProbeContentLength(const CString& url) {
  EasyHandle handle = NewEasyHandle();
  if (!handle) return 0.0;
  const std::string utf8Url = ToUtf8OrEmpty(url);
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, utf8Url.c_str());
  curl_easy_setopt(h, CURLOPT_HEADER, 1L);
  curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, kProbeSeconds);
  LimitToWeb(h);
  const CURLcode probed = curl_easy_perform(h);
  LogIfTransferFailed(h, probed, "netfetch: length probe", utf8Url);
  if (probed != CURLE_OK) return 0.0;
  curl_off_t length = 0;
  // libcurl reports -1 when the server declared no length, so the caller receives -1.0. The
  // background download's RecordTotal turns that into 4294967295.
  if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return 0.0;
  return static_cast<double>(length);
}

bool DownloadToFile(const CString& url, const CString& path, const BlockCounter& countBlock, size_t maxBytes,
                    long stallSeconds) {
  EasyHandle handle = NewEasyHandle();
  if (!handle) return false;
  std::string localPath = ToUtf8OrEmpty(path);
  // Without a usable path nothing is created.
  if (localPath.empty()) return false;
  for (char& c : localPath)
    if (c == '\\') c = '/';
  const std::filesystem::path target(localPath);
  // A path ending in a separator names no file and is refused.
  if (!target.has_filename()) return false;
  std::error_code ignored;
  // A failure here is ignored; the temporary file then cannot be created, and that failure ends
  // the call.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);

  std::filesystem::path tempPath;
  FILE* file = CreateTempBeside(target, tempPath);
  if (!file) return false;

  const std::string utf8Url = ToUtf8OrEmpty(url);
  FileSink sink{file, &countBlock, maxBytes};
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, utf8Url.c_str());
  curl_easy_setopt(h, CURLOPT_TIMEOUT, kDownloadSeconds);
  curl_easy_setopt(h, CURLOPT_HEADER, 0L);
  curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteToFile);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, kLeastBytesPerSecond);
  // Below 1024 bytes per second, held for stallSeconds, libcurl aborts the transfer.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stallSeconds);
  // A declared length above the cap ends the transfer before the body; an answer without a length
  // is cut by WriteToFile.
  if (maxBytes) curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  LimitToWeb(h);
  const CURLcode result = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  handle.reset();
  // Only statuses of 400 and above count as failures here, since redirects have already been
  // followed.
  if (result != CURLE_OK || status >= 400) LogTransferFailure("netfetch: download", utf8Url, result, status);

  // fclose flushes buffered data, so a failed flush (for example on a full disk) also counts as
  // failure.
  const bool closed = fclose(file) == 0;
  const bool complete = result == CURLE_OK && status < 400 && closed;
  // The temporary file sits in the same directory, so rename replaces any existing target in one
  // step. On every failure the target is left as it was.
  if (complete && rename(tempPath.c_str(), target.c_str()) == 0) return true;
  unlink(tempPath.c_str());
  return false;
}

}  // namespace netfetch
