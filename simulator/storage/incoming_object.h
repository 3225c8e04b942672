// The body of one put as it arrives: its MD5 is taken on the way and it is
// kept in memory or in a temporary file of the store's folder until the put
// is committed. A put that is not committed leaves nothing behind.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <string>

namespace simstorage {

class IncomingObject {
 public:
  // In memory when `folder` is empty.
  explicit IncomingObject(const std::string& folder);
  ~IncomingObject();
  IncomingObject(const IncomingObject&) = delete;
  IncomingObject& operator=(const IncomingObject&) = delete;

  bool ok() const { return ok_; }
  bool Append(const char* data, size_t length);
  uint64_t size() const { return size_; }
  // The MD5 digest of everything appended; call once, after the last Append.
  // Empty when it could not be taken.
  std::string FinishMd5();

  // Hands the content over: the bytes in memory mode, else the temporary
  // file renamed to `finalPath`. False when the rename failed.
  bool MoveTo(const std::string& finalPath, std::string& bytes);

 private:
  // Writes what is waiting in bytes_ to the file.
  bool Flush();

  bool ok_ = true;
  uint64_t size_ = 0;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md5_;
  std::string bytes_;  // the content in memory mode, else what waits to be written
  std::string tempPath_;
  int fd_ = -1;
};

}  // namespace simstorage
