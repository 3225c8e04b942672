// Runs on the HTTP server's worker threads; every access to the object and
// upload tables is under the store's mutex.
#include "storage/object_store.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "incoming_object.h"
#include "request_check.h"

namespace simstorage {
namespace {

// Lower-case digits name object files; upper-case digits form ETags and upload ids.
constexpr char kHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";
// More parts than a completion may list.
constexpr int kMaxPartNumber = 10000;
// Requests allowed on one kept-alive connection; Mount explains why.
constexpr size_t kRequestsPerConnection = 1000;

// Two digits per byte, high nibble first: byte 0xAB gives "ab", or "AB" with kUpperHex.
std::string Hex(const std::string& bytes, const char* digits = kHex) {
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Object files are named after a digest of the key, so no key can name a
// path outside the folder.
std::string FileNameFor(const std::string& key) {
  // SHA-256 gives 32 bytes, so each name is 64 lower-case hex characters.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr);
  return Hex(std::string(reinterpret_cast<const char*>(digest), length));
}

// The bucket becomes part of an httplib route regex, so a bucket such as "a.b" must match only a
// literal dot.
std::string RegexEscaped(const std::string& text) {
  static constexpr std::string_view kSpecial = R"(.^$|()[]{}*+?\)";
  std::string escaped;
  for (char c : text) {
    if (kSpecial.find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// The body is just the error code and a newline, e.g. "NoSuchKey\n".
void Refuse(httplib::Response& response, int status, const std::string& code) {
  response.status = status;
  response.set_content(code + "\n", "text/plain");
}

std::string Md5Of(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

// 16 random bytes become 32 upper-case hex characters. The result is empty when RAND_bytes fails,
// and every caller turns that into a 500. Commit also uses it as a file-name suffix.
std::string NewUploadId() {
  unsigned char id[16];
  if (RAND_bytes(id, sizeof id) != 1) return {};
  return Hex(std::string(reinterpret_cast<const char*>(id), sizeof id), kUpperHex);
}

// At most five digits, so the value cannot overflow an int before the range check. "00007" gives
// 7, while "10001", "0" and "+1" are rejected.
bool ParsePartNumber(const std::string& text, int& number) {
  if (text.empty() || text.size() > 5) return false;
  number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return number >= 1 && number <= kMaxPartNumber;
}

// The text between <tag> and </tag> from `from` on; false when there is none.
bool NextElement(const std::string& xml, const std::string& tag, size_t& from, std::string& value) {
  const std::string open = "<" + tag + ">", close = "</" + tag + ">";
  const size_t start = xml.find(open, from);
  if (start == std::string::npos) return false;
  const size_t end = xml.find(close, start + open.size());
  if (end == std::string::npos) return false;
  value = xml.substr(start + open.size(), end - start - open.size());
  from = end + close.size();
  return true;
}

struct ListedPart {
  int number;
  std::string etag;  // without quotes
};

// The <Part> list of a completion, in order; false when it is malformed.
bool ParsePartList(const std::string& xml, std::vector<ListedPart>& parts) {
  size_t at = 0;
  std::string part;
  while (NextElement(xml, "Part", at, part)) {
    size_t inner = 0;
    std::string number, etag;
    ListedPart listed{};
    if (!NextElement(part, "PartNumber", inner, number) || !ParsePartNumber(number, listed.number)) return false;
    inner = 0;
    if (!NextElement(part, "ETag", inner, etag)) return false;
    if (etag.size() >= 2 && etag.front() == '"' && etag.back() == '"') etag = etag.substr(1, etag.size() - 2);
    listed.etag = etag;
    parts.push_back(std::move(listed));
  }
  return !parts.empty();
}

// ETags are kept upper-case, but a client may list them in lower case, so hex digits are compared
// case-insensitively.
bool SameHex(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Failures to unlink are ignored.
void RemoveFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) unlink(path.c_str());
}

}  // namespace

ObjectStore::ObjectStore(StoreSettings settings)
    : settings_(std::move(settings)), throttle_(settings_.throttleBytesPerSecond) {
  if (!settings_.folder.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(settings_.folder, ignored);
  }
}

void ObjectStore::Mount(httplib::Server& server) {
  // An answer goes out as its head and its body in two writes; held back
  // for the client's delayed acknowledgement, each multipart step would
  // wait tens of milliseconds for nothing.
  server.set_tcp_nodelay(true);
  // A multipart upload sends dozens of requests over each connection; the
  // server's own limit of five would make every sixth open a new one.
  server.set_keep_alive_max_count(kRequestsPerConnection);
  // matches[1] is the key and may contain slashes: "/yaochuan/PaaS/tool.apk" gives
  // "PaaS/tool.apk".
  const std::string bucketPath = "/" + RegexEscaped(settings_.bucket) + "/(.+)";
  server.Put(bucketPath, [this](const httplib::Request& request, httplib::Response& response,
                                const httplib::ContentReader& reader) {
    // Either parameter routes the request to HandlePart, which requires both.
    if (request.has_param("uploadId") || request.has_param("partNumber"))
      HandlePart(request.matches[1], request, response, reader);
    else
      HandlePut(request.matches[1], request, response, reader);
  });
  // "?uploads" starts an upload and "?uploadId=" completes one; any other POST is refused.
  server.Post(bucketPath, [this](const httplib::Request& request, httplib::Response& response) {
    if (request.has_param("uploads"))
      HandleInitiate(request.matches[1], request, response);
    else if (request.has_param("uploadId"))
      HandleComplete(request.matches[1], request, response);
    else
      Refuse(response, 400, "InvalidRequest");
  });
  server.Delete(bucketPath, [this](const httplib::Request& request, httplib::Response& response) {
    if (request.has_param("uploadId"))
      HandleAbort(request.matches[1], request, response);
    else
      HandleDelete(request.matches[1], request, response);
  });
  server.Get(bucketPath, [this](const httplib::Request& request, httplib::Response& response) {
    HandleGet(request.matches[1], response);
  });
  // rfind at position 0 is a prefix test: with Host "yaochuan.127.0.0.1:9000", the path
  // "/PaaS/tool.apk" gives the key "PaaS/tool.apk". Path-style GETs never reach this route because
  // the bucket route was added first.
  server.Get("/(.+)", [this](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("Host").rfind(settings_.bucket + ".", 0) == 0)
      HandleGet(request.matches[1], response);
    else
      Refuse(response, 404, "NoSuchBucket");
  });
}

bool ObjectStore::Refused(const httplib::Request& request, const std::string& resource,
                          httplib::Response& response) const {
  // SignatureRefusal returns an error code, or empty when the request is signed for exactly this
  // resource, subresource included.
  const std::string refusal =
      SignatureRefusal(request, resource, settings_.accessKeyId, settings_.accessKeySecret);
  if (refusal.empty()) return false;
  Refuse(response, 403, refusal);
  return true;
}

bool ObjectStore::Receive(const httplib::Request& request, const httplib::ContentReader& reader,
                          IncomingObject& incoming, std::string& md5, httplib::Response& response) {
  const auto started = std::chrono::steady_clock::now();
  // Returning false from the callback stops the read, so a failed append ends as IncompleteBody.
  const bool complete = reader([&](const char* data, size_t length) {
    if (!incoming.Append(data, length)) return false;
    if (const uint64_t rate = throttle_.load(); rate > 0)
      std::this_thread::sleep_until(started + std::chrono::microseconds(incoming.size() * 1000000 / rate));
    return true;
  });
  if (!complete) {
    Refuse(response, 400, "IncompleteBody");
    return false;
  }
  md5 = incoming.FinishMd5();
  if (md5.empty()) {
    Refuse(response, 500, "InternalError");
    return false;
  }
  // Content-MD5 is optional; when sent, it must be the Base64 of the digest taken while the body
  // came in.
  const std::string declaredMd5 = request.get_header_value("Content-MD5");
  if (!declaredMd5.empty() && declaredMd5 != Base64Of(reinterpret_cast<const unsigned char*>(md5.data()), md5.size())) {
    Refuse(response, 400, "InvalidDigest");
    return false;
  }
  return true;
}

void ObjectStore::HandlePut(const std::string& key, const httplib::Request& request,
                            httplib::Response& response, const httplib::ContentReader& reader) {
  if (Refused(request, "/" + settings_.bucket + "/" + key, response)) return;
  IncomingObject incoming(settings_.folder);
  std::string md5;
  if (!Receive(request, reader, incoming, md5, response)) return;

  StoredObject object;
  object.contentType = request.get_header_value("Content-Type");
  object.size = incoming.size();
  object.publicRead = request.get_header_value("x-oss-object-acl") == "public-read";
  // On failure, incoming's destructor removes its temporary file.
  if (!Commit(key, incoming, std::move(object))) return Refuse(response, 500, "InternalError");
  // The tag the service gives an object put whole: its MD5, so the client
  // can tell the bytes stored are the ones it sent.
  response.set_header("ETag", "\"" + Hex(md5, kUpperHex) + "\"");
  response.status = 200;
}

void ObjectStore::HandleInitiate(const std::string& key, const httplib::Request& request,
                                 httplib::Response& response) {
  if (Refused(request, "/" + settings_.bucket + "/" + key + "?uploads", response)) return;
  PendingUpload upload;
  upload.key = key;
  upload.contentType = request.get_header_value("Content-Type");
  upload.publicRead = request.get_header_value("x-oss-object-acl") == "public-read";
  // The key is stored with the upload so that later part, complete and abort requests must name
  // the same key.
  const std::string id = NewUploadId();
  if (id.empty()) return Refuse(response, 500, "InternalError");
  {
    std::lock_guard lock(mutex_);
    uploads_[id] = std::move(upload);
  }
  response.status = 200;
  response.set_content("<InitiateMultipartUploadResult><Bucket>" + settings_.bucket + "</Bucket><UploadId>" + id +
                           "</UploadId></InitiateMultipartUploadResult>",
                       "application/xml");
}

void ObjectStore::HandlePart(const std::string& key, const httplib::Request& request, httplib::Response& response,
                             const httplib::ContentReader& reader) {
  const std::string id = request.get_param_value("uploadId");
  int number = 0;
  // This runs before the signature check, and the signature covers the parsed number: a request
  // with partNumber=07 must have been signed as partNumber=7.
  if (!ParsePartNumber(request.get_param_value("partNumber"), number) || id.empty())
    return Refuse(response, 400, "InvalidArgument");
  if (Refused(request,
              "/" + settings_.bucket + "/" + key + "?partNumber=" + std::to_string(number) + "&uploadId=" + id,
              response))
    return;
  {
    // Checked before the body is read, so a part for an unknown upload is refused without taking
    // it in.
    std::lock_guard lock(mutex_);
    const auto found = uploads_.find(id);
    if (found == uploads_.end() || found->second.key != key) return Refuse(response, 404, "NoSuchUpload");
  }
  IncomingObject incoming(settings_.folder);
  std::string md5;
  if (!Receive(request, reader, incoming, md5, response)) return;

  UploadedPart part;
  part.md5Hex = Hex(md5, kUpperHex);
  part.size = incoming.size();
  if (!settings_.folder.empty())
    part.filePath = settings_.folder + "/" + FileNameFor(key) + "." + id + "." + std::to_string(number);
  // The lock was released while the body came in, so the upload is looked up again. The lock is
  // then held across the rename, so an abort cannot miss this part's file.
  std::lock_guard lock(mutex_);
  // Dropped or completed while its body came in.
  const auto found = uploads_.find(id);
  if (found == uploads_.end()) return Refuse(response, 404, "NoSuchUpload");
  // In memory mode filePath is empty and MoveTo moves the bytes into part.bytes.
  if (!incoming.MoveTo(part.filePath, part.bytes)) return Refuse(response, 500, "InternalError");
  // A part sent again replaces the earlier one; in folder mode it took its file.
  found->second.parts[number] = std::move(part);
  response.set_header("ETag", "\"" + found->second.parts[number].md5Hex + "\"");
  response.status = 200;
}

void ObjectStore::HandleComplete(const std::string& key, const httplib::Request& request,
                                 httplib::Response& response) {
  const std::string id = request.get_param_value("uploadId");
  if (Refused(request, "/" + settings_.bucket + "/" + key + "?uploadId=" + id, response)) return;
  const std::string declaredMd5 = request.get_header_value("Content-MD5");
  // The completion's XML is small and comes whole in request.body, unlike a part, which is
  // streamed.
  const std::string bodyMd5 = Md5Of(request.body);
  if (!declaredMd5.empty() &&
      declaredMd5 != Base64Of(reinterpret_cast<const unsigned char*>(bodyMd5.data()), bodyMd5.size()))
    return Refuse(response, 400, "InvalidDigest");
  std::vector<ListedPart> listed;
  if (!ParsePartList(request.body, listed)) return Refuse(response, 400, "MalformedXML");

  std::unique_lock lock(mutex_);
  const auto found = uploads_.find(id);
  if (found == uploads_.end() || found->second.key != key) return Refuse(response, 404, "NoSuchUpload");
  PendingUpload& upload = found->second;
  // Every listed part arrived with the digest the client took of it, in
  // ascending order, and only the last may be small: then the object is
  // whole and is each byte the client read.
  std::string digests;
  // Each listed part is checked in turn: it must exist with a matching ETag, then follow the
  // previous one in number, then not be too small unless it is last. Listing 2 then 1 gives
  // InvalidPartOrder, and a 50 KiB part 1 followed by part 2 gives EntityTooSmall.
  for (size_t i = 0; i < listed.size(); ++i) {
    const auto part = upload.parts.find(listed[i].number);
    if (part == upload.parts.end() || !SameHex(part->second.md5Hex, listed[i].etag))
      return Refuse(response, 400, "InvalidPart");
    if (i > 0 && listed[i].number <= listed[i - 1].number) return Refuse(response, 400, "InvalidPartOrder");
    if (i + 1 < listed.size() && part->second.size < kMinPartBytes) return Refuse(response, 400, "EntityTooSmall");
    // Turns the part's 32-digit hex MD5 back into 16 raw bytes and appends them to digests.
    for (size_t h = 0; h + 1 < part->second.md5Hex.size(); h += 2)
      digests += static_cast<char>(std::stoi(part->second.md5Hex.substr(h, 2), nullptr, 16));
  }

  StoredObject object;
  object.contentType = upload.contentType;
  object.publicRead = upload.publicRead;
  std::vector<std::string> unlisted;
  // Parts uploaded but not listed are dropped: their files are queued for removal and their bytes
  // go with the upload. Listed parts are joined in ascending number order (std::map), which
  // matches the list since it was checked to ascend.
  for (auto& [number, part] : upload.parts) {
    const bool isListed = std::any_of(listed.begin(), listed.end(),
                                      [number = number](const ListedPart& p) { return p.number == number; });
    if (!isListed) {
      if (!part.filePath.empty()) unlisted.push_back(part.filePath);
      continue;
    }
    object.size += part.size;
    if (part.filePath.empty())
      object.bytes += part.bytes;
    else
      object.filePaths.push_back(part.filePath);
  }
  // Erased before unlocking, so a second completion or abort of the same id gets NoSuchUpload.
  uploads_.erase(found);
  lock.unlock();
  // File removal happens outside the lock; Replace takes the lock again on its own.
  RemoveFiles(unlisted);
  Replace(key, std::move(object));
  // MD5 of the parts' raw digests joined, in upper-case hex, then "-" and the part count: three
  // parts give "<32 hex>-3".
  const std::string etag = Hex(Md5Of(digests), kUpperHex) + "-" + std::to_string(listed.size());
  response.status = 200;
  response.set_content("<CompleteMultipartUploadResult><Key>" + key + "</Key><ETag>\"" + etag +
                           "\"</ETag></CompleteMultipartUploadResult>",
                       "application/xml");
}

void ObjectStore::HandleAbort(const std::string& key, const httplib::Request& request, httplib::Response& response) {
  const std::string id = request.get_param_value("uploadId");
  if (Refused(request, "/" + settings_.bucket + "/" + key + "?uploadId=" + id, response)) return;
  std::vector<std::string> files;
  {
    std::lock_guard lock(mutex_);
    const auto found = uploads_.find(id);
    if (found == uploads_.end() || found->second.key != key) return Refuse(response, 404, "NoSuchUpload");
    for (const auto& [number, part] : found->second.parts)
      if (!part.filePath.empty()) files.push_back(part.filePath);
    uploads_.erase(found);
  }
  RemoveFiles(files);
  response.status = 204;
}

void ObjectStore::HandleDelete(const std::string& key, const httplib::Request& request,
                               httplib::Response& response) {
  if (Refused(request, "/" + settings_.bucket + "/" + key, response)) return;
  std::vector<std::string> files;
  {
    std::lock_guard lock(mutex_);
    const auto found = objects_.find(key);
    if (found != objects_.end()) {
      // Files are taken out to be removed after the lock is released; in-memory bytes go with the
      // entry.
      files = std::move(found->second.filePaths);
      objects_.erase(found);
    }
  }
  // An answer already serving them holds them open.
  RemoveFiles(files);
  // As the service does: no object under the key is not an error.
  response.status = 204;
}

bool ObjectStore::Commit(const std::string& key, IncomingObject& incoming, StoredObject object) {
  std::string path;
  if (!settings_.folder.empty()) {
    // Each put has a file of its own, so one that replaces an object being
    // served leaves that answer whole.
    const std::string suffix = NewUploadId();
    if (suffix.empty()) return false;
    path = settings_.folder + "/" + FileNameFor(key) + "." + suffix;
  }
  // In memory mode path is empty, and MoveTo moves the bytes into object.bytes.
  if (!incoming.MoveTo(path, object.bytes)) return false;
  if (!path.empty()) object.filePaths.push_back(path);
  Replace(key, std::move(object));
  return true;
}

void ObjectStore::Replace(const std::string& key, StoredObject object) {
  std::vector<std::string> replaced;
  {
    std::lock_guard lock(mutex_);
    // operator[] creates the entry for a new key. An in-memory object being replaced has no files,
    // so nothing is removed for it.
    StoredObject& slot = objects_[key];
    replaced = std::move(slot.filePaths);
    slot = std::move(object);
  }
  // An answer already serving them holds them open.
  RemoveFiles(replaced);
}

void ObjectStore::HandleGet(const std::string& key, httplib::Response& response) const {
  StoredObject object;
  // Find returns a copy, so the rest works without the lock.
  if (!Find(key, object)) return Refuse(response, 404, "NoSuchKey");
  // An object that exists but is not public gets 403, not 404.
  if (!object.publicRead) return Refuse(response, 403, "AccessDenied");
  const std::string type =
      object.contentType.empty() ? "application/octet-stream" : object.contentType;
  // Memory mode sends a copy of the whole content at once.
  if (object.filePaths.empty()) return response.set_content(object.bytes, type.c_str());

  // The files are opened now, so a later put of the same key cannot change
  // what this answer sends.
  struct Segment {
    int fd;
    uint64_t start;  // offset of its first byte in the object
    uint64_t size;
  };
  // The content provider holds this shared_ptr, so the descriptors stay open until httplib drops
  // the provider, and the deleter closes them.
  auto segments = std::shared_ptr<std::vector<Segment>>(new std::vector<Segment>, [](std::vector<Segment>* s) {
    for (const Segment& segment : *s) close(segment.fd);
    delete s;
  });
  uint64_t start = 0;
  for (const std::string& path : object.filePaths) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
      if (fd >= 0) close(fd);
      return Refuse(response, 500, "InternalError");
    }
    // Segment sizes come from the opened files, not from the stored description.
    segments->push_back({fd, start, static_cast<uint64_t>(info.st_size)});
    start += static_cast<uint64_t>(info.st_size);
  }
  response.set_content_provider(
      object.size, type, [segments](size_t offset, size_t length, httplib::DataSink& sink) {
        auto segment = segments->begin();
        while (segment != segments->end() && offset >= segment->start + segment->size) ++segment;
        if (segment == segments->end()) return false;
        char buffer[64 * 1024];
        const size_t wanted = std::min<uint64_t>({length, sizeof buffer, segment->start + segment->size - offset});
        const ssize_t n = pread(segment->fd, buffer, wanted, static_cast<off_t>(offset - segment->start));
        // A short read just sends fewer bytes; httplib calls again from the new offset. A zero or
        // failed read ends the response.
        return n > 0 && sink.write(buffer, static_cast<size_t>(n));
      });
}

// The copy is taken under the lock, giving the caller a snapshot.
bool ObjectStore::Find(const std::string& key, StoredObject& object) const {
  std::lock_guard lock(mutex_);
  auto it = objects_.find(key);
  if (it == objects_.end()) return false;
  object = it->second;
  return true;
}

bool ObjectStore::ReadContent(const std::string& key, std::string& bytes) const {
  StoredObject object;
  if (!Find(key, object)) return false;
  if (object.filePaths.empty()) {
    bytes = std::move(object.bytes);
    return true;
  }
  bytes.clear();
  // Folder mode joins the files in order. A read error other than reaching the end fails the whole
  // read.
  for (const std::string& path : object.filePaths) {
    std::ifstream in(path, std::ios::binary);
    bytes.append(std::istreambuf_iterator<char>(in), {});
    if (!in.good() && !in.eof()) return false;
  }
  return true;
}

StoreServer::StoreServer(StoreSettings settings) : store_(std::move(settings)) {
  store_.Mount(server_);
  // The OS picks a free loopback port. On failure port_ stays 0 or negative and no thread is
  // started.
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return;
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() is lost on a server that has not begun listening yet.
  for (int i = 0; i < 5000 && !server_.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

StoreServer::~StoreServer() {
  // stop() makes listen_after_bind return, so the join cannot hang on a running server.
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string StoreServer::Endpoint() const { return "127.0.0.1:" + std::to_string(port_); }

}  // namespace simstorage
