// The hashing threads read the file in pieces; the sending threads read the
// same pages again a moment later, from the page cache. Two parts are sent
// at once, faster together than one thread hashes, so two threads hash.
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
constexpr int kHashingThreads = 2;

}  // namespace

PartDigests::PartDigests(int fd, std::vector<int64_t> bounds, const PutTicket& ticket)
    : fd_(fd), bounds_(std::move(bounds)), ticket_(ticket), digests_(bounds_.size() - 1) {
  posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  try {
    for (int i = 0; i < kHashingThreads; ++i) threads_.emplace_back([this] { Run(); });
  } catch (...) {
    // A thread already started must end before the members it uses go.
    Stop();
    throw;
  }
}

PartDigests::~PartDigests() { Stop(); }

void PartDigests::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

std::string PartDigests::Wait(size_t part) {
  std::unique_lock lock(mutex_);
  taken_.wait(lock, [&] { return failed_ || !digests_[part].empty(); });
  return digests_[part];
}

void PartDigests::Run() {
  auto buffer = std::make_unique<char[]>(kReadPiece);
  for (;;) {
    size_t part;
    {
      std::lock_guard lock(mutex_);
      if (failed_ || stopping_ || next_ == digests_.size()) return;
      part = next_++;
    }
    std::string digest = Hash(part, buffer.get());
    std::lock_guard lock(mutex_);
    if (digest.empty())
      failed_ = true;
    else
      digests_[part] = std::move(digest);
    taken_.notify_all();
  }
}

std::string PartDigests::Hash(size_t part, char* buffer) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return {};
  for (int64_t offset = bounds_[part]; offset < bounds_[part + 1];) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_ || failed_) return {};
    }
    const size_t wanted = static_cast<size_t>(std::min<int64_t>(kReadPiece, bounds_[part + 1] - offset));
    const ssize_t n = pread(fd_, buffer, wanted, offset);
    if (n <= 0 || ticket_.Aborted() || EVP_DigestUpdate(ctx.get(), buffer, static_cast<size_t>(n)) != 1) return {};
    offset += n;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return {};
  return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace ossbridge
