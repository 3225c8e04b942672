/*
 * Collects one put's body while hashing it with MD5: in folder mode the bytes go in 32 KiB batches
 * to a mkostemp file in the folder, otherwise they stay in bytes_. The caller appends each piece,
 * calls FinishMd5 once, then MoveTo to hand the content over. The destructor closes the descriptor
 * and unlinks the temporary file unless MoveTo renamed it away, so an abandoned put leaves no
 * file. After any failure ok_ stays false and every later call fails.
 */
#include "incoming_object.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace simstorage {
namespace {

// The body arrives in pieces of a few KiB; they go to the file in batches,
// small enough that each put reuses memory the process has instead of
// touching fresh pages.
constexpr size_t kWriteBatch = 32 << 10;

}  // namespace

IncomingObject::IncomingObject(const std::string& folder)
    : md5_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
  ok_ = md5_ && EVP_DigestInit_ex(md5_.get(), EVP_md5(), nullptr);
  if (folder.empty()) return;
  tempPath_ = folder + "/.incoming-XXXXXX";
  fd_ = mkostemp(tempPath_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    tempPath_.clear();
    ok_ = false;
    return;
  }
  // Room for one batch plus a large piece, so the buffer is not reallocated between flushes.
  bytes_.reserve(kWriteBatch + 64 * 1024);
}

IncomingObject::~IncomingObject() {
  if (fd_ >= 0) close(fd_);
  if (!tempPath_.empty()) unlink(tempPath_.c_str());
}

bool IncomingObject::Append(const char* data, size_t length) {
  if (!ok_) return false;
  EVP_DigestUpdate(md5_.get(), data, length);
  size_ += length;
  bytes_.append(data, length);
  // Memory mode never flushes. In folder mode, 4 KiB pieces flush on the eighth append, when the
  // buffer reaches 32768 bytes.
  return fd_ < 0 || bytes_.size() < kWriteBatch || Flush();
}

bool IncomingObject::Flush() {
  const char* data = bytes_.data();
  size_t length = bytes_.size();
  while (length > 0) {
    const ssize_t n = write(fd_, data, length);
    // A failed or zero-length write poisons the object, so later Appends and MoveTo fail.
    if (n <= 0) return ok_ = false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  bytes_.clear();
  return true;
}

std::string IncomingObject::FinishMd5() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ok_ || !EVP_DigestFinal_ex(md5_.get(), digest, &length)) return {};
  return std::string(reinterpret_cast<const char*>(digest), length);
}

bool IncomingObject::MoveTo(const std::string& finalPath, std::string& bytes) {
  if (!ok_) return false;
  if (fd_ < 0) {
    bytes = std::move(bytes_);
    return true;
  }
  // On any failure the descriptor is treated as gone, but tempPath_ is kept so the destructor
  // still unlinks the temporary file.
  if (!Flush() || close(fd_) != 0 || rename(tempPath_.c_str(), finalPath.c_str()) != 0) {
    fd_ = -1;
    return ok_ = false;
  }
  fd_ = -1;
  tempPath_.clear();
  return true;
}

}  // namespace simstorage
