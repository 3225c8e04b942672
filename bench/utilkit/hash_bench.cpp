// MD5 and Base64 throughput of Utilkit beside OpenSSL in the same process, on
// the same bytes: the hashing core, the text exports (which add the UTF-16 to
// UTF-8 conversion a caller pays for) and the file digest. Prints MB/s and the
// ratio ours / OpenSSL (above 1 means Utilkit is faster). Buffers stay below
// glibc's mmap threshold so that both sides reuse heap memory: fresh pages
// cost far more than the work measured on a virtual machine.
#include <openssl/evp.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "hash/base64.h"
#include "hash/md5.h"
#include "utilkit.h"

namespace {

constexpr size_t kMiB = 1 << 20;

// Best of five runs, in MB/s.
double Throughput(size_t bytes, const std::function<void()>& run) {
  double best = 0;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::max(best, static_cast<double>(bytes) / 1e6 / seconds);
  }
  return best;
}

void Report(const char* name, size_t bytes, bool same, const std::function<void()>& ours,
            const std::function<void()>& openssl) {
  const double a = Throughput(bytes, ours);
  const double b = Throughput(bytes, openssl);
  std::printf("%-34s ours %8.1f MB/s   OpenSSL %8.1f MB/s   ratio %.2f%s\n", name, a, b, a / b,
              same ? "" : "   (RESULTS DIFFER)");
}

std::string Hex(const unsigned char* d, unsigned n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < n; ++i) {
    hex += kDigits[d[i] >> 4];
    hex += kDigits[d[i] & 15];
  }
  return hex;
}

std::string OpenSslMd5Hex(const void* data, size_t size) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned n = 0;
  EVP_Digest(data, size, d, &n, EVP_md5(), nullptr);
  return Hex(d, n);
}

std::string OpenSslFileMd5Hex(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
  std::vector<char> buf(kMiB);
  while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
    EVP_DigestUpdate(ctx, buf.data(), static_cast<size_t>(in.gcount()));
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned n = 0;
  EVP_DigestFinal_ex(ctx, d, &n);
  EVP_MD_CTX_free(ctx);
  return Hex(d, n);
}

std::string OpenSslBase64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

int main() {
  std::mt19937_64 rng(42);
  std::string bytes(16 * kMiB, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  std::string text(8 * kMiB, 'a');
  for (char& c : text) c = static_cast<char>('a' + rng() % 26);
  const CString wide(text);

  std::printf("Utilkit hashing beside OpenSSL %s\n", OpenSSL_version(OPENSSL_VERSION));
  std::string ours, theirs;

  Report("MD5 core, 16 MiB", bytes.size(), uk::Md5::Hex(uk::Md5::Of(bytes.data(), bytes.size())) ==
                                               OpenSslMd5Hex(bytes.data(), bytes.size()),
         [&] { ours = uk::Md5::Hex(uk::Md5::Of(bytes.data(), bytes.size())); },
         [&] { theirs = OpenSslMd5Hex(bytes.data(), bytes.size()); });

  CString hex;
  UK_MD5Hex(wide, hex);
  Report("UK_MD5Hex, 8 MiB text", text.size(), hex.ToUtf8() == OpenSslMd5Hex(text.data(), text.size()),
         [&] { UK_MD5Hex(wide, hex); }, [&] { theirs = OpenSslMd5Hex(text.data(), text.size()); });

  char folder[] = "/tmp/yc-hash-bench-XXXXXX";
  if (mkdtemp(folder)) {
    const std::string file = std::string(folder) + "/data.bin";
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Report("UK_FileMD5Hex, 16 MiB file", bytes.size(),
           UK_FileMD5Hex(CString(file)).ToUtf8() == OpenSslFileMd5Hex(file),
           [&] { UK_FileMD5Hex(CString(file)); }, [&] { theirs = OpenSslFileMd5Hex(file); });
    std::filesystem::remove_all(folder);
  }

  Report("Base64 encode core, 16 MiB", bytes.size(), uk::Base64Encode(bytes) == OpenSslBase64(bytes),
         [&] { ours = uk::Base64Encode(bytes); }, [&] { theirs = OpenSslBase64(bytes); });

  const std::string encoded = OpenSslBase64(bytes);
  Report("Base64 decode core, 16 MiB", bytes.size(), uk::Base64Decode(encoded) == bytes,
         [&] { ours = uk::Base64Decode(encoded); },
         [&] {
           std::string decoded(encoded.size() / 4 * 3, '\0');
           EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                           reinterpret_cast<const unsigned char*>(encoded.data()), static_cast<int>(encoded.size()));
           theirs = std::move(decoded);
         });

  CString b64;
  UK_Base64Encrypt(wide, b64);
  Report("UK_Base64Encrypt, 8 MiB text", text.size(), b64.ToUtf8() == OpenSslBase64(text),
         [&] { UK_Base64Encrypt(wide, b64); }, [&] { theirs = OpenSslBase64(text); });
  return 0;
}
