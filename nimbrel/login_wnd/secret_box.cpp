/*
 * Seals and opens a short secret with AES-256-GCM through OpenSSL, under a 32-byte key read from a
 * file in the user's config folder. SealSecret loads the key, making it when it is missing or
 * damaged, and draws a fresh 12-byte nonce. It feeds a fixed context string as associated data and
 * returns the prefix plus base64 of nonce, cipher text and 16-byte tag. OpenSecret reverses these
 * steps but only reads the key, so a lost key file leaves old seals unopenable. A new key is made
 * through a temporary file and a hard link, so processes racing to create it settle on one key.
 */
#include "secret_box.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "base/shell_folders.h"

namespace {

constexpr std::string_view kPrefix = "aesgcm:";
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
// Binds a sealed text to its use, so it cannot be passed off as another secret.
constexpr std::string_view kContext = "yaochuan:UserInfo:Password";

using Key = std::array<unsigned char, kKeySize>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::string KeyFolder() {
  const std::string config = yc::XdgConfigHome();
  // An empty config home gives an empty folder, which SecretKeyPath and LoadKey treat as no key.
  return config.empty() ? std::string() : config + "yaochuan/";
}

std::string KeyPathIn(const std::string& folder) { return folder + "login.key"; }

bool ReadKey(const std::string& path, Key& key) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char extra;
  // The key file must hold exactly 32 bytes. A short file fails the first read, and a longer one
  // fails the second read, which must hit end of file. O_NOFOLLOW makes a symbolic link at the
  // path fail to open.
  const bool ok = read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && read(fd, &extra, 1) == 0;
  close(fd);
  return ok;
}

bool MakeFolders(const std::string& folder) {
  // Creates every prefix that ends in a slash, starting at index 1 to skip the root: for /a/b/ it
  // makes /a, then /a/b. A folder that already exists counts as success.
  for (size_t pos = 1; pos < folder.size(); ++pos) {
    if (folder[pos] != '/') continue;
    const std::string part = folder.substr(0, pos);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// A new key is written under a temporary name and linked into place, so a
// reader never sees half a key and two processes end up with the same one.
bool CreateKey(const std::string& folder, const std::string& path) {
  if (!MakeFolders(folder)) return false;
  Key key;
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return false;
  // The process id keeps two processes from sharing a temporary name, and O_EXCL refuses a name
  // that already exists.
  const std::string temp = path + ".new." + std::to_string(getpid());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && fsync(fd) == 0;
  close(fd);
  // EEXIST means another process linked its key first. That counts as success, and LoadKey's next
  // read then takes the key already in place.
  if (ok && link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) ok = false;
  // The temporary name is removed in every case once it was opened; after a successful link the
  // key stays under its final name.
  unlink(temp.c_str());
  return ok;
}

bool LoadKey(bool create, Key& key) {
  const std::string folder = KeyFolder();
  if (folder.empty()) return false;
  const std::string path = KeyPathIn(folder);
  if (ReadKey(path, key)) return true;
  if (!create) return false;
  // A damaged key file cannot open anything sealed under it: replace it.
  struct stat st;
  // lstat does not follow links, so only a regular file is removed. A link or folder at the path
  // stays there, link then reports EEXIST, and the ReadKey that follows fails.
  if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
  return CreateKey(folder, path) && ReadKey(path, key);
}

std::string Base64(const std::vector<unsigned char>& bytes) {
  // Four characters for every three bytes, rounded up, plus one for the NUL that EVP_EncodeBlock
  // writes: 35 bytes need 48 + 1. The string is then cut to the returned length, which excludes
  // the NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<std::vector<unsigned char>> FromBase64(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> out(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  size_t size = static_cast<size_t>(n);
  // EVP_DecodeBlock counts padding as zero bytes, so each trailing '=' removes one. For example,
  // 48 characters ending in one '=' decode to 36 bytes, trimmed to 35.
  if (text.ends_with("==")) size -= 2;
  else if (text.ends_with("=")) size -= 1;
  out.resize(size);
  return out;
}

}  // namespace

std::string SecretKeyPath() {
  const std::string folder = KeyFolder();
  return folder.empty() ? std::string() : KeyPathIn(folder);
}

std::optional<std::string> SealSecret(std::string_view plain) {
  Key key;
  if (!LoadKey(true, key)) return std::nullopt;
  // The layout is nonce, then cipher text, then tag. GCM adds no padding, so the cipher text is as
  // long as the plain text.
  std::vector<unsigned char> sealed(kNonceSize + plain.size() + kTagSize);
  unsigned char* nonce = sealed.data();
  unsigned char* cipher = nonce + kNonceSize;
  unsigned char* tag = cipher + plain.size();
  if (RAND_bytes(nonce, kNonceSize) != 1) return std::nullopt;

  CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0;
  const bool ok =
      ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kContext.data()),
                        static_cast<int>(kContext.size())) == 1 &&
      EVP_EncryptUpdate(ctx.get(), cipher, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                        static_cast<int>(plain.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), cipher + len, &len) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
  if (!ok) return std::nullopt;
  return std::string(kPrefix) + Base64(sealed);
}

bool IsSealedSecret(std::string_view text) { return text.starts_with(kPrefix); }

std::optional<std::string> OpenSecret(std::string_view text) {
  if (!IsSealedSecret(text)) return std::nullopt;
  const std::optional<std::vector<unsigned char>> sealed = FromBase64(text.substr(kPrefix.size()));
  // At least 28 bytes are needed so the cipher size below cannot wrap; exactly 28 means an empty
  // secret.
  if (!sealed || sealed->size() < kNonceSize + kTagSize) return std::nullopt;
  Key key;
  // Opening only reads the key and never makes one, so a lost key file is not replaced here.
  if (!LoadKey(false, key)) return std::nullopt;

  const size_t cipherSize = sealed->size() - kNonceSize - kTagSize;
  const unsigned char* nonce = sealed->data();
  const unsigned char* cipher = nonce + kNonceSize;
  std::array<unsigned char, kTagSize> tag;
  std::memcpy(tag.data(), cipher + cipherSize, kTagSize);
  std::string plain(cipherSize, '\0');

  CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0;
  const bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kContext.data()),
                        static_cast<int>(kContext.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, cipher,
                        static_cast<int>(cipherSize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
  if (!ok) return std::nullopt;
  return plain;
}
