/*
 * Pushes one file to many phones. The URL must point at the storage on this machine. The body is
 * fetched once through an Arrival, which hashes it with SHA-256 and, when a storage folder is set,
 * writes it to a temporary file. After a successful fetch each phone gets a link or copy of that
 * file in its own folder, and its backend records the receipt. PushWorkers runs such pushes on
 * threads and reaps finished ones on the next start.
 */
#include "pushed_files.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "api_common.h"
#include "service_context.h"

namespace cloudsim {

namespace {

constexpr time_t kFetchTimeoutSeconds = 60;

// Each byte becomes two lowercase hex digits, 0xA7 giving "a7", so a 32-byte SHA-256 digest gives
// 64 characters.
std::string Hex(const unsigned char* bytes, unsigned length) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// Where the file goes while it arrives: a temporary file in the phones'
// folder, or nowhere when the service keeps nothing on disk.
class Arrival {
 public:
  explicit Arrival(const std::string& folder) : sha_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
    // ok_ stays false when the digest context cannot be made; every later Append and Finish then
    // fail.
    ok_ = sha_ && EVP_DigestInit_ex(sha_.get(), EVP_sha256(), nullptr);
    // With no folder, fd_ stays -1 and the file is only hashed and counted.
    if (folder.empty() || !ok_) return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    temp_ = folder + "/.arriving-XXXXXX";
    // mkostemp replaces the X's in temp_ with a unique name. On failure temp_ is cleared so the
    // destructor has nothing to unlink.
    fd_ = mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
      temp_.clear();
      ok_ = false;
    }
  }
  ~Arrival() {
    if (fd_ >= 0) close(fd_);
    // Only the temporary name is removed; copies made by Place stay, since links are separate
    // names.
    if (!temp_.empty()) unlink(temp_.c_str());
  }

  bool Append(const char* data, size_t length) {
    if (!ok_) return false;
    // Hashing happens before the write, so a failed write still leaves the digest updated, but ok_
    // turns false.
    EVP_DigestUpdate(sha_.get(), data, length);
    size_ += length;
    while (fd_ >= 0 && length > 0) {
      const ssize_t n = write(fd_, data, length);
      // Returning false here also ends the download, since the fetch passes this result back from
      // its content receiver.
      if (n <= 0) return ok_ = false;
      data += n;
      length -= static_cast<size_t>(n);
    }
    return true;
  }

  bool Finish(std::string& sha256) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (!ok_ || !EVP_DigestFinal_ex(sha_.get(), digest, &length)) return false;
    sha256 = Hex(digest, length);
    // fd_ is set to -1 so the destructor does not close it again.
    if (fd_ >= 0 && close(fd_) != 0) ok_ = false;
    fd_ = -1;
    return ok_;
  }

  // Gives each phone its own copy (a link where the file system allows).
  void Place(const std::string& path) const {
    if (temp_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // An existing file is removed first because link refuses an existing target. A failed link,
    // for example across file systems, falls back to a copy.
    std::filesystem::remove(path, ec);
    if (link(temp_.c_str(), path.c_str()) != 0) std::filesystem::copy_file(temp_, path, ec);
  }

  uint64_t size() const { return size_; }

 private:
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> sha_;
  bool ok_ = false;
  int fd_ = -1;
  std::string temp_;
  uint64_t size_ = 0;
};

// "http://HOST:PORT/PATH" with HOST 127.0.0.1 or localhost, also with the
// bucket's name in front (virtual-host style); false for any other address.
bool LocalAddress(const std::string& url, int& port, std::string& hostHeader, std::string& path) {
  const std::string scheme = "http://";
  if (url.compare(0, scheme.size(), scheme) != 0) return false;
  const size_t slash = url.find('/', scheme.size());
  const size_t colon = url.find(':', scheme.size());
  if (slash == std::string::npos || colon == std::string::npos || colon > slash) return false;
  const std::string host = url.substr(scheme.size(), colon - scheme.size());
  const std::string bucket_prefix = std::string(kStorageBucket) + ".";
  const std::string machine = host.rfind(bucket_prefix, 0) == 0 ? host.substr(bucket_prefix.size()) : host;
  if (machine != "127.0.0.1" && machine != "localhost") return false;
  int64_t number = 0;
  // Ports 1 to 65535 are accepted.
  if (!ParseInteger(url.substr(colon + 1, slash - colon - 1), number) || number <= 0 || number > 65535) return false;
  port = static_cast<int>(number);
  hostHeader = url.substr(scheme.size(), slash - scheme.size());
  path = url.substr(slash);
  return true;
}

}  // namespace

std::string PhoneFileName(const std::string& name) {
  const size_t cut = name.find_last_of("/\\");
  std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
  // "dir\\x.apk" gives "x.apk"; "a/" leaves an empty last part and gives "file".
  if (last.empty() || last == "." || last == "..") return "file";
  return last;
}

void PushWorkers::Start(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Threads whose push has ended are joined here, so their count stays small.
  for (auto it = workers_.begin(); it != workers_.end();) {
    // done is stored only after work returns, so a thread seen as done here is at its end and
    // joins at once.
    if (!it->done->load()) {
      ++it;
      continue;
    }
    it->thread.join();
    it = workers_.erase(it);
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  workers_.push_back({std::thread([work = std::move(work), done] {
                        work();
                        done->store(true);
                      }),
                      done});
}

void PushWorkers::JoinAll() {
  std::vector<Worker> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The workers are taken out under the lock and joined without it, so Start is not blocked
    // meanwhile. Threads started afterwards land in the fresh list.
    workers.swap(workers_);
  }
  for (Worker& worker : workers) worker.thread.join();
}

bool PushFileToPhones(ServiceContext& ctx, const std::string& url, const std::string& name,
                      const std::vector<std::string>& codes) {
  int port = 0;
  std::string hostHeader, path;
  if (!LocalAddress(url, port, hostHeader, path)) return false;
  const std::string folder =
      ctx.settings.storage_folder.empty() ? std::string() : ctx.settings.storage_folder + "/phones";
  Arrival arrival(folder);
  // The connection always goes to 127.0.0.1. The original Host header is still sent so the storage
  // can see a bucket given in front of the host.
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(2);
  client.set_read_timeout(kFetchTimeoutSeconds);
  const httplib::Headers headers{{"Host", hostHeader}};
  auto answer = client.Get(path, headers, [&](const char* data, size_t length) { return arrival.Append(data, length); });
  std::string sha256;
  // On any failure the Arrival's destructor removes the temporary file and no phone is told.
  if (!answer || answer->status != 200 || !arrival.Finish(sha256)) return false;

  ReceivedFile file;
  file.name = PhoneFileName(name);
  file.size = arrival.size();
  file.sha256 = sha256;
  // Only names longer than ".apk" that end in it, case-sensitive, count as installed: "x.APK" and
  // ".apk" do not.
  file.installed = file.name.size() > 4 && file.name.compare(file.name.size() - 4, 4, ".apk") == 0;
  for (const std::string& code : codes) {
    // Each phone's copy is "<folder>/<padcode>/<name>", so a second push of the same name replaces
    // the first.
    if (!folder.empty()) arrival.Place(folder + "/" + code + "/" + file.name);
    ctx.phones->FileReceived(code, file);
  }
  return true;
}

}  // namespace cloudsim
