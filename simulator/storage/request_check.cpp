/*
 * Checks a storage request's "OSS keyId:signature" Authorization header by rebuilding the text the
 * client signed and comparing HMAC-SHA1 signatures. StringToSign joins the method, three fixed
 * headers, the sorted x-oss- headers and the resource; SignatureOf runs HMAC over it and encodes
 * the result through Base64Of; SignatureRefusal parses the header and returns an error code, or
 * empty when the request is accepted.
 */
#include "request_check.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace simstorage {
namespace {

// Each char goes through unsigned char because passing a negative value of a non-ASCII byte to
// std::tolower is undefined.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only spaces and tabs are stripped, and only at the ends: "  hi " gives "hi", and an all-blank
// value gives empty.
std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string StringToSign(const httplib::Request& request, const std::string& resource) {
  // A multimap keyed by the lower-cased name emits the headers sorted by name and keeps repeated
  // names, in insertion order.
  std::multimap<std::string, std::string> ossHeaders;
  for (const auto& [name, value] : request.headers) {
    std::string lower = Lower(name);
    // rfind at position 0 is a prefix test on the lower-cased name, so "X-OSS-Meta-Note" is signed
    // as "x-oss-meta-note".
    if (lower.rfind("x-oss-", 0) == 0) ossHeaders.emplace(lower, Trim(value));
  }
  // A missing header adds an empty line, so the text always has these four newline-ended lines.
  std::string text = request.method + "\n" + request.get_header_value("Content-MD5") + "\n" +
                     request.get_header_value("Content-Type") + "\n" +
                     request.get_header_value("Date") + "\n";
  for (const auto& [name, value] : ossHeaders) text += name + ":" + value + "\n";
  // The resource ends the text with no trailing newline.
  return text + resource;
}

std::string Base64Of(const unsigned char* bytes, size_t length) {
  // Each 3 input bytes become 4 padded characters: a 20-byte SHA-1 MAC needs 4*(22/3) = 28.
  std::string out(4 * ((length + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes,
                                static_cast<int>(length));
  // A negative count from the encoder yields an empty string.
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::string SignatureOf(std::string_view secret, std::string_view text) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // A failed HMAC gives an empty signature, which SignatureRefusal reports as a mismatch.
  if (!HMAC(EVP_sha1(), secret.data(), static_cast<int>(secret.size()),
            reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &length))
    return {};
  return Base64Of(mac, length);
}

std::string SignatureRefusal(const httplib::Request& request, const std::string& resource,
                             const std::string& keyId, const std::string& secret) {
  const std::string authorization = request.get_header_value("Authorization");
  const std::string scheme = "OSS ";
  // Splitting at the last colon puts everything after it in the signature; "OSS SOMEONE:abc="
  // gives key id "SOMEONE" and signature "abc=".
  const size_t colon = authorization.rfind(':');
  if (authorization.rfind(scheme, 0) != 0 || colon == std::string::npos || colon < scheme.size())
    return "AccessDenied";
  if (authorization.substr(scheme.size(), colon - scheme.size()) != keyId)
    return "InvalidAccessKeyId";
  const std::string given = authorization.substr(colon + 1);
  const std::string expected = SignatureOf(secret, StringToSign(request, resource));
  // Lengths are compared first because CRYPTO_memcmp needs equal sizes; it takes the same time
  // wherever the bytes differ.
  if (expected.empty() || given.size() != expected.size() ||
      CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0)
    return "SignatureDoesNotMatch";
  return {};
}

}  // namespace simstorage
