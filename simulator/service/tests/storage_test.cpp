// The object storage on its own port: a signed put lands there, and a file
// pushed to a phone through the relay is fetched from it.
#include "api_fixture.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <storage/object_store.h>

#include "pushed_files.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace cloudsim::testing {
namespace {

// Padded Base64 takes 4 characters per started 3-byte group, so the 20-byte SHA-1 MAC gives
// 4*((20+2)/3) = 28 characters.
std::string Base64(const unsigned char* data, size_t size) {
  std::string out(4 * ((size + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, int(size));
  return out;
}

// A public-read put signed with the storage's test keys.
bool PutObject(uint16_t port, const std::string& key, const std::string& bytes) {
  // The date goes both into the string to sign and into the Date header, so the text the store
  // checks is the same text that was signed.
  char date[64];
  std::time_t now = std::time(nullptr);
  std::tm gmt{};
  gmtime_r(&now, &gmt);
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &gmt);
  const std::string resource = std::string("/") + kStorageBucket + "/" + key;
  const std::string type = "application/octet-stream";
  // The fields are method, an empty Content-MD5 field (this put sends none), content type, date,
  // the x-oss- header, and then the resource.
  const std::string to_sign = "PUT\n\n" + type + "\n" + date + "\nx-oss-object-acl:public-read\n" + resource;
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int mac_size = 0;
  const std::string secret = simstorage::kDefaultAccessKeySecret;
  HMAC(EVP_sha1(), secret.data(), int(secret.size()), reinterpret_cast<const unsigned char*>(to_sign.data()),
       to_sign.size(), mac, &mac_size);
  httplib::Client c("127.0.0.1", port);
  // The ACL header is signed and also makes the object public-read; without it, the phone's GET
  // would get a 403 from the store.
  httplib::Headers headers{{"Date", date},
                           {"x-oss-object-acl", "public-read"},
                           {"Authorization", std::string("OSS ") + simstorage::kDefaultAccessKeyId + ":" +
                                                 Base64(mac, mac_size)}};
  auto res = c.Put(resource.c_str(), headers, bytes, type.c_str());
  // Any 2xx counts; the store answers a stored put with 200.
  return res && res->status / 100 == 2;
}

// Adds nothing to ApiTest; it only groups the storage tests under one name.
class StorageTest : public ApiTest {};

TEST_F(StorageTest, PushedFileIsFetchedFromTheStoragePort) {
  ASSERT_NE(sim_.storage_port(), 0);
  // The storage must sit on its own port, not behind the API port.
  ASSERT_NE(sim_.storage_port(), sim_.api_port());
  ASSERT_TRUE(PutObject(sim_.storage_port(), "PaaS/tool.apk", "apk-bytes"));
  const std::string port = std::to_string(sim_.storage_port());
  // The same object is fetched path style (/bucket/key) and host style, where the store's
  // catch-all GET serves it because the Host starts with the bucket and a dot. The third URL names
  // a key that was never put.
  const std::string path_style = "http://127.0.0.1:" + port + "/yaochuan/PaaS/tool.apk";
  const std::string host_style = "http://yaochuan.127.0.0.1:" + port + "/PaaS/tool.apk";
  const std::string missing = "http://127.0.0.1:" + port + "/yaochuan/PaaS/missing.apk";
  // The two reachable URLs must end with task status 3, and the absent key with -1.
  for (const auto& [url, status] : {std::pair{path_style, 3}, {host_style, 3}, {missing, -1}}) {
    // params is a JSON document carried as a string, so its quotes are escaped. autoInstall 1 is
    // why each logged entry expects installed true.
    const std::string push = R"({"act":"command/pad/fileupload","auth_ver":3, "params":"{\"padCodes\":[\"AC21010010001\"], \"fileUrl\":\")" +
                             url + R"(\", \"fileName\":\"tool.apk\",\"autoInstall\":1}"})";
    ApiAnswer a = api_.Post("api/Vcore/vCore", push);
    ASSERT_EQ(a.json["data"]["code"], 0) << a.body;
    // The phone fetches after the answer: 1 while the file is on its way.
    int taskStatus = 1;
    // The first poll runs at once, then every 50 ms, for at most 200 polls (about 10 s). The loop
    // stops as soon as the status leaves 1.
    for (int poll = 0; poll < 200 && taskStatus == 1; ++poll) {
      if (poll > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ApiAnswer info = api_.Post("api/Vcore/vCore", R"({"act":"command/pad/fileupload-info","auth_ver":3, "params":"{\"taskIds\":[\")" +
                                                        a.json["data"]["data"][0]["taskId"].asString() + R"(\"]}"})");
      taskStatus = info.json["data"]["data"][0]["taskStatus"].asInt();
    }
    // A fetch that never ends leaves taskStatus at 1, and the failure names the URL.
    EXPECT_EQ(taskStatus, status) << url;
  }
  // The phone logged each file it received; a missing one reached it not.
  httplib::Client admin("127.0.0.1", sim_.admin_port());
  auto input = admin.Get("/admin/phones/input?padCode=AC21010010001");
  ASSERT_TRUE(input);
  ASSERT_EQ(input->status, 200) << input->body;
  Json::Value lines;
  ASSERT_TRUE(Json::Reader().parse(input->body, lines)) << input->body;
  const Json::Value& list = lines["lines"];
  // Two entries, one per successful fetch; the absent key adds none.
  ASSERT_EQ(list.size(), 2u) << input->body;
  for (const auto& line : list) {
    Json::Value entry;
    ASSERT_TRUE(Json::Reader().parse(line.asString(), entry));
    EXPECT_EQ(entry["kind"], "file");
    EXPECT_EQ(entry["name"], "tool.apk");
    // 9 is the length of "apk-bytes", the body put above; the digest is the one the test expects
    // for those bytes.
    EXPECT_EQ(entry["size"], 9);
    EXPECT_EQ(entry["sha256"], "1e10ba560383b17472b4cf72fef8f9e76c66815a3e6ae8c5a9b0c5e696b0bdf8");
    EXPECT_EQ(entry["installed"], true);
  }
}

// Separators of either kind (/ or \) keep only the last part, ".." and "" fall back to "file", and
// non-ASCII names pass through unchanged.
TEST(PhoneFileNameTest, KeepsOnlyTheLastPart) {
  const std::pair<const char*, const char*> cases[] = {
      {"tool.apk", "tool.apk"}, {"../../etc/passwd", "passwd"}, {"a\\b.txt", "b.txt"},
      {"..", "file"},           {"", "file"},                   {"文档.pdf", "文档.pdf"}};
  for (const auto& [name, kept] : cases) EXPECT_EQ(PhoneFileName(name), kept) << name;
}

// No Date or Authorization header is sent. Any status of 400 or above passes, though the store's
// own refusal is 403.
TEST_F(StorageTest, UnsignedPutIsRefused) {
  httplib::Client c("127.0.0.1", sim_.storage_port());
  auto res = c.Put("/yaochuan/PaaS/evil.apk", "bytes", "application/octet-stream");
  ASSERT_TRUE(res);
  EXPECT_GE(res->status, 400);
}

}  // namespace
}  // namespace cloudsim::testing
