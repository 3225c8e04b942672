/*
 * Builds the pieces of a signed storage request: the canonical text, its HMAC-SHA1 in Base64, the
 * Authorization value and the Date header, plus the hex and Base64 encodings that digests take.
 */
#include "request_signing.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>

namespace ossbridge {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string StringToSign(const SignedParts& parts) {
  std::vector<std::pair<std::string, std::string>> headers;
  for (const auto& [name, value] : parts.ossHeaders)
    headers.emplace_back(Lower(Trimmed(name)), std::string(Trimmed(value)));
  // Pairs sort by lower-cased name, then by value; for example, " X-OSS-Object-Acl " with "
  // public-read " becomes the line "x-oss-object-acl:public-read".
  std::sort(headers.begin(), headers.end());

  std::string text = parts.verb + "\n" + parts.contentMd5 + "\n" + parts.contentType + "\n" +
                     parts.date + "\n";
  for (const auto& [name, value] : headers) text += name + ":" + value + "\n";
  return text + parts.resource;
}

std::string Base64(const unsigned char* bytes, size_t length) {
  // Four characters for every three bytes, rounded up: a 16-byte MD5 gives 24 and a 20-byte SHA1
  // MAC gives 28. A negative result leaves the string empty.
  std::string out(4 * ((length + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes,
                                      static_cast<int>(length));
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return out;
}

std::string UpperHex(const std::string& bytes) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    // High nibble first, so the byte 0x3A becomes "3A".
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::string Signature(std::string_view secret, std::string_view text) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int macLength = 0;
  // An empty result on HMAC failure lets StorageClient::Send refuse the call rather than send it
  // unsigned.
  if (!HMAC(EVP_sha1(), secret.data(), static_cast<int>(secret.size()),
            reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &macLength))
    return {};
  return Base64(mac, macLength);
}

std::string AuthorizationValue(std::string_view keyId, std::string_view signature) {
  return "OSS " + std::string(keyId) + ":" + std::string(signature);
}

std::string HttpDate(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[40];
  // gmtime_r fills UTC fields; tm_year counts from 1900 and tm_wday from Sunday, matching the
  // order of kDays.
  snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday],
           utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
           utc.tm_sec);
  return text;
}

}  // namespace ossbridge
