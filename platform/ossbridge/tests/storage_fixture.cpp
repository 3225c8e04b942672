/*
 * Implements the fixture. Each test starts with a new store and an Init against it, and ends with
 * Unit. Files are made in the test's temporary folder, and sparse ones are sized with ftruncate.
 * SilentListener binds a loopback port that the kernel picks and listens on it; nothing here ever
 * accepts or reads.
 */
#include "storage_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace obtest {

void StorageTest::SetUp() {
  StartStore({});
  ASSERT_EQ(OB_OSS_Init(kKeyId, kSecret, Endpoint(), kBucket), 1);
}

void StorageTest::TearDown() { OB_OSS_Unit(); }

void StorageTest::StartStore(simstorage::StoreSettings settings) {
  // The old server is destroyed before the new one is built.
  server_.reset();
  server_ = std::make_unique<simstorage::StoreServer>(std::move(settings));
  // An ASSERT in a void helper returns only from this helper; the calling test keeps running.
  ASSERT_GT(server_->port(), 0);
}

int StorageTest::Put(const CString& key, const std::string& path, int& handle) {
  return OB_OSS_PutObjectFile(kKeyId, kSecret, Endpoint(), kBucket, key, CString(path), handle);
}

std::string StorageTest::MakeFile(const std::string& name, const std::string& bytes) {
  yctest::WriteFile(dir_.file(name), bytes);
  return dir_.file(name);
}

std::string StorageTest::MakeSparseFile(const std::string& name, int64_t size) {
  const std::string path = dir_.file(name);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Failing to open or to size the file throws, which fails the test.
  if (fd < 0 || ftruncate(fd, size) != 0) throw std::runtime_error("cannot make " + path);
  close(fd);
  return path;
}

SilentListener::SilentListener() {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // The zeroed address has port 0, so bind takes any free port, and getsockname reads the chosen
  // port back.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(fd_, 4) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
    throw std::runtime_error("cannot listen on a local port");
  port_ = ntohs(addr.sin_port);
}

SilentListener::~SilentListener() {
  if (fd_ >= 0) close(fd_);
}

CString SilentListener::Endpoint() const {
  return CString("127.0.0.1:" + std::to_string(port_));
}

}  // namespace obtest
