// Runs on the thread that called OB_OSS_PutObjectFile, with one more thread
// sending parts beside it and two taking the parts' digests ahead of both.
// One part at a time would leave the storage idle between a part's last
// byte and the next part's first (its answer, the next request's head and
// checks); with two in flight one is always moving.
#include "multipart_put.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/failure_log.h"
#include "part_digests.h"
#include "request_signing.h"

namespace ossbridge {
namespace {

// Parts start small, so the one digest that nothing overlaps is quick (a
// sixteenth of the file, within these bounds; the storage service takes no
// part but the last below 100 KiB), and double up to the largest.
constexpr int64_t kFirstPartMin = 256 << 10;
constexpr int64_t kFirstPartMax = 1 << 20;
constexpr int64_t kLargestPart = 16 << 20;
// The storage service takes at most this many parts of one upload; the
// margin is more than the growing parts can take.
constexpr int64_t kMaxParts = 10000;
constexpr int64_t kGrowingPartsMargin = 64;

std::string Md5(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr)) return {};
  return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string Base64Of(const std::string& bytes) {
  return Base64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The text between <tag> and </tag>, or nullopt.
std::optional<std::string> Element(const std::string& xml, const std::string& tag) {
  const size_t start = xml.find("<" + tag + ">");
  if (start == std::string::npos) return std::nullopt;
  const size_t from = start + tag.size() + 2;
  const size_t end = xml.find("</" + tag + ">", from);
  if (end == std::string::npos) return std::nullopt;
  return xml.substr(from, end - from);
}

// The id goes into addresses as it stands: letters, digits and "-_." only.
bool PlainId(const std::string& id) {
  return !id.empty() && id.size() <= 256 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
           return std::isalnum(c) || c == '-' || c == '_' || c == '.';
         });
}

// The parts of one upload, handed out in order to the connections that
// send them.
struct PartQueue {
  const std::string& uploadId;
  int fd;
  const std::vector<int64_t>& bounds;
  PartDigests& digests;
  std::atomic<size_t> next{0};
  // Set by a connection whose part failed, so the other takes no more.
  std::atomic<bool> failed{false};
};

// Sends parts from the queue until none is left or a part failed, here or
// on the other connection.
void SendParts(StorageClient& client, PartQueue& queue) {
  while (!queue.failed) {
    const size_t i = queue.next++;
    if (i + 1 >= queue.bounds.size()) return;
    const std::string digest = queue.digests.Wait(i);
    if (queue.failed) return;
    StorageCall part{"PUT",
                     "?partNumber=" + std::to_string(i + 1) + "&uploadId=" + queue.uploadId,
                     Base64Of(digest),
                     kObjectType,
                     {},
                     {queue.fd, queue.bounds[i], queue.bounds[i + 1] - queue.bounds[i], {}}};
    if (digest.empty() || !client.Send(part)) queue.failed = true;
  }
}

// Both connections send parts; true when every part arrived.
bool SendAllParts(const PutRequest& request, StorageClient& client, PartQueue& queue, PutTicket& ticket) {
  std::thread beside;
  if (queue.bounds.size() > 2) {
    try {
      beside = std::thread([&] {
        try {
          StorageClient second(request, ticket);
          if (second.ok())
            SendParts(second, queue);
          else
            queue.failed = true;
        } catch (...) {
          yc::LogCaughtException("ossbridge: part sender");
          queue.failed = true;
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: this connection sends every part.
    }
  }
  SendParts(client, queue);
  if (beside.joinable()) beside.join();
  return !queue.failed;
}

// Lists the parts with their digests; true when the storage service's tag
// for the object shows it holds them all, in order.
bool Complete(StorageClient& client, const std::string& uploadId, size_t parts, PartDigests& digests) {
  std::string list = "<CompleteMultipartUpload>";
  std::string joined;  // every part's digest, in order
  for (size_t i = 0; i < parts; ++i) {
    const std::string digest = digests.Wait(i);
    list += "<Part><PartNumber>" + std::to_string(i + 1) + "</PartNumber><ETag>\"" + UpperHex(digest) +
            "\"</ETag></Part>";
    joined += digest;
  }
  list += "</CompleteMultipartUpload>";

  const std::string listMd5 = Md5(list);
  if (listMd5.empty()) return false;
  StorageCall complete{"POST", "?uploadId=" + uploadId, Base64Of(listMd5), "application/xml", {}, {-1, 0, 0, list}};
  std::string answer;
  if (!client.Send(complete, &answer)) return false;
  // The object's tag is the digest of the part digests the storage service
  // holds: equal to ours, it holds every byte this put read, in order.
  const std::string expected = "\"" + UpperHex(Md5(joined)) + "-" + std::to_string(parts) + "\"";
  if (Element(answer, "ETag") == expected) return true;
  yc::LogFailure("ossbridge: the storage service's tag of a multipart object is not the digest of its parts");
  return false;
}

// Where each part begins, and the file's end. Parts go in pairs of one
// size, one for each connection; the last pair takes what is left in two
// halves (up to three parts' worth), so both connections end together.
std::vector<int64_t> PartBounds(int64_t size) {
  const int64_t largest = std::max(kLargestPart, size / (kMaxParts - kGrowingPartsMargin) + 1);
  std::vector<int64_t> bounds{0};
  for (int64_t part = std::clamp(size / 16, kFirstPartMin, kFirstPartMax); bounds.back() < size;
       part = std::min(part * 2, largest)) {
    const int64_t left = size - bounds.back();
    const int64_t each = left <= 3 * part ? (left + 1) / 2 : part;
    bounds.push_back(bounds.back() + each);
    bounds.push_back(std::min(size, bounds.back() + each));
  }
  return bounds;
}

}  // namespace

bool MultipartPut(const PutRequest& request, StorageClient& client, int fd, int64_t size, PutTicket& ticket) {
  // The first digest is taken while the upload is being started.
  const std::vector<int64_t> bounds = PartBounds(size);
  PartDigests digests(fd, bounds, ticket);
  std::string answer;
  StorageCall initiate{"POST", "?uploads", "", kObjectType, {{"x-oss-object-acl", "public-read"}}, {}};
  if (!client.Send(initiate, &answer)) return false;
  const std::optional<std::string> uploadId = Element(answer, "UploadId");
  if (!uploadId || !PlainId(*uploadId)) {
    yc::LogFailure("ossbridge: the answer starting a multipart put holds no usable upload id");
    return false;
  }
  PartQueue queue{*uploadId, fd, bounds, digests};
  if (SendAllParts(request, client, queue, ticket) && Complete(client, *uploadId, bounds.size() - 1, digests))
    return true;
  // The parts sent so far are dropped, unless OB_OSS_Unit wants the put
  // over at once. Both connections have ended, so no part comes after.
  if (!ticket.Aborted()) client.Send({"DELETE", "?uploadId=" + *uploadId, "", "", {}, {}});
  return false;
}

}  // namespace ossbridge
