// MD5 and Base64 throughput of Utilkit beside OpenSSL in the same process, on
// the same 1 MiB inputs: the cores, every export (the text exports include the
// UTF-16 to UTF-8 conversion a caller pays for, OpenSSL gets the bytes) and
// the file digest. Prints MB/s, the ratio ours / OpenSSL (above 1 means
// Utilkit is faster) and the goal, 0.9 or better for every export.
#include <openssl/evp.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../bench_stats.h"
#include "hash/base64.h"
#include "hash/md5.h"
#include "utilkit.h"

namespace {

constexpr size_t kMiB = 1 << 20;

constexpr double kGoal = 0.9;
constexpr int kRounds = 15;
constexpr int kRunsPerRound = 10;

// One round of runs, in MB/s of this thread's processor time, so that the
// other work of a shared machine does not count.
double Round(size_t bytes, const std::function<void()>& run) {
  const double start = benchstats::ThreadCpuSeconds();
  for (int i = 0; i < kRunsPerRound; ++i) run();
  const double seconds = benchstats::ThreadCpuSeconds() - start;
  return static_cast<double>(bytes) * kRunsPerRound / 1e6 / seconds;
}

// Best round of each, the two sides taking turns so that both see the same
// load of a shared machine.
void Report(const char* name, size_t bytes, bool same, const std::function<void()>& ours,
            const std::function<void()>& openssl) {
  double a = 0, b = 0;
  for (int i = 0; i < kRounds; ++i) {
    a = std::max(a, Round(bytes, ours));
    b = std::max(b, Round(bytes, openssl));
  }
  std::printf("%-28s ours %8.1f MB/s   OpenSSL %8.1f MB/s   ratio %.2f (goal >= %.1f)%s%s\n", name, a, b, a / b,
              kGoal, a / b >= kGoal ? "" : "   BELOW GOAL", same ? "" : "   (RESULTS DIFFER)");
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

std::string OpenSslDecode(const std::string& encoded) {
  std::string decoded(encoded.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                                reinterpret_cast<const unsigned char*>(encoded.data()), static_cast<int>(encoded.size()));
  // EVP_DecodeBlock counts the zero bytes the padding stands for.
  const size_t padding = encoded.size() - std::min(encoded.find_last_not_of('=') + 1, encoded.size());
  decoded.resize(static_cast<size_t>(std::max(n, 0)) - padding);
  return decoded;
}

}  // namespace

int main() {
  std::mt19937_64 rng(42);
  std::string bytes(kMiB, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  std::string text(kMiB, 'a');
  for (char& c : text) c = static_cast<char>('a' + rng() % 26);
  const CString wide(text);

  std::printf("Utilkit hashing beside OpenSSL %s, 1 MiB inputs\n", OpenSSL_version(OPENSSL_VERSION));
  std::string ours, theirs;

  Report("MD5 core", bytes.size(), uk::Md5::Hex(uk::Md5::Of(bytes.data(), bytes.size())) ==
                                       OpenSslMd5Hex(bytes.data(), bytes.size()),
         [&] { ours = uk::Md5::Hex(uk::Md5::Of(bytes.data(), bytes.size())); },
         [&] { theirs = OpenSslMd5Hex(bytes.data(), bytes.size()); });

  CString hex;
  UK_MD5Hex(wide, hex);
  Report("UK_MD5Hex", text.size(), hex.ToUtf8() == OpenSslMd5Hex(text.data(), text.size()),
         [&] { UK_MD5Hex(wide, hex); }, [&] { theirs = OpenSslMd5Hex(text.data(), text.size()); });

  CString raw;
  UK_MD5(wide, raw);
  Report("UK_MD5", text.size(), raw.GetLength() == 16 && raw[0] == std::stoi(OpenSslMd5Hex(text.data(), text.size()).substr(0, 2), nullptr, 16),
         [&] { UK_MD5(wide, raw); }, [&] { theirs = OpenSslMd5Hex(text.data(), text.size()); });

  char folder[] = "/tmp/yc-hash-bench-XXXXXX";
  if (mkdtemp(folder)) {
    const std::string file = std::string(folder) + "/data.bin";
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Report("UK_FileMD5Hex", bytes.size(), UK_FileMD5Hex(CString(file)).ToUtf8() == OpenSslFileMd5Hex(file),
           [&] { UK_FileMD5Hex(CString(file)); }, [&] { theirs = OpenSslFileMd5Hex(file); });
    std::filesystem::remove_all(folder);
  }

  Report("Base64 encode core", bytes.size(), uk::Base64Encode(bytes) == OpenSslBase64(bytes),
         [&] { ours = uk::Base64Encode(bytes); }, [&] { theirs = OpenSslBase64(bytes); });

  const std::string encoded = OpenSslBase64(bytes);
  Report("Base64 decode core", bytes.size(), uk::Base64Decode(encoded) == bytes,
         [&] { ours = uk::Base64Decode(encoded); }, [&] { theirs = OpenSslDecode(encoded); });

  CString b64;
  UK_Base64Encrypt(wide, b64);
  Report("UK_Base64Encrypt", text.size(), b64.ToUtf8() == OpenSslBase64(text),
         [&] { UK_Base64Encrypt(wide, b64); }, [&] { theirs = OpenSslBase64(text); });

  const std::string textEncoded = OpenSslBase64(text);
  const CString wideEncoded(textEncoded);
  CString decoded;
  UK_Base64Decrypt(wideEncoded, decoded);
  Report("UK_Base64Decrypt", text.size(), decoded.ToUtf8() == text,
         [&] { UK_Base64Decrypt(wideEncoded, decoded); }, [&] { theirs = OpenSslDecode(textEncoded); });
  return 0;
}
