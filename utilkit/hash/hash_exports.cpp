#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/paths.h"
#include "hash/base64.h"
#include "hash/md5.h"
#include "hash/uk_hash.h"
#include "text/text_core.h"

namespace {

// Hashes the file in chunks so its size never matters; any read error gives
// the empty text rather than the digest of a part.
std::string FileMd5Hex(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return {};
  }
  uk::Md5 md5;
  std::vector<char> buf(1 << 20);
  for (;;) {
    const ssize_t n = read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return {};
    }
    if (n == 0) break;
    md5.Update(buf.data(), static_cast<size_t>(n));
  }
  close(fd);
  return uk::Md5::Hex(md5.Final());
}

}  // namespace

int UK_MD5Hex(CString text, CString& out) {
  const std::string bytes = uk::CStringToMbcs(text);
  out = uk::MbcsToCString(uk::Md5::Hex(uk::Md5::Of(bytes.data(), bytes.size())));
  return 1;
}

CString UK_FileMD5Hex(CString path) {
  std::string native;
  if (!yc::ToNativePath(path.str(), native) || native.empty()) return CString();
  return uk::MbcsToCString(FileMd5Hex(native));
}

int UK_MD5(CString text, CString& out) {
  const std::string bytes = uk::CStringToMbcs(text);
  const uk::Md5::Digest digest = uk::Md5::Of(bytes.data(), bytes.size());
  out = CString(std::u16string(digest.begin(), digest.end()));
  return 1;
}

int UK_Base64Encrypt(CString text, CString& out) {
  out = uk::MbcsToCString(uk::Base64Encode(uk::CStringToMbcs(text)));
  return 1;
}

int UK_Base64Decrypt(CString text, CString& out) {
  const std::string bytes = uk::Base64Decode(uk::CStringToMbcs(text));
  out = uk::MbcsToCString(bytes);  // read up to the first zero byte
  return 1;
}
