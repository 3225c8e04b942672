// Logins, the session's header lines and the account requests.
#include <gtest/gtest.h>

#include <functional>

#include "canned_service.h"
#include "local_servers.h"
#include "service/account_api.h"
#include "service/service_session.h"

namespace {

using servicetest::CannedService;
using servicetest::JsonOf;

// The whole successful login answer most cases build on: code 1, the success message and the token
// TOKEN-1 under data.apiAuth. The id member is not needed, as the case with only apiAuth "X"
// shows.
const char* kLoginOk = R"({"code":1,"msg":"登录成功","data":{"apiAuth":"TOKEN-1","id":7}})";

// The three header lines every fresh session starts with, in this order. The access token matches
// what PointServiceAt configures, and a successful login only appends one Api-Auth line after
// them.
std::vector<CString> FixedLines() {
  return {CString("Content-Type:application/json;charset=utf-8"),
          CString("Access-Token:TestAccessTokenTestAccessTokenAB"), CString("Api-Client:PC")};
}

// Each test gets its own canned service. Its constructor already points the request layer at it
// and starts a fresh session, so every test begins logged out.
class AccountTest : public ::testing::Test {
 protected:
  CannedService service;
};

// Each answer in the table is served to all three login calls: password, verify code and WeChat
// state. The test checks the result, the stored token and the header lines, and for the password
// call with an outcome also the failure kind and message.
TEST_F(AccountTest, LoginAnswers) {
  // The start of a successful answer, cut just inside the token's string, so cases can append any
  // token text and closing.
  const std::string loggedIn = R"({"code":1,"msg":"登录成功","data":{"apiAuth":")";
  // result is the BOOL a login returns. token is the expected ApiAuthToken afterwards, empty when
  // the login fails. failure is what the outcome overload reports.
  const struct {
    std::string answer;
    BOOL result;
    const char* token;
    RequestFailure failure;
  } cases[] = {
      {kLoginOk, 1, "TOKEN-1", RequestFailure::kNone},
      // Read as JSON: blanks are only layout, and a token's escapes are undone whole.
      {R"({"code":1,"msg": "登录成功","data":{"apiAuth":"X"}})", 1, "X", RequestFailure::kNone},
      {loggedIn + R"(a\"b\\c\/d"}})", 1, "a\"b\\c/d", RequestFailure::kNone},
      // Only the service's own refusal speaks about the account and password.
      {R"({"code":0,"msg":"账号或密码错误","data":{"apiAuth":"X"}})", 0, "", RequestFailure::kRefused},
      {R"({"code":0,"msg":"账号或密码错误"})", 0, "", RequestFailure::kRefused},
      {R"({"code":502,"msg":"Bad Gateway"})", 0, "", RequestFailure::kBadAnswer},  // a proxy's error object
      {R"({"code":"0","msg":"账号或密码错误"})", 0, "", RequestFailure::kBadAnswer},
      {R"({"code":0,"msg":{}})", 0, "", RequestFailure::kBadAnswer},
      {R"({"code":1,"msg":"登录成功","data":{"id":7}})", 0, "", RequestFailure::kBadAnswer},         // no token
      {R"({"code":1,"msg":"登录成功","data":{"apiAuth":{}}})", 0, "", RequestFailure::kBadAnswer},  // no text
      {R"({"code":1,"msg":"已登录","data":{"apiAuth":"X"}})", 0, "", RequestFailure::kBadAnswer},    // not the success
      {"<html>502 Bad Gateway</html>", 0, "", RequestFailure::kBadAnswer},
      {"", 0, "", RequestFailure::kBadAnswer},
      // A token that would make every later request fail is no token.
      {loggedIn + R"("}})", 0, "", RequestFailure::kBadAnswer},
      {loggedIn + R"(AB\r\nX-Other:1"}})", 0, "", RequestFailure::kBadAnswer},
      {loggedIn + "AB\tC\"}}", 0, "", RequestFailure::kBadAnswer},  // not JSON: a raw tab
      {loggedIn + "令牌\"}}", 0, "", RequestFailure::kBadAnswer},
      {loggedIn + std::string(64 << 10, 'A') + "\"}}", 0, "", RequestFailure::kBadAnswer},
      // An answer cut short, cut by a NUL byte or followed by more text gives no token.
      {loggedIn + "TOKEN-2", 0, "", RequestFailure::kBadAnswer},
      {loggedIn + std::string("\0TOKEN-2\"}}", 10), 0, "", RequestFailure::kBadAnswer},
      {std::string(kLoginOk) + "<br>", 0, "", RequestFailure::kBadAnswer},
  };
  // PointServiceAt runs first in each case and starts a fresh session with no login. A token
  // stored by the previous case therefore cannot make this one look logged in.
  for (const auto& c : cases) {
    servicetest::PointServiceAt(service.BaseUrl());
    // The same answer is served on all three login paths, so one row of the table checks each
    // login the same way.
    service.Answer("/api/Login/index", c.answer);
    service.Answer("/api/Login/loginByVerifyCode", c.answer);
    service.Answer("/api/ThirdLogin/getWxPcState", c.answer);
    // The answer text, cut to 80 bytes, labels a failure, since some answers are 64 KiB long.
    EXPECT_EQ(ApiLoginByPassword(CString("demo"), CString("demo123")), c.result) << c.answer.substr(0, 80);
    EXPECT_EQ(ApiAuthToken(), CString(c.token)) << c.answer.substr(0, 80);
    std::vector<CString> expected = FixedLines();
    // Only a successful login appends the session line, for example "Api-Auth:TOKEN-1" for the
    // first case. A failed one leaves exactly the three fixed lines.
    if (c.result) expected.push_back(CString("Api-Auth:") + CString(c.token));
    EXPECT_EQ(RequestHeaders(), expected) << c.answer.substr(0, 80);

    // Reset again, because the first call may have stored a token that would already be in the
    // headers when the second login runs.
    servicetest::PointServiceAt(service.BaseUrl());
    // The outcome starts as kNoAnswer with no message, so the checks after the call show that the
    // call itself wrote both the failure and the message.
    RequestOutcome outcome{RequestFailure::kNoAnswer, {}};
    EXPECT_EQ(ApiLoginByPassword(CString("demo"), CString("demo123"), outcome), c.result) << c.answer.substr(0, 80);
    EXPECT_EQ(outcome.failure, c.failure) << c.answer.substr(0, 80);
    // Only a refusal carries the service's message. Every other failure, and a success, leave the
    // message empty.
    EXPECT_EQ(outcome.message, CString(c.failure == RequestFailure::kRefused ? "账号或密码错误" : ""));

    // The other two login paths must accept or reject the same answers. Each runs after its own
    // reset and is checked against the same expected header lines.
    for (const auto& login : {std::function<BOOL()>([] { return ApiLoginByVerifyCode(u"13800000000", u"1234"); }),
                              std::function<BOOL()>([] { return ApiGetWxPcState(u"s"); })}) {
      servicetest::PointServiceAt(service.BaseUrl());
      EXPECT_EQ(login(), c.result) << c.answer.substr(0, 80);
      EXPECT_EQ(RequestHeaders(), expected) << c.answer.substr(0, 80);
    }
  }
}

// What decides a login is the body of a whole answer with status 200:
// neither a header, nor an error status around the service's own words.
TEST(AccountRawAnswers, OnlyTheBodyOfA200AnswerLogsIn) {
  const std::string body = kLoginOk;
  const std::string refusal = R"({"code":0,"msg":"账号或密码错误"})";
  // Builds a raw HTTP/1.1 answer with an exact Content-Length and "Connection: close", so the
  // cases differ only in status, extra headers and body. For example, status "200 OK" with body
  // "{}" gives "Content-Length: 2".
  const auto answer = [](const std::string& status, const std::string& headers, const std::string& content) {
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(content.size()) +
           "\r\nConnection: close\r\n\r\n" + content;
  };
  const struct {
    const char* what;
    std::string raw;
    RequestFailure failure;
  } cases[] = {
      {"200", answer("200 OK", "", body), RequestFailure::kNone},
      {"token in a header", answer("200 OK", "X-Note: " + body + "\r\n", "{}"), RequestFailure::kBadAnswer},
      {"401", answer("401 Unauthorized", "", body), RequestFailure::kBadAnswer},
      {"500", answer("500 Internal Server Error", "", body), RequestFailure::kBadAnswer},
      {"502", answer("502 Bad Gateway", "", body), RequestFailure::kBadAnswer},
      {"302", answer("302 Found", "Location: /elsewhere\r\n", body), RequestFailure::kBadAnswer},
      {"a page holding the refusal", answer("200 OK", "Content-Type: text/html\r\n", "<html><p>" + refusal + "</p></html>"),
       RequestFailure::kBadAnswer},
      {"the refusal with an error status", answer("403 Forbidden", "", refusal), RequestFailure::kBadAnswer},
      {"nothing", "", RequestFailure::kNoAnswer},
  };
  // Each case gets a fresh raw server that sends the case's bytes whatever the request was. The
  // "nothing" case sends no bytes at all and so ends as kNoAnswer, not kBadAnswer.
  for (const auto& c : cases) {
    nftest::RawServer server([&c](int fd, const std::string&) { nftest::SendAll(fd, c.raw); });
    servicetest::PointServiceAt(server.Url("/"));
    RequestOutcome outcome;
    // The BOOL result must be 1 exactly when the failure is kNone.
    EXPECT_EQ(ApiLoginByPassword(CString("demo"), CString("demo123"), outcome), c.failure == RequestFailure::kNone)
        << c.what;
    EXPECT_EQ(outcome.failure, c.failure) << c.what;
    // A token is stored only from the plain 200 case. A token carried in a header, behind an error
    // status or inside an HTML page never reaches ApiAuthToken.
    EXPECT_EQ(ApiAuthToken(), CString(c.failure == RequestFailure::kNone ? "TOKEN-1" : "")) << c.what;
  }
}

// The username holds a quote. The password holds quotes, backslashes and text shaped like an extra
// member. Parsing the sent body as JSON shows that each arrived as one string and that no "x"
// member was added.
TEST_F(AccountTest, PasswordWithQuotesAndBackslashesArrivesIntact) {
  service.Answer("/api/Login/index", kLoginOk);
  const std::string password = "p\"w\\d\",\"x\":\"";
  ASSERT_EQ(ApiLoginByPassword(CString("de\"mo"), CString(password)), 1);
  const auto requests = service.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const Json::Value body = JsonOf(requests[0].body);
  // The body has exactly two members, username and password.
  EXPECT_EQ(body.size(), 2u);
  EXPECT_EQ(body["username"].asString(), "de\"mo");
  EXPECT_EQ(body["password"].asString(), password);
  EXPECT_FALSE(body.isMember("x"));
}

// With plain values the bodies are compared byte for byte. This pins the member order (username,
// then password) and a body without blanks.
TEST_F(AccountTest, OrdinaryValuesGiveTheTemplateBody) {
  service.Answer("/api/Login/index", kLoginOk);
  service.Answer("/api/Login/sendVerifyCode", R"({"code":1,"msg":"发送成功","data":[]})");
  ApiLoginByPassword(CString("demo"), CString("demo123"));
  EXPECT_EQ(ApiSendVerifyCode(CString("13800000000")), 1);
  const auto requests = service.Requests();
  // There are two requests because the login runs before the verify-code request; index 0 is the
  // login.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, R"({"username":"demo","password":"demo123"})");
  EXPECT_EQ(requests[1].body, R"({"phone":"13800000000"})");
  EXPECT_EQ(requests[1].method, "POST");
}

TEST_F(AccountTest, HeaderLinesAfterLoginLogoutAndSecondLogin) {
  // Before any login, only the fixed lines are present, as left by the canned service's
  // constructor.
  EXPECT_EQ(RequestHeaders(), FixedLines());
  service.Answer("/api/Login/index", kLoginOk);
  ASSERT_EQ(ApiLoginByPassword(CString("demo"), CString("demo123")), 1);
  std::vector<CString> expected = FixedLines();
  expected.push_back(CString("Api-Auth:TOKEN-1"));
  EXPECT_EQ(RequestHeaders(), expected);

  // Logging out drops both the session line and the token, leaving the three fixed lines.
  ClearApiAuthToken();
  EXPECT_EQ(RequestHeaders(), FixedLines());
  EXPECT_TRUE(ApiAuthToken().IsEmpty());

  service.Answer("/api/Login/index", R"({"code":1,"msg":"登录成功","data":{"apiAuth":"TOKEN-2"}})");
  ASSERT_EQ(ApiLoginByPassword(CString("demo"), CString("demo123")), 1);
  // The new token replaces the last line rather than adding a second Api-Auth line.
  expected.back() = CString("Api-Auth:TOKEN-2");
  EXPECT_EQ(RequestHeaders(), expected);
  EXPECT_EQ(ApiAuthToken(), CString("TOKEN-2"));

  // A login without logging out replaces the line too.
  service.Answer("/api/Login/index", R"({"code":1,"msg":"登录成功","data":{"apiAuth":"TOKEN-3"}})");
  ASSERT_EQ(ApiLoginByPassword(CString("demo"), CString("demo123")), 1);
  expected.back() = CString("Api-Auth:TOKEN-3");
  EXPECT_EQ(RequestHeaders(), expected);

  // What goes on the wire: the fixed lines and exactly one session line.
  service.Answer("/api/Login/getUserInfo", R"({"code":1,"msg":"操作成功","data":{}})");
  AccountInfo account;
  ApiGetUserInfo(account);
  // The last recorded request is the user-info call, checked as it reached the server. The
  // recorded header multimap compares names without regard to case, and a count of 1 shows there
  // is no duplicate Api-Auth line.
  const auto last = service.Requests().back();
  EXPECT_EQ(last.headers.count("Api-Auth"), 1u);
  EXPECT_EQ(last.headers.find("Api-Auth")->second, "TOKEN-3");
  EXPECT_EQ(last.headers.find("Access-Token")->second, "TestAccessTokenTestAccessTokenAB");
  EXPECT_EQ(last.headers.find("Api-Client")->second, "PC");
  EXPECT_EQ(last.headers.find("Content-Type")->second, "application/json;charset=utf-8");
}

TEST_F(AccountTest, WeChatQrCode) {
  // The answer writes its slashes as "\/", which JSON allows. The returned URL comes back with
  // them undone.
  service.Answer("/api/ThirdLogin/getWxPcQr",
                 R"({"code":1,"msg":"成功","data":{"qrUrl":"http:\/\/127.0.0.1:1\/qr\/a.png","state":"s-42"}})");
  CString url, state;
  ASSERT_EQ(ApiGetWxPcQr(url, state), 1);
  EXPECT_EQ(url, CString("http://127.0.0.1:1/qr/a.png"));
  EXPECT_EQ(state, CString("s-42"));
  EXPECT_EQ(service.Requests().back().method, "POST");
  EXPECT_EQ(service.Requests().back().body, "");

  // An answer without "state" fails the call even though its code is 1.
  service.Answer("/api/ThirdLogin/getWxPcQr", R"({"code":1,"msg":"成功","data":{"qrUrl":"u"}})");
  EXPECT_EQ(ApiGetWxPcQr(url, state), 0);
}

TEST_F(AccountTest, WeChatStatePolling) {
  // A waiting answer has code 0 and an empty token, so no session line is added.
  service.Answer("/api/ThirdLogin/getWxPcState", R"({"code":0,"msg":"等待扫码","data":{"apiAuth":""}})");
  // The state value holds a blank, "&" and "=". The recorded query shows it arrived as one value
  // with no "x" parameter split off, which means it was escaped in the query string.
  EXPECT_EQ(ApiGetWxPcState(CString("s 1&x=2")), 0);
  EXPECT_EQ(RequestHeaders(), FixedLines());
  EXPECT_EQ(service.Requests().back().query.at("state"), "s 1&x=2");
  EXPECT_EQ(service.Requests().back().query.count("x"), 0u);

  // Once the service answers code 1 with a token, that token becomes the session and its line is
  // the last header line.
  service.Answer("/api/ThirdLogin/getWxPcState", R"({"code":1,"msg":"登录成功","data":{"apiAuth":"WX"}})");
  EXPECT_EQ(ApiGetWxPcState(CString("s1")), 1);
  EXPECT_EQ(ApiAuthToken(), CString("WX"));
  EXPECT_EQ(RequestHeaders().back(), CString("Api-Auth:WX"));
}

TEST_F(AccountTest, UserInfo) {
  // Each field starts as "old", so the test can see which fields the call overwrites.
  AccountInfo account{CString("old"), CString("old"), CString("old")};
  // The numeric id becomes the text "15", and a null nickname empties the field instead of keeping
  // "old".
  service.Answer("/api/Login/getUserInfo", R"({"code":1,"msg":"操作成功","data":{"id":15,"phone":"138","nickname":null}})");
  ASSERT_EQ(ApiGetUserInfo(account), 1);
  EXPECT_EQ(account.id, CString("15"));
  EXPECT_EQ(account.phone, CString("138"));
  EXPECT_TRUE(account.nickname.IsEmpty());

  // A refusal and a nickname that is an object both fail the call. The id stays "k", so a failed
  // answer does not write it, even when the answer holds an id.
  for (const char* failing : {R"({"code":0,"msg":"未登录","data":{"id":1}})",
                              R"({"code":1,"msg":"操作成功","data":{"id":1,"nickname":{"a":1}}})"}) {
    AccountInfo kept{CString("k"), CString("k"), CString("k")};
    service.Answer("/api/Login/getUserInfo", failing);
    EXPECT_EQ(ApiGetUserInfo(kept), 0) << failing;
    EXPECT_EQ(kept.id, CString("k"));
  }
}

// The connection ends before the length the answer announced: what arrived
// holds a whole token and the success text, but is no answer.
TEST(AccountCutShort, LoginNeedsTheWholeAnswer) {
  // Content-Length promises ten bytes more than are sent, so the transfer ends part-way.
  const std::string body = R"({"code":1,"msg":"登录成功","data":{"apiAuth":"TOKEN-1"})";
  nftest::RawServer server([&body](int fd, const std::string&) {
    nftest::SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size() + 10) +
                            "\r\nConnection: close\r\n\r\n" + body);
  });
  servicetest::PointServiceAt(server.Url("/"));
  // Both login paths reject the cut answer, and neither stores a token nor adds the session line.
  EXPECT_EQ(ApiLoginByPassword(CString("demo"), CString("demo123")), 0);
  EXPECT_EQ(ApiLoginByVerifyCode(CString("13800000000"), CString("1234")), 0);
  EXPECT_TRUE(ApiAuthToken().IsEmpty());
  EXPECT_EQ(RequestHeaders(), FixedLines());
}

// Nothing is expected to listen on port 1 of the loopback address. Every call therefore ends with
// kNoAnswer, and the header lines stay the fixed three.
TEST(AccountOffline, UnreachableServiceFailsEverything) {
  servicetest::PointServiceAt("http://127.0.0.1:1/");
  CString url, state;
  AccountInfo account;
  RequestOutcome outcome;
  EXPECT_EQ(ApiSendVerifyCode(CString("1"), outcome), 0);
  EXPECT_EQ(outcome.failure, RequestFailure::kNoAnswer);
  EXPECT_EQ(ApiLoginByPassword(CString("a"), CString("b")), 0);
  EXPECT_EQ(ApiGetWxPcQr(url, state), 0);
  EXPECT_EQ(ApiGetUserInfo(account), 0);
  EXPECT_EQ(RequestHeaders().size(), 3u);
}

}  // namespace
