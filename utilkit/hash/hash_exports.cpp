#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "base/paths.h"
#include "hash/base64.h"
#include "hash/md5.h"
#include "hash/uk_hash.h"
#include "text/text_core.h"

namespace {

constexpr size_t kReadSize = 64 * 1024;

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
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  uk::Md5 md5;
  // Small enough to stay in the cache between the read and the digest.
  const std::unique_ptr<char[]> buf(new char[kReadSize]);
  for (;;) {
    const ssize_t n = read(fd, buf.get(), kReadSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return {};
    }
    if (n == 0) break;
    md5.Update(buf.get(), static_cast<size_t>(n));
  }
  close(fd);
  return uk::Md5::Hex(md5.Final());
}

uk::Md5::Digest Md5OfText(const CString& text) {
  uk::Md5 md5;
  // ASCII text, the common case, is converted inside the digest's own loop.
  std::u16string_view rest = text.str();
  rest.remove_prefix(md5.UpdateAsciiUnits(rest));
  uk::ForEachMbcsPiece<4096>(rest, [&](const char* bytes, size_t size) { md5.Update(bytes, size); });
  return md5.Final();
}

}  // namespace

int UK_MD5Hex(CString text, CString& out) {
  const std::string hex = uk::Md5::Hex(Md5OfText(text));
  out = CString(std::u16string(hex.begin(), hex.end()));
  return 1;
}

CString UK_FileMD5Hex(CString path) {
  std::string native;
  if (!yc::ToNativePath(path.str(), native) || native.empty()) return CString();
  const std::string hex = FileMd5Hex(native);
  return CString(std::u16string(hex.begin(), hex.end()));
}

int UK_MD5(CString text, CString& out) {
  const uk::Md5::Digest digest = Md5OfText(text);
  out = CString(std::u16string(digest.begin(), digest.end()));
  return 1;
}

int UK_Base64Encrypt(CString text, CString& out) {
  std::u16string& encoded = out.str();
  // Sized once, exactly for ASCII text; longer UTF-8 grows it as it comes.
  encoded.resize((text.str().size() + 2) / 3 * 4);
  size_t written = 0;
  // Bytes are encoded three at a time; up to two wait for the next piece.
  uint8_t waiting[3];
  size_t waitingSize = 0;
  uk::ForEachMbcsPiece<4096>(text.str(), [&](const char* piece, size_t size) {
    const size_t needed = written + (waitingSize + size) / 3 * 4;
    if (needed > encoded.size()) encoded.resize(std::max(needed, encoded.size() * 3 / 2));
    auto bytes = reinterpret_cast<const uint8_t*>(piece);
    for (; waitingSize && size; ++bytes, --size) {
      waiting[waitingSize++] = *bytes;
      if (waitingSize < 3) continue;
      uk::Base64EncodeTriples(waiting, 3, encoded.data() + written);
      written += 4;
      waitingSize = 0;
    }
    const size_t whole = size / 3 * 3;
    uk::Base64EncodeTriples(bytes, whole, encoded.data() + written);
    written += whole / 3 * 4;
    for (size_t i = whole; i < size; ++i) waiting[waitingSize++] = bytes[i];
  });
  if (waitingSize) {
    if (written + 4 > encoded.size()) encoded.resize(written + 4);
    uk::Base64EncodeTail(waiting, waitingSize, encoded.data() + written);
    written += 4;
  }
  encoded.resize(written);
  return 1;
}

int UK_Base64Decrypt(CString text, CString& out) {
  // A NUL or any unit outside ASCII ends the decoding, as its UTF-8 bytes
  // would, so the text is decoded as it is, without converting it first.
  uk::Base64DecodeText(text.str(), out.str());
  return 1;
}
