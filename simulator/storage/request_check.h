// The storage side of the request signature: rebuilds the signed text from
// what arrived and compares signatures in constant time.
#pragma once

#include <httplib.h>

#include <string>
#include <string_view>

namespace simstorage {

// What a refused request is told, as the storage service's error code.
// Empty when the request is properly signed by `keyId` with `secret`.
std::string SignatureRefusal(const httplib::Request& request, const std::string& resource,
                             const std::string& keyId, const std::string& secret);

// Verb, Content-MD5, Content-Type, Date, the x-oss- headers (lower-cased,
// trimmed, sorted, "name:value\n" each) and the resource.
std::string StringToSign(const httplib::Request& request, const std::string& resource);

// Base64 of HMAC-SHA1(secret, text).
std::string SignatureOf(std::string_view secret, std::string_view text);

std::string Base64Of(const unsigned char* bytes, size_t length);

}  // namespace simstorage
