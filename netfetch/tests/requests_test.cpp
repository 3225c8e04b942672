// POST and GET against local servers: the bytes that go out, the answer text
// that comes back, and the 3-second bound.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "answer_request.h"
#include "local_servers.h"
#include "netfetch.h"
#include "support/temp_dir.h"
#include "transfer_failure.h"

using nftest::HttpServer;
using nftest::RawServer;
using nftest::SendAll;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

const std::string kOkAnswer =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 31\r\nConnection: close\r\n\r\n"
    "{\"code\":1,\"msg\":\"登录成功\"}";

void AnswerOk(int fd, const std::string&) { SendAll(fd, kOkAnswer); }

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(NetfetchRequest, PostSendsHeaderLinesInOrderAndUtf8Body) {
  RawServer server(AnswerOk);
  CString response;
  const std::vector<CString> headers{"Content-Type:application/json;charset=utf-8", "Access-Token:tok",
                                     "Api-Client:PC", "Api-Auth:auth"};
  ASSERT_EQ(1, NF_CURL_SendRequest(CString(server.Url("/api/Login/index")),
                                   CString("{\"name\":\"曜川云手机\"}"), response, headers));

  const std::string request = server.LastRequest();
  EXPECT_THAT(request, StartsWith("POST /api/Login/index HTTP/1.1\r\n"));
  const size_t type = request.find("\r\nContent-Type:application/json;charset=utf-8\r\n");
  const size_t token = request.find("\r\nAccess-Token:tok\r\n");
  const size_t client = request.find("\r\nApi-Client:PC\r\n");
  const size_t auth = request.find("\r\nApi-Auth:auth\r\n");
  ASSERT_NE(std::string::npos, type);
  EXPECT_LT(type, token);
  EXPECT_LT(token, client);
  EXPECT_LT(client, auth);
  EXPECT_THAT(request, Not(HasSubstr("x-www-form-urlencoded")));
  EXPECT_THAT(request, HasSubstr("\r\n\r\n{\"name\":\"曜川云手机\"}"));

  // The answer text is the status line and headers, then the body, decoded.
  EXPECT_EQ(CString(kOkAnswer), response);
}

TEST(NetfetchRequest, PostWithoutHeaderLinesCarriesLibcurlFormType) {
  RawServer server(AnswerOk);
  CString response;
  ASSERT_EQ(1, NF_CURL_SendRequest(CString(server.Url("/p")), CString("a=1"), response));
  EXPECT_THAT(server.LastRequest(), HasSubstr("Content-Type: application/x-www-form-urlencoded"));
}

TEST(NetfetchRequest, GetSendsHeaderLinesAndNonAsciiUrlAsUtf8) {
  RawServer server(AnswerOk);
  CString response;
  ASSERT_EQ(1, NF_CURL_GetRequest(CString(server.Url("/api/Index/listPhones?group_id=分组")), response,
                                  {CString("Api-Auth:x")}));
  EXPECT_THAT(server.LastRequest(), StartsWith("GET /api/Index/listPhones?group_id=分组 HTTP/1.1\r\n"));
  EXPECT_THAT(server.LastRequest(), HasSubstr("\r\nApi-Auth:x\r\n"));
}

TEST(NetfetchRequest, HeaderLineWithLineBreakIsRefusedUnsent) {
  for (const char* line : {"Api-Auth:a\r\nX-Evil:1", "Api-Auth:a\nX-Evil:1", "Api-Auth:a\rX"}) {
    SCOPED_TRACE(line);
    RawServer server(AnswerOk);
    CString response("stale");
    EXPECT_EQ(0, NF_CURL_GetRequest(CString(server.Url("/")), response, {CString("Api-Client:PC"), CString(line)}));
    EXPECT_TRUE(response.IsEmpty());
    EXPECT_EQ("", server.LastRequest());
    EXPECT_EQ(0, NF_CURL_SendRequest(CString(server.Url("/")), CString("{}"), response, {CString(line)}));
  }
}

TEST(NetfetchRequest, ErrorStatusIsACompletedTransfer) {
  HttpServer server;
  server.routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("没有", "text/plain");
  });
  server.Start();
  CString response;
  EXPECT_EQ(1, NF_CURL_GetRequest(CString(server.Url("/missing")), response));
  EXPECT_TRUE(response.str().starts_with(u"HTTP/1.1 404"));
  EXPECT_TRUE(response.str().ends_with(u"\r\n\r\n没有"));
}

// The body is a C string; the answer is kept whole, so no reader can mistake
// a cut answer for a complete one.
TEST(NetfetchRequest, NulByteCutsBodyButNotAnswer) {
  RawServer server([](int fd, const std::string&) {
    static constexpr char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\nabc\0def";
    SendAll(fd, std::string(kAnswer, sizeof kAnswer - 1));
  });
  CString response;
  CString body(std::u16string(u"k=v\0hidden", 10));
  ASSERT_EQ(1, NF_CURL_SendRequest(CString(server.Url("/")), body, response));
  EXPECT_TRUE(server.LastRequest().ends_with("\r\n\r\nk=v"));
  EXPECT_TRUE(response.str().ends_with(std::u16string(u"\r\n\r\nabc\0def", 11)));
}

// A declared length above the limit is refused before the body is read, so
// the announced answer need not be sent; an answer without a length is
// counted as it arrives (here against a small limit, so the count and not
// the time bound decides).
TEST(NetfetchRequest, AnswerAboveTheLimitIsRefusedEmpty) {
  constexpr size_t kSmallLimit = 64 * 1024;
  const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
  const std::string json = "{\"code\":1,\"msg\":\"登录成功\",";
  struct Case {
    const char* what;
    std::string answer;
    size_t limit;
    bool accepted;
  };
  const Case cases[] = {
      {"declared above the export's limit",
       head + "Content-Length: " + std::to_string(kNfMaxResponseBytes + 1) + "\r\n\r\n" + json, kNfMaxResponseBytes,
       false},
      {"undeclared, past the limit", head + "\r\n" + json + std::string(kSmallLimit, 'x'), kSmallLimit, false},
      {"undeclared, within the limit", head + "\r\n" + json + std::string(kSmallLimit / 2, 'x'), kSmallLimit, true},
      {"declared, within the limit",
       head + "Content-Length: " + std::to_string(json.size() + kSmallLimit / 2) + "\r\n\r\n" + json +
           std::string(kSmallLimit / 2, 'x'),
       kSmallLimit, true},
  };
  for (const Case& c : cases) {
    RawServer server([&c](int fd, const std::string&) { SendAll(fd, c.answer); });
    CString response("stale");
    const int result = netfetch::RequestAnswer(netfetch::Method::Get, CString(server.Url("/")), nullptr, response,
                                               {}, c.limit);
    EXPECT_EQ(result, c.accepted ? 1 : 0) << c.what;
    EXPECT_TRUE(response.str() == (c.accepted ? CString(c.answer).str() : std::u16string())) << c.what;
  }
  CString response("stale");
  RawServer announced([&cases](int fd, const std::string&) { SendAll(fd, cases[0].answer); });
  EXPECT_EQ(0, NF_CURL_GetRequest(CString(announced.Url("/")), response));
  EXPECT_TRUE(response.IsEmpty());
}

// A server that keeps sending a little at a time cannot hold the caller past
// the bound: it covers the whole exchange, not only a silence.
TEST(NetfetchRequest, TricklingAnswerIsCutAtTheBound) {
  RawServer server([&server](int fd, const std::string&) {
    SendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{");
    for (int i = 0; i < 200 && !server.WaitReleased(std::chrono::milliseconds(100)); ++i) SendAll(fd, " ");
  });
  CString response;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(0, NF_CURL_GetRequest(CString(server.Url("/")), response));
  const double seconds = SecondsSince(start);
  server.Release();
  EXPECT_GE(seconds, 2.5);
  EXPECT_LT(seconds, 15.0);
}

TEST(NetfetchRequest, SilentServerTimesOutAfterThreeSecondsWithEmptyAnswer) {
  RawServer silent;  // accepts nothing, says nothing
  CString response("stale");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(0, NF_CURL_GetRequest(CString(silent.Url("/")), response));
  const double seconds = SecondsSince(start);
  EXPECT_TRUE(response.IsEmpty());
  EXPECT_GE(seconds, 2.5);
  EXPECT_LT(seconds, 20.0);
}

TEST(NetfetchRequest, StalledAnswerTimesOutKeepingWhatArrived) {
  RawServer server([&server](int fd, const std::string&) {
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"code\":1,");
    server.HoldUntilReleased();  // keeps the connection open and silent
  });
  CString response;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(0, NF_CURL_SendRequest(CString(server.Url("/")), CString("{}"), response));
  const double seconds = SecondsSince(start);
  server.Release();
  EXPECT_GE(seconds, 2.5);
  EXPECT_LT(seconds, 20.0);
  EXPECT_TRUE(response.str().starts_with(u"HTTP/1.1 200 OK\r\n"));
  EXPECT_TRUE(response.str().ends_with(u"\r\n\r\n{\"code\":1,"));
}

TEST(NetfetchRequest, InterimContinueAnswerPrecedesFinalAnswer) {
  HttpServer server;
  server.routes().Post("/upload", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("{\"code\":1,\"size\":" + std::to_string(req.body.size()) + "}", "application/json");
  });
  server.Start();
  CString response;
  const std::string body(200000, 'x');
  ASSERT_EQ(1, NF_CURL_SendRequest(CString(server.Url("/upload")), CString(body), response,
                                   {CString("Content-Type:application/json"), CString("Expect: 100-continue")}));
  EXPECT_TRUE(response.str().starts_with(u"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n")) << response;
  EXPECT_TRUE(response.str().ends_with(u"{\"code\":1,\"size\":200000}"));
}

// Read apart, the answer is the final response's status and its body
// alone: no header line, interim answer or status line reads as body.
TEST(NetfetchRequest, AnswerReadApartGivesTheStatusAndTheBodyAlone) {
  const std::string json = "{\"code\":1,\"msg\":\"登录成功\"}";
  const auto answer = [](const std::string& head, const std::string& body) {
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  };
  const struct {
    const char* what;
    std::string raw;
    int result;
    int32_t status;
    std::u16string body;
  } cases[] = {
      {"200", answer("HTTP/1.1 200 OK\r\n", json), 1, 200, u"{\"code\":1,\"msg\":\"登录成功\"}"},
      {"a header holding JSON", answer("HTTP/1.1 200 OK\r\nX-Note: " + json + "\r\n", "{}"), 1, 200, u"{}"},
      {"an error status", answer("HTTP/1.1 401 Unauthorized\r\n", json), 1, 401, u"{\"code\":1,\"msg\":\"登录成功\"}"},
      {"a redirect, not followed", answer("HTTP/1.1 302 Found\r\nLocation: /x\r\n", json), 1, 302,
       u"{\"code\":1,\"msg\":\"登录成功\"}"},
      {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\n" + answer("HTTP/1.1 200 OK\r\n", "{}"), 1, 200, u"{}"},
      {"a NUL byte kept", answer("HTTP/1.1 200 OK\r\n", std::string("a\0b", 3)), 1, 200, std::u16string(u"a\0b", 3)},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\nConnection: close\r\n\r\n{\"code\"", 0, 200,
       u"{\"code\""},
      {"nothing", "", 0, 0, u""},
  };
  for (const auto& c : cases) {
    RawServer server([&c](int fd, const std::string&) { SendAll(fd, c.raw); });
    tagHttpAnswer posted;
    posted.body = CString("stale");
    EXPECT_EQ(c.result, NF_CURL_SendRequest(CString(server.Url("/")), CString("{}"), posted, {}, kNfMaxResponseBytes))
        << c.what;
    EXPECT_EQ(posted.nStatus, c.status) << c.what;
    EXPECT_EQ(posted.body.str(), c.body) << c.what;
    tagHttpAnswer got;
    EXPECT_EQ(c.result, NF_CURL_GetRequest(CString(server.Url("/")), got, {}, kNfMaxResponseBytes)) << c.what;
    EXPECT_EQ(got.nStatus, c.status) << c.what;
    EXPECT_EQ(got.body.str(), c.body) << c.what;
  }
}

// Runs `call` with standard error sent to a file, and returns what it wrote.
template <typename F>
std::string CaptureStderr(F&& call) {
  yctest::TempDir dir;
  const std::string path = dir.file("stderr");
  fflush(stderr);
  const int saved = dup(2);
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, 2);
  close(file);
  call();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  return yctest::ReadFile(path);
}

TEST(NetfetchRequest, TraceIsOffByDefaultAndMasksCredentialsWhenOn) {
  RawServer server([](int fd, const std::string&) {
    SendAll(fd, "HTTP/1.1 200 OK\r\nAuthorization: echo-secret\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
  });
  const std::vector<CString> headers{"Access-Token:secret-a", "api-auth: secret-b", "Authorization:Bearer secret-c",
                                     "Api-Client:PC"};
  CString response;
  unsetenv("NETFETCH_VERBOSE");
  EXPECT_EQ("", CaptureStderr([&] { NF_CURL_GetRequest(CString(server.Url("/")), response, headers); }));

  setenv("NETFETCH_VERBOSE", "1", 1);
  const std::string trace =
      CaptureStderr([&] { NF_CURL_SendRequest(CString(server.Url("/")), CString("password=hunter2"), response, headers); });
  unsetenv("NETFETCH_VERBOSE");
  EXPECT_THAT(trace, HasSubstr("> Access-Token: ***"));
  EXPECT_THAT(trace, HasSubstr("> api-auth: ***"));
  EXPECT_THAT(trace, HasSubstr("> Authorization: ***"));
  EXPECT_THAT(trace, HasSubstr("< Authorization: ***"));
  EXPECT_THAT(trace, HasSubstr("> Api-Client:PC"));
  EXPECT_THAT(trace, Not(HasSubstr("secret")));
  EXPECT_THAT(trace, Not(HasSubstr("hunter2")));
}

// The suite's log is on for these tests. A failed request leaves its
// status or libcurl's error and its address, but never the address's user,
// query or fragment, a header value or the body.
TEST(NetfetchRequest, FailuresAreLoggedWithoutCredentialsOrSignedQuery) {
  const struct {
    const char* url;
    const char* logged;
  } addresses[] = {{"https://user:pass@host:8443/p/a?Signature=s&Expires=1#top", "https://host:8443/p/a"},
                   {"http://host?token=t", "http://host"},
                   {"http://host#a?b", "http://host"},
                   {"host/path?q", "host/path"},
                   {"", ""}};
  for (const auto& a : addresses) EXPECT_EQ(netfetch::AddressForLog(a.url), a.logged) << a.url;

  HttpServer server;
  server.routes().Post("/api/upload", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
  server.routes().Get("/files/shot.png", [](const httplib::Request&, httplib::Response& res) { res.status = 403; });
  server.Start();
  const std::vector<CString> headers{"Access-Token:secret-a", "Api-Auth:secret-b", "Authorization:secret-c"};
  const std::string signedQuery = "?OSSAccessKeyId=secret-d&Expires=1700000000&Signature=secret-e";
  std::string address = server.Url("/api/upload");
  address.insert(address.find("://") + 3, "name:secret-f@");
  CString response;
  EXPECT_EQ(1, NF_CURL_SendRequest(CString(address + signedQuery), CString("password=hunter2"), response, headers));
  const yctest::TempDir dir;
  EXPECT_EQ(0,
            NF_CURL_DownloadFile(CString(server.Url("/files/shot.png") + signedQuery), CString(dir.file("shot.png"))));
  RawServer closing([](int, const std::string&) {});
  EXPECT_EQ(0, NF_CURL_GetRequest(CString(closing.Url("/api/list") + signedQuery), response, headers));

  const std::string log = yctest::ReadFile(yc::FailureLogFolder() + "yaochuan.log");
  EXPECT_THAT(log, HasSubstr(": netfetch: request " + server.Url("/api/upload") + ": HTTP 500\n"));
  EXPECT_THAT(log, HasSubstr(": netfetch: download " + server.Url("/files/shot.png") + ": HTTP 403\n"));
  EXPECT_THAT(log, HasSubstr(": netfetch: request " + closing.Url("/api/list") + ": curl error 52\n"));
  for (const char* hidden : {"secret", "hunter2", "Signature", "Expires", "OSSAccessKeyId", "?"})
    EXPECT_THAT(log, Not(HasSubstr(hidden)));
}

}  // namespace
