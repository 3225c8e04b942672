// The hashing thread reads the file in pieces; the sending thread reads the
// same pages again a moment later, from the page cache.
#include "part_digests.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace ossbridge {
namespace {

// Small enough to come from memory the process already has: on a virtual
// machine a fresh megabyte costs more than the system calls it would save.
constexpr size_t kReadPiece = 64 * 1024;

}  // namespace

PartDigests::PartDigests(int fd, std::vector<int64_t> bounds, const PutTicket& ticket)
    : fd_(fd), bounds_(std::move(bounds)), ticket_(ticket), thread_([this] { Run(); }) {}

PartDigests::~PartDigests() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  thread_.join();
}

std::string PartDigests::Wait(size_t part) {
  std::unique_lock lock(mutex_);
  taken_.wait(lock, [&] { return failed_ || digests_.size() > part; });
  return digests_.size() > part ? digests_[part] : std::string();
}

void PartDigests::Run() {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  auto buffer = std::make_unique<char[]>(kReadPiece);
  posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  bool ok = ctx != nullptr;
  for (size_t part = 0; ok && part + 1 < bounds_.size(); ++part) {
    ok = EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) == 1;
    for (int64_t offset = bounds_[part]; ok && offset < bounds_[part + 1];) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
      }
      const size_t wanted = static_cast<size_t>(std::min<int64_t>(kReadPiece, bounds_[part + 1] - offset));
      const ssize_t n = pread(fd_, buffer.get(), wanted, offset);
      ok = n > 0 && !ticket_.Aborted() && EVP_DigestUpdate(ctx.get(), buffer.get(), static_cast<size_t>(n)) == 1;
      offset += n;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ok = ok && EVP_DigestFinal_ex(ctx.get(), digest, &length) == 1;
    if (ok) {
      std::lock_guard lock(mutex_);
      digests_.emplace_back(reinterpret_cast<const char*>(digest), length);
      taken_.notify_all();
    }
  }
  if (!ok) {
    std::lock_guard lock(mutex_);
    failed_ = true;
    taken_.notify_all();
  }
}

}  // namespace ossbridge
