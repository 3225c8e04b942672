// The simulated object storage: takes signed PUTs of objects into one
// bucket, whole or in parts (multipart uploads), checks each signature and
// Content-MD5, keeps the objects in memory or in a folder, and serves
// publicly readable ones back by GET. The wire form is the one
// platform/ossbridge/README.md describes.
#pragma once

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <map>
#include <unordered_map>
#include <vector>

namespace simstorage {

inline constexpr const char* kDefaultAccessKeyId = "YCSIMSTORAGEKEYID0000001";
inline constexpr const char* kDefaultAccessKeySecret = "YcSimStorageSecret000000000001";

struct StoreSettings {
  std::string bucket = "yaochuan";
  std::string accessKeyId = kDefaultAccessKeyId;
  std::string accessKeySecret = kDefaultAccessKeySecret;
  // Objects are kept as files in this folder (created if missing); in memory
  // when empty.
  std::string folder;
  // Upper bound on how fast a put's body is taken in; 0 takes it at once.
  uint64_t throttleBytesPerSecond = 0;
};

struct StoredObject {
  std::string contentType;
  uint64_t size = 0;
  bool publicRead = false;
  std::string bytes;  // the content, in memory mode
  // Where the content is, in folder mode: one file, or the parts of a
  // multipart upload in order (they are served as one).
  std::vector<std::string> filePaths;
};

// Parts smaller than this are refused in a completed upload, the last one
// excepted.
inline constexpr uint64_t kMinPartBytes = 100 * 1024;

class IncomingObject;

class ObjectStore {
 public:
  explicit ObjectStore(StoreSettings settings = {});
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  // Adds the storage routes to `server`:
  //   PUT /<bucket>/<key>   signed put of an object
  //   POST /<bucket>/<key>?uploads                      starts a multipart upload
  //   PUT /<bucket>/<key>?partNumber=<n>&uploadId=<id>  one part
  //   POST /<bucket>/<key>?uploadId=<id>                completes it from the listed parts
  //   DELETE /<bucket>/<key>?uploadId=<id>              drops it
  //   DELETE /<bucket>/<key>                            removes an object
  //   GET /<bucket>/<key>   a publicly readable object
  //   GET /<key>            the same, when the Host header is "<bucket>.<anything>"
  // The last one matches any path, so mount the store after the server's
  // own routes (cpp-httplib tries routes in the order they were added).
  // The server's answers go out without Nagle's delay, and a connection
  // carries many requests.
  void Mount(httplib::Server& server);

  void SetThrottle(uint64_t bytesPerSecond) { throttle_ = bytesPerSecond; }

  // A copy of the object's description; false when there is none.
  bool Find(const std::string& key, StoredObject& object) const;
  // The object's content; false when there is none or it cannot be read.
  bool ReadContent(const std::string& key, std::string& bytes) const;

 private:
  void HandlePut(const std::string& key, const httplib::Request& request,
                 httplib::Response& response, const httplib::ContentReader& reader);
  void HandleGet(const std::string& key, httplib::Response& response) const;
  void HandleInitiate(const std::string& key, const httplib::Request& request, httplib::Response& response);
  void HandlePart(const std::string& key, const httplib::Request& request, httplib::Response& response,
                  const httplib::ContentReader& reader);
  void HandleComplete(const std::string& key, const httplib::Request& request, httplib::Response& response);
  void HandleAbort(const std::string& key, const httplib::Request& request, httplib::Response& response);
  void HandleDelete(const std::string& key, const httplib::Request& request, httplib::Response& response);
  // False when the request is signed for `resource`; else refuses it.
  bool Refused(const httplib::Request& request, const std::string& resource, httplib::Response& response) const;
  // Takes in a body, throttled, checking it against its Content-MD5; false
  // after refusing it.
  bool Receive(const httplib::Request& request, const httplib::ContentReader& reader, IncomingObject& incoming,
               std::string& md5, httplib::Response& response);
  // Makes the received object the one stored under `key`.
  bool Commit(const std::string& key, IncomingObject& incoming, StoredObject object);
  // Makes `object` the one under `key`; the files of the one it replaces go.
  void Replace(const std::string& key, StoredObject object);

  struct UploadedPart {
    std::string md5Hex;  // upper-case hex, as the part's ETag
    uint64_t size = 0;
    std::string bytes;
    std::string filePath;
  };
  struct PendingUpload {
    std::string key;
    std::string contentType;
    bool publicRead = false;
    std::map<int, UploadedPart> parts;
  };

  const StoreSettings settings_;
  std::atomic<uint64_t> throttle_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, StoredObject> objects_;
  std::unordered_map<std::string, PendingUpload> uploads_;  // by upload id
};

// A store on its own server on 127.0.0.1, for tests and measurements.
class StoreServer {
 public:
  explicit StoreServer(StoreSettings settings = {});
  ~StoreServer();
  StoreServer(const StoreServer&) = delete;
  StoreServer& operator=(const StoreServer&) = delete;

  ObjectStore& store() { return store_; }
  int port() const { return port_; }
  // "127.0.0.1:<port>", as a storage endpoint setting names the server.
  std::string Endpoint() const;

 private:
  ObjectStore store_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace simstorage
