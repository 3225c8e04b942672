// The relay client against cloudsim and against a raw server: the bytes it
// sends, its result codes, the screenshot chain and what it leaves on disk.
#include "cloud_api_client.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "cloudsim_harness.h"
#include "json_fields.h"
#include "local_servers.h"
#include "raw_http_server.h"
#include "relay_trace.h"
#include "temp_dir.h"

namespace {

using skylet::CloudApiClient;
using skylettest::BodyOf;
using skylettest::HeaderLines;
using skylettest::RawHttpServer;
using ::testing::HasSubstr;
using ::testing::Not;

// The demo account's phone in cloudsim. AC21010020003 is used as a phone of another account.
constexpr const char* kPhone = "AC21010010001";
// 5 March 2024, 14:07:09 (the tests run with TZ=UTC).
constexpr std::time_t kFixedTime = 1709647629;

// Sorted so that checks do not depend on directory order. It returns names only, without the
// folder.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Success is not checked; the tests assert on the fields they expect.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  skylet::ParseJson(text, value);
  return value;
}

// Flushes before redirecting fd 2, so earlier buffered output keeps its old target. A dup of fd 2
// restores it afterwards. Flushing again after the call makes its output land in the file first.
std::string CaptureStderr(const std::function<void()>& call) {
  yctest::TempDir dir;
  const std::string path = dir.file("stderr");
  std::fflush(stderr);
  const int saved = dup(2);
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, 2);
  close(file);
  call();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  return yctest::ReadFile(path);
}

// An answer of the service around a vendor answer.
std::string Vendor(const std::string& vendorData, int vendorCode = 0) {
  // The service's code 1 wraps the vendor answer under data. For example, Vendor("[]") gives
  // {"code":1,"data":{"code":0,"msg":"ok","data":[]},"msg":...}.
  return R"({"code":1,"data":{"code":)" + std::to_string(vendorCode) + R"(,"msg":"ok","data":)" + vendorData +
         R"(},"msg":"操作成功"})";
}

TEST(RelayClientWire, RebootIsOneCompactLineWithTheHeaderLinesInOrder) {
  RawHttpServer server([](const std::string&) { return RawHttpServer::Answer(Vendor("[]")); });
  CloudApiClient client(server.Url("/"), "TOKEN", "AUTH", "PC");
  client.RebootDevice("AB12");

  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string request = server.Requests()[0];
  // The body is compact JSON ending in a newline. params is itself JSON text with its own trailing
  // newline.
  EXPECT_EQ(request.substr(0, request.find("\r\n")), "POST /api/Vcore/vCore HTTP/1.1");
  EXPECT_EQ(BodyOf(request),
            "{\"act\":\"distribute/device/reboot\",\"auth_ver\":2,\"params\":\"{\\\"padCode\\\":\\\"AB12\\\"}\\n\"}\n");
  // Only the client's own headers are kept; others, such as Host, are filtered out. The credential
  // lines have no space after the colon, while Content-Type has one.
  std::vector<std::string> ours;
  for (const std::string& line : HeaderLines(request))
    if (line.rfind("Access-Token", 0) == 0 || line.rfind("Api-", 0) == 0 || line.rfind("Content-Type", 0) == 0)
      ours.push_back(line);
  EXPECT_EQ(ours, (std::vector<std::string>{"Access-Token:TOKEN", "Api-Auth:AUTH", "Api-Client:PC",
                                            "Content-Type: application/json; charset=utf-8"}));
}

// Each token tries a CRLF, a lone LF or a lone CR. Not one request reaches the server, not even a
// partial one.
TEST(RelayClientWire, HeaderValuesWithLineBreaksSendNothing) {
  RawHttpServer server([](const std::string&) { return RawHttpServer::Answer(Vendor("[]")); });
  for (const char* token : {"T\r\nX-Injected: 1", "T\nX", "T\rX"}) {
    CloudApiClient client(server.Url("/"), token, "AUTH", "PC");
    EXPECT_EQ(client.CallRelay(Json::Value(Json::objectValue))["code"], skylet::kRelayTransferFailed);
  }
  EXPECT_TRUE(server.Requests().empty());
}

// With or without a trailing slash, the base address ends with exactly one.
TEST(RelayClientWire, BaseAddressGetsItsSlash) {
  EXPECT_EQ(CloudApiClient("http://127.0.0.1:1", "", "", "").BaseUrl(), "http://127.0.0.1:1/");
  EXPECT_EQ(CloudApiClient("http://127.0.0.1:1/", "", "", "").BaseUrl(), "http://127.0.0.1:1/");
  // Empty values give lines that end with the colon.
  EXPECT_EQ(CloudApiClient("x/", "", "", "").HeaderLines().front(), "Access-Token:");
}

// With the variable unset nothing is printed. With it set, the trace shows the masked credential
// headers. Api-Client is not a credential, so it appears unchanged.
TEST(RelayClientTrace, NoCredentialOnStandardErrorEvenWhenTraced) {
  RawHttpServer server([](const std::string&) { return RawHttpServer::Answer(Vendor("[]")); });
  CloudApiClient client(server.Url("/"), "secret-token", "secret-auth", "PC");
  unsetenv("SKYLET_VERBOSE");
  EXPECT_EQ(CaptureStderr([&] { client.RebootDevice("AB12"); }), "");

  setenv("SKYLET_VERBOSE", "1", 1);
  const std::string trace = CaptureStderr([&] { client.RebootDevice("AB12"); });
  unsetenv("SKYLET_VERBOSE");
  EXPECT_THAT(trace, HasSubstr("> Access-Token: ***"));
  EXPECT_THAT(trace, HasSubstr("> Api-Auth: ***"));
  EXPECT_THAT(trace, HasSubstr("> Api-Client:PC"));
  EXPECT_THAT(trace, Not(HasSubstr("secret")));
  // Masking ignores case and keeps the CRLF endings. Lines that are not credentials pass through
  // as they are.
  EXPECT_EQ(skylet::MaskCredentialHeaders("authorization:Bearer x\r\nHost: h\r\n"),
            "authorization: ***\r\nHost: h\r\n");
}

TEST(RelayClientNames, TimestampAndPhoneCode) {
  // Format "YYYYMMDD HH-MM-SS". kFixedTime in UTC gives "20240305 14-07-09".
  EXPECT_EQ(skylet::MakeTimestampName(kFixedTime), "20240305 14-07-09");
  // Accepted codes are ASCII letters, digits, '_' and '-'. Rejected are empty codes, separators,
  // dots, spaces, non-ASCII text and line breaks. 64 characters pass and 65 fail.
  for (const char* good : {"AB12", "AC21010010001", "a_b-C9"}) EXPECT_TRUE(skylet::IsSafePadCode(good)) << good;
  for (const char* bad : {"", "../etc", "a/b", "a\\b", "a b", "a.png", "云手机", "a\nb"})
    EXPECT_FALSE(skylet::IsSafePadCode(bad)) << bad;
  EXPECT_TRUE(skylet::IsSafePadCode(std::string(64, 'A')));
  EXPECT_FALSE(skylet::IsSafePadCode(std::string(65, 'A')));
}

// The demo account logged in on an in-process cloudsim; the client speaks
// for it as the viewer does.
class RelayClientSim : public ::testing::Test {
 protected:
  // Logs in through the sim's own client to get the api auth value. The clock is fixed so
  // screenshot names are predictable. The log is cleared so that RelayBodies sees only the test's
  // requests.
  void SetUp() override {
    ASSERT_TRUE(sim_.ok()) << sim_.error();
    auto api = sim_.client();
    ASSERT_TRUE(api.Login());
    auth_ = api.api_auth();
    client_ = std::make_unique<CloudApiClient>(sim_.base_url(), sim_.access_token(), auth_, "PC");
    client_->SetClock([] { return kFixedTime; });
    sim_.admin().ClearLog();
  }
  // The fault is given as JSON text, as cloudsim's admin takes it.
  void Arm(const std::string& fault) { ASSERT_TRUE(sim_.admin().ArmFault(Parse(fault))); }
  // The relay bodies cloudsim received, oldest first.
  std::vector<Json::Value> RelayBodies() {
    std::vector<Json::Value> bodies;
    // Only relay requests count. Each logged body is parsed back into JSON.
    for (const auto& r : sim_.admin().Log())
      if (r["path"].asString() == "/api/Vcore/vCore") bodies.push_back(Parse(r["body"].asString()));
    return bodies;
  }

  cloudsim::testing::LocalCloudSim sim_;
  std::string auth_;
  std::unique_ptr<CloudApiClient> client_;
  yctest::TempDir shots_;
};

TEST_F(RelayClientSim, ResultCodes) {
  // Built by hand in the same form RebootDevice sends.
  Json::Value reboot;
  reboot["act"] = "distribute/device/reboot";
  reboot["auth_ver"] = 2;
  reboot["params"] = std::string("{\"padCode\":\"") + kPhone + "\"}\n";
  struct Case {
    const char* fault;  // nullptr: none
    int code;
  } cases[] = {
      {nullptr, skylet::kRelayOk},
      {R"({"kind":"delay","ms":3500,"count":1})", skylet::kRelayTransferFailed},
      {R"({"kind":"drop","count":1})", skylet::kRelayTransferFailed},
      {R"({"kind":"non_json","count":1})", skylet::kRelayNotJson},
      {R"({"kind":"continue","count":1})", skylet::kRelayOk},
  };
  // Cases run in order on one sim. Each fault has count 1, so it affects only its own call, and
  // the next case starts clean.
  for (const Case& c : cases) {
    if (c.fault) Arm(c.fault);
    const Json::Value result = client_->CallRelay(reboot);
    EXPECT_EQ(result["code"], c.code) << (c.fault ? c.fault : "none");
    // The result's shape depends on the code. Ok carries the vendor answer under data.data,
    // not-JSON has a null data, and a failed transfer has no data member.
    if (c.code == skylet::kRelayOk) {
      EXPECT_EQ(result["data"]["data"]["code"], 0) << result;
    }
    if (c.code == skylet::kRelayNotJson) {
      EXPECT_TRUE(result.isMember("data") && result["data"].isNull());
    }
    if (c.code == skylet::kRelayTransferFailed) {
      EXPECT_FALSE(result.isMember("data"));
    }
  }
  // A server that is not there.
  CloudApiClient nowhere("http://127.0.0.1:1/", "T", "A", "PC");
  EXPECT_EQ(nowhere.CallRelay(reboot)["code"], skylet::kRelayTransferFailed);
}

TEST_F(RelayClientSim, RebootReachesThePhoneAndReportsTheVendorsAnswer) {
  EXPECT_TRUE(client_->RebootDevice(kPhone));
  // A phone of another account gives false. Only one relay event is recorded, so the refused
  // reboot reached no phone.
  EXPECT_FALSE(client_->RebootDevice("AC21010020003"));  // someone else's phone
  const Json::Value state = sim_.admin().State();
  ASSERT_EQ(state["relay_events"].size(), 1u);
  EXPECT_EQ(state["relay_events"][0], std::string("reboot ") + kPhone);
}

// A chain of two relay calls. The screenshot call sends padCodes as an array with auth_ver 3. Then
// screenshot-info sends the task id it returned. The saved file is named timestamp, "_", code and
// ".png", and starts with the PNG signature.
TEST_F(RelayClientSim, ScreenshotChainSavesTheTimestampedPicture) {
  ASSERT_TRUE(client_->TakeScreenshot(kPhone, shots_.path().string()));
  const std::string name = std::string("20240305 14-07-09_") + kPhone + ".png";
  EXPECT_EQ(FilesIn(shots_.path()), std::vector<std::string>{name});
  EXPECT_EQ(yctest::ReadFile(shots_.path() / name).substr(0, 8), "\x89PNG\r\n\x1a\n");

  const std::vector<Json::Value> bodies = RelayBodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0]["act"], "command/pad/screenshot");
  EXPECT_EQ(bodies[0]["auth_ver"], 3);
  EXPECT_EQ(bodies[0]["params"], std::string("{\"padCodes\":[\"") + kPhone + "\"]}\n");
  EXPECT_EQ(bodies[1]["act"], "command/pad/screenshot-info");
  const Json::Value taskIds = Parse(bodies[1]["params"].asString())["taskIds"];
  ASSERT_EQ(taskIds.size(), 1u);
  ASSERT_TRUE(taskIds[0].isString());  // the number is sent as its text
  // The id contains at least one digit.
  EXPECT_NE(taskIds[0].asString().find_first_of("0123456789"), std::string::npos);

  // A folder with its trailing separator gives the same single one.
  yctest::TempDir other;
  ASSERT_TRUE(client_->TakeScreenshot(kPhone, other.dir()));
  EXPECT_EQ(FilesIn(other.path()), std::vector<std::string>{name});
}

// Each case clears the log and faults. relayCalls shows how far the chain got: 0 when the code is
// refused before any request, 1 when the first answer fails, and 2 when the second does.
TEST_F(RelayClientSim, RefusalsStopTheChainAndLeaveNoFile) {
  struct Case {
    const char* what;
    const char* padCode;
    const char* fault;
    size_t relayCalls;
  } cases[] = {
      {"unsafe phone code", "../AC21010010001", nullptr, 0},
      {"phone of another account", "AC21010020003", nullptr, 1},
      {"first answer not JSON", kPhone, R"({"kind":"non_json","act":"command/pad/screenshot","count":1})", 1},
      {"wrong types in the first answer", kPhone, R"({"kind":"wrong_types","act":"command/pad/screenshot","count":1})",
       1},
      {"second answer not JSON", kPhone, R"({"kind":"non_json","act":"command/pad/screenshot-info","count":1})", 2},
      {"wrong types in the second answer", kPhone,
       R"({"kind":"wrong_types","act":"command/pad/screenshot-info","count":1})", 2},
  };
  for (const Case& c : cases) {
    sim_.admin().ClearLog();
    if (c.fault) Arm(c.fault);
    EXPECT_FALSE(client_->TakeScreenshot(c.padCode, shots_.path().string())) << c.what;
    EXPECT_EQ(RelayBodies().size(), c.relayCalls) << c.what;
    EXPECT_TRUE(FilesIn(shots_.path()).empty()) << c.what;
    sim_.admin().ClearFaults();
  }
}

// Answers a raw server gives in turn, the last one repeated.
RawHttpServer::Handler Sequence(std::vector<std::string> answers) {
  // Copies of the handler share one position through the shared_ptr. std::min holds it at the last
  // answer: with two answers, a third request gets the second.
  auto next = std::make_shared<size_t>(0);
  return [answers = std::move(answers), next](const std::string&) {
    const std::string& answer = answers[std::min(*next, answers.size() - 1)];
    ++*next;
    return answer;
  };
}

// Each case has its own server and folder. An empty second answer marks cases that must stop after
// the first call. They cover non-object roots, a text vendor code, a refusing vendor, bad task
// ids, unusable urls and 5000 nested arrays. None may crash or save a file.
TEST(RelayClientAnswers, OddButValidJsonNeverCrashesAndSavesNothing) {
  const std::string task = Vendor(R"([{"taskId":"7"}])");
  struct Case {
    const char* what;
    std::string first, second;
  } cases[] = {
      {"array root", "[]", ""},
      {"text root", "\"ok\"", ""},
      {"data is a list", R"({"code":1,"data":[]})", ""},
      {"vendor code as text", R"({"code":1,"data":{"code":"0","msg":"ok","data":[{"taskId":7}]}})", ""},
      {"vendor refuses", Vendor("[{\"taskId\":7}]", 2020), ""},
      {"no items", Vendor("[]"), ""},
      {"item is a number", Vendor("[1]"), ""},
      {"task id is an object", Vendor(R"([{"taskId":{}}])"), ""},
      {"task id empty", Vendor(R"([{"taskId":""}])"), ""},
      {"url missing", task, Vendor(R"([{"taskId":7}])")},
      {"url is a list", task, Vendor(R"([{"url":["http://x/"]}])")},
      {"url of a file", task, Vendor(R"([{"url":"file:///etc/hostname"}])")},
      {"url of ftp", task, Vendor(R"([{"url":"ftp://127.0.0.1/x.png"}])")},
      {"deep nesting", std::string(5000, '[') + std::string(5000, ']'), ""},
  };
  for (const Case& c : cases) {
    RawHttpServer server(Sequence({RawHttpServer::Answer(c.first), RawHttpServer::Answer(c.second)}));
    CloudApiClient client(server.Url("/"), "T", "A", "PC");
    yctest::TempDir shots;
    EXPECT_FALSE(client.TakeScreenshot("AB12", shots.path().string())) << c.what;
    EXPECT_TRUE(FilesIn(shots.path()).empty()) << c.what;
  }
}

TEST(RelayClientAnswers, NumericTaskIdIsSentAsItsText) {
  // The second answer's empty url gives nothing to download, so the call fails. The second request
  // is still checked.
  RawHttpServer server(Sequence({RawHttpServer::Answer(Vendor(R"([{"taskId":12345}])")),
                                 RawHttpServer::Answer(Vendor(R"([{"taskId":12345,"url":""}])"))}));
  CloudApiClient client(server.Url("/"), "T", "A", "PC");
  yctest::TempDir shots;
  EXPECT_FALSE(client.TakeScreenshot("AB12", shots.path().string()));
  ASSERT_EQ(server.Requests().size(), 2u);
  // The number 12345 from the first answer is sent back as the string "12345".
  EXPECT_EQ(BodyOf(server.Requests()[1]),
            "{\"act\":\"command/pad/screenshot-info\",\"auth_ver\":3,"
            "\"params\":\"{\\\"taskIds\\\":[\\\"12345\\\"]}\\n\"}\n");
}

// A valid answer, one byte above the cap: with its length announced, and
// without, running until the connection closes.
TEST(RelayClientAnswers, AnswerAboveTheCapFailsTheTransfer) {
  const std::string prefix = R"({"code":1,"data":")";
  // The prefix is 18 characters and the closing quote and brace are 2. So 18 + (cap + 1 - 20) + 2
  // gives cap + 1.
  const std::string body = prefix + std::string(skylet::kRelayMaxAnswerBytes + 1 - prefix.size() - 2, 'x') + "\"}";
  ASSERT_EQ(body.size(), skylet::kRelayMaxAnswerBytes + 1);
  RawHttpServer announced([&](const std::string&) { return RawHttpServer::Answer(body); });
  // Without a Content-Length the body runs until the connection closes, so the cap has to hold
  // while reading.
  RawHttpServer unannounced([&](const std::string&) { return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body; });
  for (RawHttpServer* server : {&announced, &unannounced}) {
    CloudApiClient client(server->Url("/"), "T", "A", "PC");
    const Json::Value result = client.CallRelay(Json::Value(Json::objectValue));
    EXPECT_EQ(result["code"], skylet::kRelayTransferFailed);
    EXPECT_FALSE(result.isMember("data"));
  }
}

// Covers a truncated body, a 404, a redirect to a file URL, an empty answer and oversized bodies
// with and without a length. None leaves a file. After a good download, failed ones keep the old
// file intact. A target in a missing folder fails.
TEST(RelayClientDownload, FailedTransfersLeaveNoFileAndKeepAnOldOne) {
  const std::string png = "\x89PNG\r\n\x1a\n-picture-";
  const std::string huge = png + std::string(skylet::kMaxScreenshotBytes + 1 - png.size(), 'p');
  RawHttpServer files([&](const std::string& request) -> std::string {
    // Skips the 4 characters of "GET " and reads the path up to the next space.
    const std::string path = request.substr(4, request.find(' ', 4) - 4);
    if (path == "/whole.png") return RawHttpServer::Answer(png, "200 OK", "image/png");
    if (path == "/huge-announced.png") return RawHttpServer::Answer(huge, "200 OK", "image/png");
    if (path == "/huge-unannounced.png") return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + huge;
    if (path == "/cut.png")  // promises more than it sends
      return "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" + png;
    if (path == "/missing.png") return RawHttpServer::Answer("<html>404</html>", "404 Not Found", "text/html");
    if (path == "/to-file.png") return "HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0\r\n\r\n";
    return std::string();  // closes without an answer
  });
  // The base address points nowhere; each download names its full URL.
  CloudApiClient client("http://127.0.0.1:1/", "T", "A", "PC");
  yctest::TempDir shots;
  const std::string target = shots.file("shot.png");
  for (const char* path :
       {"/cut.png", "/missing.png", "/to-file.png", "/silent.png", "/huge-announced.png", "/huge-unannounced.png"}) {
    EXPECT_FALSE(client.DownloadFile(files.Url(path), target)) << path;
    EXPECT_TRUE(FilesIn(shots.path()).empty()) << path;
  }
  ASSERT_TRUE(client.DownloadFile(files.Url("/whole.png"), target));
  EXPECT_EQ(yctest::ReadFile(target), png);
  for (const char* path : {"/cut.png", "/huge-unannounced.png"}) {
    EXPECT_FALSE(client.DownloadFile(files.Url(path), target)) << path;
    EXPECT_EQ(yctest::ReadFile(target), png) << path;
  }
  EXPECT_EQ(FilesIn(shots.path()), std::vector<std::string>{"shot.png"});
  EXPECT_FALSE(client.DownloadFile(files.Url("/whole.png"), shots.file("no-such-folder/shot.png")));
}

// A picture server that falls silent after its headers costs seconds, not
// the whole time-out, so the phones in step do not freeze the viewer.
TEST(RelayClientDownload, ASilentPictureServerFailsWithinSeconds) {
  // Promises 5000 bytes, sends the PNG signature's first bytes and then holds the connection open
  // without sending more.
  nftest::RawServer silent([&silent](int fd, const std::string&) {
    nftest::SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 5000\r\n\r\n\x89PNG");
    silent.HoldUntilReleased();
  });
  CloudApiClient client("http://127.0.0.1:1/", "T", "A", "PC");
  yctest::TempDir shots;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.DownloadFile(silent.Url("/shot.png"), shots.file("shot.png")));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  // Lets the held handler finish, so the server can shut down.
  silent.Release();
  EXPECT_TRUE(FilesIn(shots.path()).empty());
}

}  // namespace
