/*
 * Tests the storage simulator end to end: a fixed signature vector, refused puts, public-read and
 * path confinement, multipart uploads and deletes. Each test starts a StoreServer and signs
 * requests with the same StringToSign and SignatureOf the server checks, then sends them over
 * httplib to the server's port. Results are judged by HTTP status, by an error body of the form
 * "Code\n", and by the store's state through Find and ReadContent. Send and SendSigned can sign
 * one body or resource and send another, which provokes a refusal. The multipart tests depend on
 * call order: StartUpload, then parts, then Complete or an abort.
 */
#include "storage/object_store.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "md5_hex.h"
#include "request_check.h"
#include "temp_dir.h"

namespace simstorage {
namespace {

// The Content-MD5 header carries the Base64 of the raw digest; yctest::UpperHexMd5 gives the hex
// form that ETags use.
std::string Md5Base64(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  return Base64Of(digest, length);
}

TEST(StorageSignature, MatchesTheFixedVector) {
  httplib::Request request;
  request.method = "PUT";
  // The mixed-case, padded X-OSS header checks lower-casing and trimming, and User-Agent checks
  // that other headers stay out of the signed text.
  request.headers = {
      {"Content-MD5", "1B2M2Y8AsgTpgAmY7PhCfg=="}, {"Content-Type", "application/octet-stream"},
      {"Date", "Sun, 13 Dec 2026 19:05:15 GMT"},   {"X-OSS-Meta-Note", "  hi "},
      {"x-oss-object-acl", "public-read"},         {"User-Agent", "not signed"}};
  // The resource is signed as raw bytes, including its non-ASCII name.
  const std::string resource = "/yaochuan/PaaS/图片.png";
  EXPECT_EQ(SignatureOf(kDefaultAccessKeySecret, StringToSign(request, resource)),
            "0D4+c9LcqME4+IpDYKfKw/1lgKw=");
  request.headers.emplace(
      "Authorization", std::string("OSS ") + kDefaultAccessKeyId + ":0D4+c9LcqME4+IpDYKfKw/1lgKw=");
  // The signature computed above, put into an Authorization header, must be accepted, which shows
  // verification and signing agree.
  EXPECT_EQ(SignatureRefusal(request, resource, kDefaultAccessKeyId, kDefaultAccessKeySecret), "");
}

struct Put {
  std::string path = "/yaochuan/PaaS/obj.bin";
  httplib::Headers headers;
  std::string body = "the object's content";
};

// A put signed as the client signs it; `tamper` then changes it on the way.
httplib::Result Send(int port, const std::function<void(Put&)>& tamper, bool publicRead = true,
                     const std::string& path = "/yaochuan/PaaS/obj.bin") {
  // The object key is taken from `path`, so callers can store under other keys with the same
  // signed body.
  Put put;
  put.path = path;
  httplib::Request signing;
  signing.method = "PUT";
  signing.headers = {{"Content-MD5", Md5Base64(put.body)},
                     {"Content-Type", "application/octet-stream"},
                     {"Date", "Sun, 13 Dec 2026 19:05:15 GMT"}};
  // The acl header is an x-oss- header, so it is signed and sent along with the rest.
  if (publicRead) signing.headers.emplace("x-oss-object-acl", "public-read");
  const std::string signature =
      SignatureOf(kDefaultAccessKeySecret, StringToSign(signing, put.path));
  put.headers = signing.headers;
  // Content-Type stays in the signed text but is sent through Put's content-type argument, so the
  // header goes out once.
  put.headers.erase("Content-Type");
  put.headers.emplace("Authorization", std::string("OSS ") + kDefaultAccessKeyId + ":" + signature);
  // Tampering happens after signing, so each case sends something the signature does not cover.
  if (tamper) tamper(put);
  httplib::Client client("127.0.0.1", port);
  return client.Put(put.path, put.headers, put.body, "application/octet-stream");
}

TEST(ObjectStore, RefusesEveryAlteredPut) {
  StoreServer server;
  struct Case {
    const char* what;
    std::function<void(Put&)> tamper;
    int status;
    const char* code;
  };
  // The first case changes the body and keeps the signed Content-MD5, so the digest check refuses
  // it before any write, with 400 rather than 403.
  const Case cases[] = {
      {"body changed", [](Put& p) { p.body = "another content!!!!"; }, 400, "InvalidDigest"},
      {"date changed",
       [](Put& p) {
         p.headers.erase("Date");
         p.headers.emplace("Date", "Mon, 14 Dec 2026 00:00:00 GMT");
       },
       403, "SignatureDoesNotMatch"},
      {"key changed", [](Put& p) { p.path = "/yaochuan/PaaS/other.bin"; }, 403,
       "SignatureDoesNotMatch"},
      {"unsigned header added", [](Put& p) { p.headers.emplace("x-oss-meta-x", "1"); }, 403,
       "SignatureDoesNotMatch"},
      {"unknown key id",
       [](Put& p) {
         p.headers.erase("Authorization");
         p.headers.emplace("Authorization", "OSS SOMEONE:abc=");
       },
       403, "InvalidAccessKeyId"},
      {"not signed", [](Put& p) { p.headers.erase("Authorization"); }, 403, "AccessDenied"},
  };
  for (const Case& c : cases) {
    // A default-constructed Send keeps "/…/obj.bin"; the "key changed" case alone moves the path,
    // and the server must refuse it.
    auto answer = Send(server.port(), c.tamper);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what;
    EXPECT_EQ(answer->body, std::string(c.code) + "\n") << c.what;
  }
  StoredObject object;
  // Store keys omit the leading bucket segment: "/yaochuan/PaaS/obj.bin" is kept as
  // "PaaS/obj.bin". Neither key may exist after all the refusals.
  EXPECT_FALSE(server.store().Find("PaaS/obj.bin", object));
  EXPECT_FALSE(server.store().Find("PaaS/other.bin", object));
}

TEST(ObjectStore, ServesPublicObjectsOnlyAndKeepsFilesInsideItsFolder) {
  yctest::TempDir dir;
  StoreSettings settings;
  settings.folder = dir.file("objects");
  StoreServer server(settings);
  httplib::Client client("127.0.0.1", server.port());

  // A ".." key is accepted and stored under the literal key "../../escape", but its file must
  // still sit under the configured folder.
  auto stored = Send(server.port(), nullptr, true, "/yaochuan/../../escape");
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->status, 200);
  std::string content;
  ASSERT_TRUE(server.store().ReadContent("../../escape", content));
  EXPECT_EQ(content, "the object's content");
  StoredObject object;
  ASSERT_TRUE(server.store().Find("../../escape", object));
  ASSERT_EQ(object.filePaths.size(), 1u);
  // rfind(prefix, 0) == 0 asserts the stored file path starts with the folder plus "/".
  EXPECT_EQ(object.filePaths[0].rfind(settings.folder + "/", 0), 0u);

  // Without the public-read acl the put still succeeds, and an unsigned GET then gets 403 rather
  // than the content.
  ASSERT_EQ(Send(server.port(), nullptr, /*publicRead=*/false)->status, 200);
  EXPECT_EQ(client.Get("/yaochuan/PaaS/obj.bin")->status, 403);
  EXPECT_EQ(client.Get("/yaochuan/PaaS/none")->status, 404);
  EXPECT_EQ(client.Get("/PaaS/obj.bin")->status, 404);  // not the bucket's host
}


// One multipart request, signed as the client signs it.
struct Step {
  // Each Step is signed with Content-MD5 of `body`, a fixed Date and a public-read acl.
  std::string method;
  std::string subresource;  // "?uploads", "?partNumber=1&uploadId=…", …
  std::string body;
  std::string contentType = "application/octet-stream";
  // Empty means the signature covers the subresource actually sent.
  std::string signedSubresource = {};             // when the signature names another one
  std::optional<std::string> sentBody = std::nullopt;  // when another body goes than was signed
};

// Content-MD5 and the signature always come from step.body and signedSubresource, while the
// request goes out with sentBody and subresource, so the tests can make each one differ.
httplib::Result SendSigned(int port, const Step& step) {
  const std::string path = "/yaochuan/PaaS/big.bin";
  httplib::Request signing;
  signing.method = step.method;
  signing.headers = {{"Content-MD5", Md5Base64(step.body)},
                     {"Content-Type", step.contentType},
                     {"Date", "Sun, 13 Dec 2026 19:05:15 GMT"},
                     {"x-oss-object-acl", "public-read"}};
  const std::string signedPath =
      path + (step.signedSubresource.empty() ? step.subresource : step.signedSubresource);
  const std::string signature = SignatureOf(kDefaultAccessKeySecret, StringToSign(signing, signedPath));
  httplib::Headers headers = signing.headers;
  headers.erase("Content-Type");
  headers.emplace("Authorization", std::string("OSS ") + kDefaultAccessKeyId + ":" + signature);
  httplib::Client client("127.0.0.1", port);
  const std::string& body = step.sentBody ? *step.sentBody : step.body;
  if (step.method == "PUT") return client.Put(path + step.subresource, headers, body, step.contentType);
  if (step.method == "POST") return client.Post(path + step.subresource, headers, body, step.contentType);
  // Any method other than PUT or POST is sent as a DELETE without a body.
  return client.Delete(path + step.subresource, headers);
}

// Returns empty when the start fails; the id is read between the UploadId tags, and 10 is the
// length of "<UploadId>".
std::string StartUpload(int port) {
  auto started = SendSigned(port, {"POST", "?uploads", ""});
  if (!started || started->status != 200) return {};
  const size_t at = started->body.find("<UploadId>");
  return started->body.substr(at + 10, started->body.find("</UploadId>") - at - 10);
}

Step SendPart(const std::string& id, int number, const std::string& bytes) {
  return {"PUT", "?partNumber=" + std::to_string(number) + "&uploadId=" + id, bytes};
}

// Each listed ETag is quoted, and the list is signed and sent as application/xml.
Step Complete(const std::string& id, const std::vector<std::pair<int, std::string>>& parts) {
  std::string xml = "<CompleteMultipartUpload>";
  for (const auto& [number, etag] : parts)
    xml += "<Part><PartNumber>" + std::to_string(number) + "</PartNumber><ETag>\"" + etag + "\"</ETag></Part>";
  return {"POST", "?uploadId=" + id, xml + "</CompleteMultipartUpload>", "application/xml"};
}

TEST(ObjectStore, AssemblesAMultipartUploadFromItsCheckedParts) {
  yctest::TempDir dir;
  StoreSettings settings;
  settings.folder = dir.file("objects");
  StoreServer server(settings);
  const int port = server.port();
  // The first part is exactly kMinPartBytes; only the last part may be smaller.
  const std::string first(kMinPartBytes, 'a'), second = "the small last part";
  const std::string id = StartUpload(port);
  ASSERT_FALSE(id.empty());
  // Parts may come in any order.
  ASSERT_EQ(SendSigned(port, SendPart(id, 2, second))->status, 200);
  ASSERT_EQ(SendSigned(port, SendPart(id, 1, first))->status, 200);

  // The list names the parts in ascending order with the digests they were sent with.
  auto done = SendSigned(port, Complete(id, {{1, yctest::UpperHexMd5(first)}, {2, yctest::UpperHexMd5(second)}}));
  ASSERT_TRUE(done);
  ASSERT_EQ(done->status, 200);
  // The object's tag: the digest of the part digests, and their count.
  std::string digests;
  for (const std::string& part : {first, second}) {
    const std::string hex = yctest::UpperHexMd5(part);
    // Hex pairs become raw bytes ("1F" becomes 31), so the expected tag is the MD5 of the
    // concatenated part digests, followed by "-2" for two parts.
    for (size_t i = 0; i < hex.size(); i += 2) digests += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  EXPECT_NE(done->body.find("<ETag>\"" + yctest::UpperHexMd5(digests) + "-2\"</ETag>"), std::string::npos) << done->body;
  std::string content;
  ASSERT_TRUE(server.store().ReadContent("PaaS/big.bin", content));
  EXPECT_EQ(content, first + second);
  httplib::Client client("127.0.0.1", port);
  auto served = client.Get("/yaochuan/PaaS/big.bin");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->body, first + second);
  // The upload is over: its id takes nothing more.
  EXPECT_EQ(SendSigned(port, SendPart(id, 3, second))->status, 404);
}

// A client that sends no Content-MD5 learns from the tag whether the object
// stored is what it sent, and removes it when not.
TEST(ObjectStore, TagsAPutWithItsDigestAndRemovesAnObjectOnASignedDelete) {
  yctest::TempDir dir;
  StoreSettings settings;
  settings.folder = dir.file("objects");
  StoreServer server(settings);
  const int port = server.port();
  auto stored = Send(port, nullptr, true, "/yaochuan/PaaS/big.bin");
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->status, 200);
  EXPECT_EQ(stored->get_header_value("ETag"), "\"" + yctest::UpperHexMd5("the object's content") + "\"");

  // The empty fourth field is the content type; the DELETE is signed for "?uploadId=X" but sent
  // with no subresource, so it is refused with 403 and the object stays.
  Step signedForAnUpload = {"DELETE", "", "", ""};
  signedForAnUpload.signedSubresource = "?uploadId=X";
  EXPECT_EQ(SendSigned(port, signedForAnUpload)->status, 403);
  StoredObject object;
  ASSERT_TRUE(server.store().Find("PaaS/big.bin", object));
  ASSERT_EQ(object.filePaths.size(), 1u);

  EXPECT_EQ(SendSigned(port, {"DELETE", "", "", ""})->status, 204);
  EXPECT_FALSE(server.store().Find("PaaS/big.bin", object));
  EXPECT_FALSE(std::filesystem::exists(object.filePaths[0]));
  httplib::Client client("127.0.0.1", port);
  EXPECT_EQ(client.Get("/yaochuan/PaaS/big.bin")->status, 404);
  // Deleting an object that is already gone still answers 204.
  EXPECT_EQ(SendSigned(port, {"DELETE", "", "", ""})->status, 204);
}

TEST(ObjectStore, RefusesEveryFaultyMultipartStep) {
  StoreServer server;
  const int port = server.port();
  const std::string big(kMinPartBytes, 'b'), small = "small";
  const std::string id = StartUpload(port);
  ASSERT_FALSE(id.empty());
  // Part 2 is small but not last, which the "small part before the last" case needs.
  ASSERT_EQ(SendSigned(port, SendPart(id, 1, big))->status, 200);
  ASSERT_EQ(SendSigned(port, SendPart(id, 2, small))->status, 200);
  ASSERT_EQ(SendSigned(port, SendPart(id, 3, big))->status, 200);

  Step otherNumber = SendPart(id, 4, big);
  // The request goes to part 4 but is signed for part 1.
  otherNumber.signedSubresource = "?partNumber=1&uploadId=" + id;
  Step alteredPart = SendPart(id, 4, big);
  alteredPart.sentBody = std::string(big.size(), 'c');
  Step alteredList = Complete(id, {{1, yctest::UpperHexMd5(big)}});
  // The list is signed for part 1 but sends part 3, so its Content-MD5 no longer matches.
  alteredList.sentBody = Complete(id, {{3, yctest::UpperHexMd5(big)}}).body;
  struct Case {
    const char* what;
    Step step;
    int status;
    const char* code;
  };
  // All cases hit one upload in turn, so every refused completion must leave the upload open;
  // otherwise later cases would get NoSuchUpload.
  const Case cases[] = {
      {"part signed for another number", otherNumber, 403, "SignatureDoesNotMatch"},
      {"part not its digest", alteredPart, 400, "InvalidDigest"},
      {"unknown upload", SendPart("NOSUCH", 1, big), 404, "NoSuchUpload"},
      {"list not its digest", alteredList, 400, "InvalidDigest"},
      {"listed digest not the part's", Complete(id, {{1, yctest::UpperHexMd5(small)}}), 400, "InvalidPart"},
      {"part never sent", Complete(id, {{1, yctest::UpperHexMd5(big)}, {7, yctest::UpperHexMd5(big)}}), 400, "InvalidPart"},
      {"parts out of order", Complete(id, {{3, yctest::UpperHexMd5(big)}, {1, yctest::UpperHexMd5(big)}}), 400,
       "InvalidPartOrder"},
      {"small part before the last", Complete(id, {{2, yctest::UpperHexMd5(small)}, {3, yctest::UpperHexMd5(big)}}), 400,
       "EntityTooSmall"},
      {"empty list", Complete(id, {}), 400, "MalformedXML"},
  };
  for (const Case& c : cases) {
    auto answer = SendSigned(port, c.step);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what;
    EXPECT_EQ(answer->body, std::string(c.code) + "\n") << c.what;
  }
  StoredObject object;
  EXPECT_FALSE(server.store().Find("PaaS/big.bin", object));
  // Dropped, the upload takes no completion.
  ASSERT_EQ(SendSigned(port, {"DELETE", "?uploadId=" + id, "", ""})->status, 204);
  EXPECT_EQ(SendSigned(port, Complete(id, {{1, yctest::UpperHexMd5(big)}}))->status, 404);
}

}  // namespace
}  // namespace simstorage
