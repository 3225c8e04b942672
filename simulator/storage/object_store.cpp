// Runs on the HTTP server's worker threads; every access to the object
// table is under the store's mutex.
#include "storage/object_store.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "incoming_object.h"
#include "request_check.h"

namespace simstorage {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Object files are named after a digest of the key, so no key can name a
// path outside the folder.
std::string FileNameFor(const std::string& key) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr);
  std::string name;
  for (unsigned i = 0; i < length; ++i) {
    name += kHex[digest[i] >> 4];
    name += kHex[digest[i] & 15];
  }
  return name;
}

std::string RegexEscaped(const std::string& text) {
  static constexpr std::string_view kSpecial = R"(.^$|()[]{}*+?\)";
  std::string escaped;
  for (char c : text) {
    if (kSpecial.find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

void Refuse(httplib::Response& response, int status, const std::string& code) {
  response.status = status;
  response.set_content(code + "\n", "text/plain");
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
  const std::string bucketPath = "/" + RegexEscaped(settings_.bucket) + "/(.+)";
  server.Put(bucketPath, [this](const httplib::Request& request, httplib::Response& response,
                                const httplib::ContentReader& reader) {
    HandlePut(request.matches[1], request, response, reader);
  });
  server.Get(bucketPath, [this](const httplib::Request& request, httplib::Response& response) {
    HandleGet(request.matches[1], response);
  });
  server.Get("/(.+)", [this](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("Host").rfind(settings_.bucket + ".", 0) == 0)
      HandleGet(request.matches[1], response);
    else
      Refuse(response, 404, "NoSuchBucket");
  });
}

void ObjectStore::HandlePut(const std::string& key, const httplib::Request& request,
                            httplib::Response& response, const httplib::ContentReader& reader) {
  const std::string refusal = SignatureRefusal(request, "/" + settings_.bucket + "/" + key,
                                               settings_.accessKeyId, settings_.accessKeySecret);
  if (!refusal.empty()) return Refuse(response, 403, refusal);

  IncomingObject incoming(settings_.folder);
  const auto started = std::chrono::steady_clock::now();
  const bool complete = reader([&](const char* data, size_t length) {
    if (!incoming.Append(data, length)) return false;
    if (const uint64_t rate = throttle_.load(); rate > 0)
      std::this_thread::sleep_until(started + std::chrono::microseconds(
                                                  incoming.size() * 1000000 / rate));
    return true;
  });
  if (!complete) return Refuse(response, 400, "IncompleteBody");
  const std::string md5 = incoming.FinishMd5();
  if (md5.empty()) return Refuse(response, 500, "InternalError");
  const std::string declaredMd5 = request.get_header_value("Content-MD5");
  if (!declaredMd5.empty() && declaredMd5 != md5) return Refuse(response, 400, "InvalidDigest");

  StoredObject object;
  object.contentType = request.get_header_value("Content-Type");
  object.size = incoming.size();
  object.publicRead = request.get_header_value("x-oss-object-acl") == "public-read";
  if (!Commit(key, incoming, std::move(object))) return Refuse(response, 500, "InternalError");
  response.set_header("ETag", "\"" + md5 + "\"");
  response.status = 200;
}

bool ObjectStore::Commit(const std::string& key, IncomingObject& incoming, StoredObject object) {
  std::lock_guard lock(mutex_);
  if (!settings_.folder.empty()) object.filePath = settings_.folder + "/" + FileNameFor(key);
  if (!incoming.MoveTo(object.filePath, object.bytes)) return false;
  objects_[key] = std::move(object);
  return true;
}

void ObjectStore::HandleGet(const std::string& key, httplib::Response& response) const {
  StoredObject object;
  if (!Find(key, object)) return Refuse(response, 404, "NoSuchKey");
  if (!object.publicRead) return Refuse(response, 403, "AccessDenied");
  const std::string type =
      object.contentType.empty() ? "application/octet-stream" : object.contentType;
  if (object.filePath.empty()) return response.set_content(object.bytes, type.c_str());

  // The file is opened now, so a later put of the same key cannot change
  // what this answer sends.
  const int fd = open(object.filePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Refuse(response, 500, "InternalError");
  auto file = std::shared_ptr<int>(new int(fd), [](int* p) {
    close(*p);
    delete p;
  });
  response.set_content_provider(
      object.size, type, [file](size_t offset, size_t length, httplib::DataSink& sink) {
        char buffer[64 * 1024];
        const ssize_t n = pread(*file, buffer, std::min(length, sizeof buffer),
                                static_cast<off_t>(offset));
        return n > 0 && sink.write(buffer, static_cast<size_t>(n));
      });
}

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
  if (object.filePath.empty()) {
    bytes = std::move(object.bytes);
    return true;
  }
  std::ifstream in(object.filePath, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return in.good() || in.eof();
}

StoreServer::StoreServer(StoreSettings settings) : store_(std::move(settings)) {
  store_.Mount(server_);
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return;
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() is lost on a server that has not begun listening yet.
  for (int i = 0; i < 5000 && !server_.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

StoreServer::~StoreServer() {
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string StoreServer::Endpoint() const { return "127.0.0.1:" + std::to_string(port_); }

}  // namespace simstorage
