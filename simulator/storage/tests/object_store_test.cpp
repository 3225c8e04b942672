#include "storage/object_store.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <functional>

#include "request_check.h"
#include "temp_dir.h"

namespace simstorage {
namespace {

std::string Md5Base64(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  return Base64Of(digest, length);
}

TEST(StorageSignature, MatchesTheFixedVector) {
  httplib::Request request;
  request.method = "PUT";
  request.headers = {
      {"Content-MD5", "1B2M2Y8AsgTpgAmY7PhCfg=="}, {"Content-Type", "application/octet-stream"},
      {"Date", "Sun, 13 Dec 2026 19:05:15 GMT"},   {"X-OSS-Meta-Note", "  hi "},
      {"x-oss-object-acl", "public-read"},         {"User-Agent", "not signed"}};
  const std::string resource = "/yaochuan/PaaS/图片.png";
  EXPECT_EQ(SignatureOf(kDefaultAccessKeySecret, StringToSign(request, resource)),
            "0D4+c9LcqME4+IpDYKfKw/1lgKw=");
  request.headers.emplace(
      "Authorization", std::string("OSS ") + kDefaultAccessKeyId + ":0D4+c9LcqME4+IpDYKfKw/1lgKw=");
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
  Put put;
  put.path = path;
  httplib::Request signing;
  signing.method = "PUT";
  signing.headers = {{"Content-MD5", Md5Base64(put.body)},
                     {"Content-Type", "application/octet-stream"},
                     {"Date", "Sun, 13 Dec 2026 19:05:15 GMT"}};
  if (publicRead) signing.headers.emplace("x-oss-object-acl", "public-read");
  const std::string signature =
      SignatureOf(kDefaultAccessKeySecret, StringToSign(signing, put.path));
  put.headers = signing.headers;
  put.headers.erase("Content-Type");
  put.headers.emplace("Authorization", std::string("OSS ") + kDefaultAccessKeyId + ":" + signature);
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
    auto answer = Send(server.port(), c.tamper);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what;
    EXPECT_EQ(answer->body, std::string(c.code) + "\n") << c.what;
  }
  StoredObject object;
  EXPECT_FALSE(server.store().Find("PaaS/obj.bin", object));
  EXPECT_FALSE(server.store().Find("PaaS/other.bin", object));
}

TEST(ObjectStore, ServesPublicObjectsOnlyAndKeepsFilesInsideItsFolder) {
  yctest::TempDir dir;
  StoreSettings settings;
  settings.folder = dir.file("objects");
  StoreServer server(settings);
  httplib::Client client("127.0.0.1", server.port());

  auto stored = Send(server.port(), nullptr, true, "/yaochuan/../../escape");
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->status, 200);
  std::string content;
  ASSERT_TRUE(server.store().ReadContent("../../escape", content));
  EXPECT_EQ(content, "the object's content");
  StoredObject object;
  ASSERT_TRUE(server.store().Find("../../escape", object));
  ASSERT_EQ(object.filePaths.size(), 1u);
  EXPECT_EQ(object.filePaths[0].rfind(settings.folder + "/", 0), 0u);

  ASSERT_EQ(Send(server.port(), nullptr, /*publicRead=*/false)->status, 200);
  EXPECT_EQ(client.Get("/yaochuan/PaaS/obj.bin")->status, 403);
  EXPECT_EQ(client.Get("/yaochuan/PaaS/none")->status, 404);
  EXPECT_EQ(client.Get("/PaaS/obj.bin")->status, 404);  // not the bucket's host
}

}  // namespace
}  // namespace simstorage
