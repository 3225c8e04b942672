/*
 * Pins the request signing helpers to fixed outputs. It checks the string to sign with and without
 * the optional parts, its signature, the Authorization value, and the HTTP date for two instants.
 */
#include <gtest/gtest.h>

#include "request_signing.h"

namespace ossbridge {
namespace {

// Expected signatures computed independently with
// `openssl dgst -sha1 -hmac <secret> -binary | base64`.
TEST(RequestSigning, MatchesFixedVectors) {
  SignedParts withHeaders;
  withHeaders.verb = "PUT";
  withHeaders.contentMd5 = "1B2M2Y8AsgTpgAmY7PhCfg==";
  withHeaders.contentType = "application/octet-stream";
  withHeaders.date = "Sun, 13 Dec 2026 19:05:15 GMT";
  // Out of order, mixed case and padded: the canonical form sorts, lowers, trims.
  withHeaders.ossHeaders = {{"x-oss-object-acl", "public-read"}, {"X-OSS-Meta-Note", "  hi "}};
  withHeaders.resource = "/yaochuan/PaaS/图片.png";
  EXPECT_EQ(StringToSign(withHeaders),
            "PUT\n1B2M2Y8AsgTpgAmY7PhCfg==\napplication/octet-stream\n"
            "Sun, 13 Dec 2026 19:05:15 GMT\nx-oss-meta-note:hi\nx-oss-object-acl:public-read\n"
            "/yaochuan/PaaS/图片.png");
  EXPECT_EQ(Signature("YcSimStorageSecret000000000001", StringToSign(withHeaders)),
            "0D4+c9LcqME4+IpDYKfKw/1lgKw=");

  SignedParts bare;
  bare.verb = "PUT";
  bare.date = "Sun, 13 Dec 2026 19:05:15 GMT";
  bare.resource = "/b/k";
  // The missing MD5 and type still keep their empty lines, so three newlines come before the date
  // and no header lines follow it.
  EXPECT_EQ(StringToSign(bare), "PUT\n\n\nSun, 13 Dec 2026 19:05:15 GMT\n/b/k");
  EXPECT_EQ(Signature("secret", StringToSign(bare)), "sb2zBnVF/bLJokx4t0nI6PSZlGb=");
  // The value is "OSS ", then the key id, a colon and the signature.
  EXPECT_EQ(AuthorizationValue("id", "sig"), "OSS id:sig");
}

TEST(RequestSigning, DateIsRfc1123InGmt) {
  // This is the same instant as the date in the vectors above; 0 gives the Unix epoch.
  EXPECT_EQ(HttpDate(1797188715), "Sun, 13 Dec 2026 19:05:15 GMT");
  EXPECT_EQ(HttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
}

}  // namespace
}  // namespace ossbridge
