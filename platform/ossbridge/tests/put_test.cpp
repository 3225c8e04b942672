/*
 * Tests of OB_OSS_PutObjectFile against the simulated store and against httplib servers built
 * inside a test. They check that bytes and UTF-8 names come back unchanged and that large files go
 * in parts. A refused part, or an ETag that does not match the sent bytes, must fail the put and
 * leave no object. Bad arguments and puts outside Init must fail too. Several tests read the
 * failure log for the expected lines and check that no secret, signature or query text appears in
 * it. Each built server binds a free loopback port, serves on its own thread, and is stopped and
 * joined by the test.
 */
#include <httplib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/failure_log.h"
#include "md5_hex.h"
#include "storage_fixture.h"

namespace obtest {
namespace {

// The suite's log, which is on for these tests.
std::string FailureLog() { return yctest::ReadFile(yc::FailureLogFolder() + "yaochuan.log"); }

// Neither key, nor the signature of a request, nor a query is ever logged.
void ExpectNoSecretIn(const std::string& log) {
  // "?" catches any query string, "OSS " and "Signature" catch signing text, and "not-the-secret"
  // is the wrong secret one case passes.
  for (const std::string& hidden : {kSecret.ToUtf8(), std::string("not-the-secret"), std::string("OSS "),
                                   std::string("Signature"), std::string("?"), std::string("uploadId")})
    EXPECT_EQ(log.find(hidden), std::string::npos) << hidden << " in\n" << log;
}

// Percent-encodes every byte except ASCII letters, digits and "/-_.~". For example, a space (0x20)
// becomes "%20", and each byte of a UTF-8 character becomes its own "%XX".
std::string Escaped(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::string_view("/-_.~").find(static_cast<char>(c)) != std::string::npos) {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      // hex holds "%XX" and the terminating null.
      snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string Fetch(int port, const std::string& path, const std::string& host = {}) {
  httplib::Client client("127.0.0.1", port);
  // The path arrives already escaped by Escaped, so the client must send it as given.
  client.set_url_encode(false);
  httplib::Headers headers;
  // A Host header lets the store be asked with the bucket in the host name instead of the path.
  if (!host.empty()) headers.emplace("Host", host);
  auto answer = client.Get(Escaped(path), headers);
  // A failed request or any status other than 200 reads as "<no object>", the text the tests
  // compare with.
  if (!answer || answer->status != 200) return "<no object>";
  return answer->body;
}

std::string EveryByteValue(size_t size) {
  std::string bytes(size, '\0');
  // Byte i is (i*7 + i/256) & 0xFF; for i = 300 that is 2101 & 0xFF = 53. Since 7 is odd, each
  // aligned run of 256 bytes holds every value once, and the added i/256 shifts the pattern from
  // one run to the next.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

using PutTest = StorageTest;

TEST_F(PutTest, StoresTheFileAndServesItBackByteForByte) {
  const std::string content = EveryByteValue(300 * 1024 + 17);
  // A name with Chinese characters and a space, used for both the local file and the object, tests
  // how names are encoded on both sides.
  std::string path = MakeFile("原图 1.png", content);
  // The suite's callers may write Windows separators.
  std::replace(path.begin(), path.end(), '/', '\\');

  ASSERT_EQ(Put("PaaS/测试 文件.png", path), 1);

  simstorage::StoredObject object;
  ASSERT_TRUE(store().Find("PaaS/测试 文件.png", object));
  // Puts store the object as public-read.
  EXPECT_TRUE(object.publicRead);
  EXPECT_EQ(object.size, content.size());
  EXPECT_EQ(Fetch(server_->port(), "/yaochuan/PaaS/测试 文件.png"), content);
  const std::string bucketHost = "yaochuan.localhost:" + std::to_string(server_->port());
  // The same object must come back in both the path form and the bucket-as-host form.
  EXPECT_EQ(Fetch(server_->port(), "/PaaS/测试 文件.png", bucketHost), content);
}

// Above the single put's size the file goes in parts, each checked by the
// store against its own digest; the object is the file, byte for byte.
TEST_F(PutTest, ALargeFileGoesInPartsAndIsStoredByteForByte) {
  simstorage::StoreSettings onDisk;
  onDisk.folder = dir_.file("objects");
  StartStore(onDisk);
  // StartStore replaced the store that SetUp's Init pointed at, so Init runs again with the new
  // server's endpoint.
  ASSERT_EQ(OB_OSS_Init(kKeyId, kSecret, Endpoint(), kBucket), 1);
  const std::string content = EveryByteValue((11 << 20) + 17);
  int handle = 0;
  ASSERT_EQ(Put("PaaS/large.bin", MakeFile("large.bin", content), handle), 1);

  simstorage::StoredObject object;
  ASSERT_TRUE(store().Find("PaaS/large.bin", object));
  // More than one stored file path shows that the object was put together from parts.
  EXPECT_GT(object.filePaths.size(), 1u) << "not sent in parts";
  EXPECT_TRUE(object.publicRead);
  EXPECT_EQ(Fetch(server_->port(), "/yaochuan/PaaS/large.bin"), content);
  unsigned state = 0;
  int64_t sent = 0, total = 0;
  ASSERT_EQ(OB_OSS_GetProgress(handle, state, sent, total), 1);
  EXPECT_EQ(state, 2u);
  EXPECT_EQ(sent, static_cast<int64_t>(content.size()));
}

// Parts go on two connections at once: one refused part fails the put
// whichever connection carried it, nothing is completed, and the upload is
// dropped after every part on the way was answered.
TEST_F(PutTest, ARefusedPartFailsThePutAndTheUploadIsDroppedLast) {
  std::mutex mutex;
  std::vector<std::string> seen;
  // Handlers run on the server's threads, and parts arrive on two connections, so the record is
  // guarded by a mutex.
  const auto note = [&](const std::string& what) {
    std::lock_guard lock(mutex);
    seen.push_back(what);
  };
  httplib::Server storage;
  storage.Post("/yaochuan/(.+)", [&](const httplib::Request& request, httplib::Response& response) {
    // The initiate call gets upload id U1; every other POST to the object is recorded as the
    // complete call.
    if (request.has_param("uploads"))
      response.set_content("<InitiateMultipartUploadResult><UploadId>U1</UploadId></InitiateMultipartUploadResult>",
                           "application/xml");
    else
      note("complete");
  });
  storage.Put("/yaochuan/(.+)", [&](const httplib::Request& request, httplib::Response& response) {
    note("part");
    // Only part number 2 is refused, with status 400.
    if (request.get_param_value("partNumber") == "2") response.status = 400;
  });
  storage.Delete("/yaochuan/(.+)", [&](const httplib::Request&, httplib::Response& response) {
    note("drop");
    response.status = 204;
  });
  const int port = storage.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { storage.listen_after_bind(); });

  int handle = 0;
  const int result = OB_OSS_PutObjectFile(kKeyId, kSecret, CString("127.0.0.1:" + std::to_string(port)), kBucket,
                                          "PaaS/refused.bin", CString(MakeSparseFile("refused.bin", 11 << 20)),
                                          handle);
  // Stopping and joining the server before reading seen means no handler is still writing to it.
  storage.stop();
  serving.join();

  EXPECT_EQ(result, 0);
  unsigned state = 0;
  int64_t sent = 0, total = 0;
  ASSERT_EQ(OB_OSS_GetProgress(handle, state, sent, total), 1);
  EXPECT_EQ(state, 3u);
  // At least two parts and the drop must have been recorded.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "complete"), 0);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "drop"), 1);
  // The drop has to come after the answers to every part that was on the way.
  EXPECT_EQ(seen.back(), "drop");
  const std::string log = FailureLog();
  const std::string refused = "http://127.0.0.1:" + std::to_string(port) + "/yaochuan/PaaS/refused.bin";
  // The log line names the verb, the object's URL without a query, and the HTTP status.
  EXPECT_NE(log.find(": ossbridge: PUT " + refused + ": HTTP 400\n"), std::string::npos) << log;
  ExpectNoSecretIn(log);
}

// A file put whole goes without a Content-MD5, so the storage cannot refuse
// a body changed on the way: the put itself compares the tag of what was
// stored with what it sent, and on a difference fails and removes the
// object. A later put of the name is not affected.
TEST_F(PutTest, AWholePutFailsAndLeavesNoObjectUnlessTaggedWithTheDigestOfTheSentBytes) {
  struct Case {
    const char* what;
    bool storedChanged;  // the storage keeps other bytes than it received
    std::function<std::string(const std::string& storedHexMd5)> tag;  // empty: no ETag
  };
  // An honest ETag is the MD5 in hex inside double quotes.
  const auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
  // The first case changes the stored bytes but tags them honestly. Each other case keeps the
  // bytes and gives a tag that is missing or not the quoted hex MD5 of what was stored.
  const Case cases[] = {
      {"stored bytes differ", true, [&](const std::string& hex) { return quoted(hex); }},
      {"no tag", false, [](const std::string&) { return std::string(); }},
      {"tag not quoted", false, [](const std::string& hex) { return hex; }},
      {"tag cut short", false, [&](const std::string& hex) { return quoted(hex.substr(1)); }},
      {"tag of an upload in parts", false, [&](const std::string& hex) { return quoted(hex + "-1"); }},
      {"tag in Base64", false, [&](const std::string&) { return quoted("1B2M2Y8AsgTpgAmY7PhCfg=="); }},
  };
  std::mutex mutex;
  const Case* current = nullptr;  // null: an honest storage
  std::map<std::string, std::string> objects;
  httplib::Server storage;
  storage.Put("/yaochuan/(.+)", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    std::string stored = request.body;
    // Flipping the low bit of the middle byte changes the stored bytes but keeps their size.
    if (current && current->storedChanged) stored[stored.size() / 2] ^= 1;
    objects[request.matches[1]] = stored;
    // With no case set the server is honest and tags the quoted hex MD5 of what it stored.
    const std::string tag = current ? current->tag(yctest::UpperHexMd5(stored)) : "\"" + yctest::UpperHexMd5(stored) + "\"";
    if (!tag.empty()) response.set_header("ETag", tag);
  });
  storage.Delete("/yaochuan/(.+)", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    objects.erase(request.matches[1]);
    response.status = 204;
  });
  const int port = storage.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { storage.listen_after_bind(); });
  const CString endpoint("127.0.0.1:" + std::to_string(port));
  const std::string content = EveryByteValue(200 * 1024 + 3);
  const std::string path = MakeFile("tagged.bin", content);
  const auto put = [&] {
    int handle = 0;
    return OB_OSS_PutObjectFile(kKeyId, kSecret, endpoint, kBucket, "PaaS/tagged.bin", CString(path), handle);
  };
  const auto storedBytes = [&]() -> std::string {
    std::lock_guard lock(mutex);
    // count is checked before operator[] so that the lookup cannot insert an empty object.
    return objects.count("PaaS/tagged.bin") ? objects["PaaS/tagged.bin"] : "<no object>";
  };

  for (const Case& c : cases) {
    {
      std::lock_guard lock(mutex);
      current = &c;
    }
    // Each bad case must fail, and the put's own delete must leave nothing under the name.
    EXPECT_EQ(put(), 0) << c.what;
    EXPECT_EQ(storedBytes(), "<no object>") << c.what;
    {
      std::lock_guard lock(mutex);
      current = nullptr;
    }
    // The honest server must then take the same name, so one failure does not spoil later puts of
    // it.
    EXPECT_EQ(put(), 1) << c.what << ", then put again";
    EXPECT_TRUE(storedBytes() == content) << c.what << ", then put again";
  }
  storage.stop();
  serving.join();
}

TEST_F(PutTest, ReplacesAnObjectAndTakesAnEmptyFile) {
  ASSERT_EQ(Put("PaaS/a.txt", MakeFile("first.txt", "first version")), 1);
  ASSERT_EQ(Put("PaaS/a.txt", MakeFile("second.txt", "second")), 1);
  EXPECT_EQ(Fetch(server_->port(), "/yaochuan/PaaS/a.txt"), "second");

  // A file of zero bytes makes an empty object, not a failure.
  ASSERT_EQ(Put("PaaS/empty", MakeFile("empty", "")), 1);
  EXPECT_EQ(Fetch(server_->port(), "/yaochuan/PaaS/empty"), "");
}

TEST_F(PutTest, ReportsEveryRefusalAndBadArgumentAsFailure) {
  const std::string file = MakeFile("f.bin", "payload");
  const CString endpoint = Endpoint();
  SilentListener unused;
  struct Case {
    const char* what;
    CString keyId, secret, endpoint, bucket, key;
    std::string path;
  };
  const Case cases[] = {
      {"wrong secret", kKeyId, "not-the-secret", endpoint, kBucket, "PaaS/x", file},
      {"unknown key id", "SOMEONEELSE", kSecret, endpoint, kBucket, "PaaS/x", file},
      {"other bucket", kKeyId, kSecret, endpoint, "another", "PaaS/x", file},
      {"missing file", kKeyId, kSecret, endpoint, kBucket, "PaaS/x", dir_.file("none")},
      {"folder as file", kKeyId, kSecret, endpoint, kBucket, "PaaS/x", dir_.dir()},
      {"empty key", kKeyId, kSecret, endpoint, kBucket, "", file},
      {"endpoint with a path", kKeyId, kSecret, endpoint + u"/evil?", kBucket, "PaaS/x", file},
      {"nothing listening", kKeyId, kSecret, "127.0.0.1:1", kBucket, "PaaS/x", file},
  };
  for (const Case& c : cases) {
    int handle = 0;
    EXPECT_EQ(OB_OSS_PutObjectFile(c.keyId, c.secret, c.endpoint, c.bucket, c.key,
                                   CString(c.path), handle),
              0)
        << c.what;
    unsigned state = 0;
    int64_t sent = 0, total = 0;
    // Even a failed put gives out a handle whose progress can be read.
    EXPECT_EQ(OB_OSS_GetProgress(handle, state, sent, total), 1) << c.what;
    EXPECT_EQ(state, 3u) << c.what;
  }
  simstorage::StoredObject object;
  EXPECT_FALSE(store().Find("PaaS/x", object));
  // What the user cannot see is in the log: the refusals, the file that is
  // none, the storage nobody listens for.
  const std::string log = FailureLog();
  // A refused signature or key appears in the log as the request's line with the status 403.
  EXPECT_NE(log.find(": ossbridge: PUT http://" + endpoint.ToUtf8() + "/yaochuan/PaaS/x: HTTP 403\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find(": ossbridge: the file to put cannot be read as a file\n"), std::string::npos) << log;
  // 7 is libcurl's error for a connection that could not be made.
  EXPECT_NE(log.find(": ossbridge: PUT http://127.0.0.1:1/yaochuan/PaaS/x: curl error 7\n"), std::string::npos) << log;
  ExpectNoSecretIn(log);
}

TEST_F(PutTest, PutsFailOutsideInitAndUnit) {
  const std::string file = MakeFile("f.bin", "payload");
  // Unit before any put leaves every put failing.
  OB_OSS_Unit();
  EXPECT_EQ(Put("PaaS/x", file), 0);
  // An Init with an empty bucket fails and still leaves puts failing.
  EXPECT_EQ(OB_OSS_Init(kKeyId, kSecret, Endpoint(), ""), 0);
  EXPECT_EQ(Put("PaaS/x", file), 0);
  ASSERT_EQ(OB_OSS_Init(kKeyId, kSecret, Endpoint(), kBucket), 1);
  // Only a successful Init makes puts work again.
  EXPECT_EQ(Put("PaaS/x", file), 1);
}

}  // namespace
}  // namespace obtest
