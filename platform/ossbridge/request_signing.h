// The storage request signature: an HMAC-SHA1 over the parts of a request
// that must not change on the way, keyed with the access key secret.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ossbridge {

struct SignedParts {
  std::string verb;
  std::string contentMd5;   // Base64 of the body's MD5 digest, or empty
  std::string contentType;  // may be empty
  std::string date;         // the Date header, RFC 1123 in GMT
  std::vector<std::pair<std::string, std::string>> ossHeaders;  // "x-oss-" headers, any order
  std::string resource;     // "/" + bucket + "/" + object key, not percent-encoded
};

// verb, Content-MD5, Content-Type and Date each followed by "\n", then every
// x-oss- header as "name:value\n" (name lower-cased, value trimmed, sorted
// by name), then the resource.
std::string StringToSign(const SignedParts& parts);

// Base64 of HMAC-SHA1(secret, text).
std::string Signature(std::string_view secret, std::string_view text);

// The Authorization header's value: "OSS <key id>:<signature>".
std::string AuthorizationValue(std::string_view keyId, std::string_view signature);

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::string HttpDate(std::time_t when);

std::string Base64(const unsigned char* bytes, size_t length);

// How the storage service writes a digest in an ETag (without the quotes).
std::string UpperHex(const std::string& bytes);

}  // namespace ossbridge
