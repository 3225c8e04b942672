// A simulated object store on a local port and the calls the tests make
// against it through the library's exports.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ossbridge.h"
#include "storage/object_store.h"
#include "temp_dir.h"

namespace obtest {

inline const CString kKeyId = simstorage::kDefaultAccessKeyId;
inline const CString kSecret = simstorage::kDefaultAccessKeySecret;
inline const CString kBucket = "yaochuan";

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Replaces the store with one configured by `settings`.
  void StartStore(simstorage::StoreSettings settings);

  CString Endpoint() const { return CString(server_->Endpoint()); }
  simstorage::ObjectStore& store() { return server_->store(); }
  // Puts with the store's credentials.
  int Put(const CString& key, const std::string& path, int& handle);
  int Put(const CString& key, const std::string& path) {
    int handle = 0;
    return Put(key, path, handle);
  }

  std::string MakeFile(const std::string& name, const std::string& bytes);
  // A file of `size` bytes that takes no disk space (all zeros).
  std::string MakeSparseFile(const std::string& name, int64_t size);

  yctest::TempDir dir_;
  std::unique_ptr<simstorage::StoreServer> server_;
};

// A port that takes connections (the kernel completes them) and then never
// reads or answers: a stalled storage server.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  CString Endpoint() const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace obtest
