/*
 * Hashes the bytes with OpenSSL's EVP MD5 and writes each digest byte as two upper-case hex
 * digits.
 */
#include "md5_hex.h"

#include <openssl/evp.h>

#include <cstdio>

namespace yctest {

std::string UpperHexMd5(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  for (unsigned i = 0; i < length; ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", digest[i]);
    hex += two;
  }
  return hex;
}

}  // namespace yctest
