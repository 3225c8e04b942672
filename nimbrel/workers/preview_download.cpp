/*
 * Downloads one preview picture with libcurl into a temporary file beside the target, renamed into
 * place only after a 2xx answer and a clean close. The header callback keeps the last response's
 * ETag, and the body callback writes each chunk, folds it into an FNV-1a digest and judges the
 * picture's declared size from its first bytes. Sink carries that state between the callbacks and
 * TransferPreview. A stopped or failed transfer removes the temporary file, and the outcome tells
 * a 304, an oversized picture and a failure apart.
 */
#include "preview_download.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/image_header.h"
#include "curl_ready.h"
#include "netfetch.h"

namespace {

constexpr long kConnectSeconds = 10;
// Below this, averaged over the stall time, a download is not moving.
constexpr long kLeastBytesPerSecond = 1024;
// Together with the speed limit: libcurl gives up when fewer than 1024 bytes per second arrive for
// 30 seconds on end.
constexpr long kStallSeconds = 30;
// Enough for any PNG or BMP header, and for a JPEG's frame header after the
// segments a camera or a phone puts before it.
constexpr size_t kHeadBytes = 64 * 1024;
// A longer tag is dropped (left empty), so it is never sent back in If-None-Match.
constexpr size_t kLongestTag = 256;
constexpr uint64_t kDigestStart = 14695981039346656037ull;  // FNV-1a, 64 bits
constexpr uint64_t kDigestPrime = 1099511628211ull;

struct Sink {
  FILE* file = nullptr;
  size_t total = 0;
  uint64_t digest = kDigestStart;
  std::string head;  // the start of the body until its header was judged
  bool headJudged = false;
  // Marks a stop for too many pixels, so it can be told apart from the other short counts.
  bool tooLarge = false;
  std::string tag;
};

// Header lines come with their line ending, so CR and LF are cut at the back as well as blanks.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Nothing may leave a callback into libcurl: a failed allocation stops the
// transfer (a short count).
size_t TakeHeaderLine(char* data, size_t size, size_t count, void* context) try {
  auto* sink = static_cast<Sink*>(context);
  const std::string_view line(data, size * count);
  constexpr std::string_view kTag = "etag:";
  // Each response of a redirect chain starts with a status line, so only the last response's ETag
  // survives.
  if (line.starts_with("HTTP/")) {
    sink->tag.clear();  // a redirect's tag is not the picture's
  } else if (line.size() > kTag.size() && strncasecmp(line.data(), kTag.data(), kTag.size()) == 0) {
    const std::string_view tag = Trimmed(line.substr(kTag.size()));
    // For `ETag: "abc"` the kept tag is `"abc"`, quotes included.
    sink->tag = tag.size() <= kLongestTag ? std::string(tag) : std::string();
  }
  return size * count;
} catch (...) {
  return 0;
}

// True when the head so far declares more pixels than may be decoded.
bool HeadDeclaresTooMuch(Sink& sink, const char* data, size_t bytes) {
  // Once judged, later chunks are neither copied nor checked.
  if (sink.headJudged) return false;
  // The head never grows past kHeadBytes: with 60 KiB held and a 16 KiB chunk, only 4 KiB is
  // appended.
  sink.head.append(data, std::min(bytes, kHeadBytes - sink.head.size()));
  const std::optional<yc::ImageExtent> extent = yc::DeclaredImageExtent(sink.head);
  // An unreadable header under 64 KiB waits for more bytes; a full head that still declares no
  // size is judged as passing.
  if (!extent && sink.head.size() < kHeadBytes) return false;
  sink.headJudged = true;
  // Swapping with an empty string frees the head's memory, not only its length.
  std::string().swap(sink.head);
  // The product is taken in 64 bits so that large sizes such as 70000 by 70000 do not wrap.
  return extent && uint64_t(extent->width) * extent->height > yc::kMaxImagePixels;
}

// A short count stops the transfer.
size_t TakeBody(char* data, size_t size, size_t count, void* context) try {
  auto* sink = static_cast<Sink*>(context);
  const size_t bytes = size * count;
  // Written as a subtraction so the sum cannot overflow; total never exceeds the bound, which
  // keeps the subtraction from wrapping.
  if (bytes > kNfMaxDownloadFileBytes - sink->total) return 0;
  if (HeadDeclaresTooMuch(*sink, data, bytes)) {
    sink->tooLarge = true;
    return 0;
  }
  if (fwrite(data, 1, bytes, sink->file) != bytes) return 0;
  // The digest covers exactly the bytes written to the file, in order.
  for (size_t i = 0; i < bytes; ++i) sink->digest = (sink->digest ^ uint8_t(data[i])) * kDigestPrime;
  sink->total += bytes;
  return bytes;
} catch (...) {
  return 0;
}

}  // namespace

PreviewTransfer TransferPreview(const CString& url, const CString& path, const std::string& knownTag) {
  PreviewTransfer result;
  netfetch::EasyHandle handle = netfetch::NewEasyHandle();
  const std::string target = path.ToUtf8();
  // A missing handle, URL or target gives Failed without any file being made.
  if (!handle || url.IsEmpty() || target.empty()) return result;
  std::error_code ignored;
  // Errors are ignored here; a missing folder makes mkostemp fail just below.
  std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ignored);
  std::string temp = target + ".part-XXXXXX";
  // mkostemp replaces the XXXXXX in temp in place, so temp then names the real temporary file.
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return result;
  Sink sink;
  sink.file = fdopen(fd, "wb");
  if (!sink.file) {
    // fdopen failed, so the descriptor is still this function's to close.
    close(fd);
    unlink(temp.c_str());
    return result;
  }

  const std::string address = url.ToUtf8();
  netfetch::HeaderList headers;
  // With no known tag the list stays null and no extra header is sent.
  if (!knownTag.empty()) headers.reset(curl_slist_append(nullptr, ("If-None-Match: " + knownTag).c_str()));
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, address.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  // libcurl is told not to use signals for its timeouts, since this runs on a worker thread.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, kLeastBytesPerSecond);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kNfMaxDownloadFileBytes));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, TakeHeaderLine);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &sink);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, TakeBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  const CURLcode code = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // The handle is released before fclose, so no callback can write into a closed file.
  handle.reset();
  const bool closed = fclose(sink.file) == 0;

  result.tag = sink.tag;
  // The temporary file lies in the target's folder, so the rename replaces the target in one step.
  if (code == CURLE_OK && status >= 200 && status < 300 && closed && rename(temp.c_str(), target.c_str()) == 0) {
    result.outcome = PreviewTransfer::Outcome::Arrived;
    result.digest = sink.digest;
    return result;
  }
  unlink(temp.c_str());
  // A pixel stop is checked first; the short count it made also fails the transfer.
  if (sink.tooLarge) {
    result.outcome = PreviewTransfer::Outcome::TooLarge;
  } else if (code == CURLE_OK && status == 304) {
    result.outcome = PreviewTransfer::Outcome::NotModified;
    if (result.tag.empty()) result.tag = knownTag;
  }
  // Anything else stays Failed, though the answer's tag may still be set.
  return result;
}
