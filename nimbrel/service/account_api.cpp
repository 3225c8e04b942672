#include "account_api.h"

#include <json/value.h>

#include <optional>

#include "json_body.h"
#include "service_fetch.h"
#include "service_fragments.h"
#include "service_json.h"
#include "service_session.h"
#include "service_transport.h"

namespace {

// Far above any real session token; a longer one is not a token.
constexpr int kMaxTokenLength = 4096;

// The token goes into a header line of every request and to the viewer: a
// control character, a non-ASCII character or an empty text would make every
// later request fail, so such a token fails the login instead.
bool IsUsableToken(const CString& token) {
  const std::u16string& s = token.str();
  if (s.empty() || s.size() > kMaxTokenLength) return false;
  for (char16_t c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// The token is taken only from an answer that reports the login as done, so
// a refused login cannot leave a stale or foreign token behind. The answer's
// members are read as JSON: a token holding escapes arrives whole.
RequestOutcome TakeSessionToken(const ServiceAnswer& answer) {
  Json::Value root;
  if (answer.failure != RequestFailure::kNone || !ParseServiceJson(answer.body, root)) return OutcomeOf(answer, false);
  AnswerReader read(root);
  const bool loggedIn = read.Text("msg") == CString(kLoggedIn);
  const CString token = read.Text("data.apiAuth");
  if (!read.ok() || !loggedIn || !read.Has("data.apiAuth") || !IsUsableToken(token)) return OutcomeOf(answer, false);
  SetApiAuthToken(token);
  return {};
}

}  // namespace

BOOL ApiSendVerifyCode(CString phone) {
  RequestOutcome outcome;
  return ApiSendVerifyCode(std::move(phone), outcome);
}

BOOL ApiSendVerifyCode(CString phone, RequestOutcome& outcome) {
  return Reported(PostAction(u"api/Login/sendVerifyCode", JsonBody({{u"phone", phone}}), kMsgSent), outcome);
}

BOOL ApiLoginByPassword(CString username, CString password) {
  RequestOutcome outcome;
  return ApiLoginByPassword(std::move(username), std::move(password), outcome);
}

BOOL ApiLoginByPassword(CString username, CString password, RequestOutcome& outcome) {
  const CString body = JsonBody({{u"username", username}, {u"password", password}});
  return Reported(TakeSessionToken(PostService(u"api/Login/index", body)), outcome);
}

BOOL ApiLoginByVerifyCode(CString phone, CString verifycode) {
  RequestOutcome outcome;
  return ApiLoginByVerifyCode(std::move(phone), std::move(verifycode), outcome);
}

BOOL ApiLoginByVerifyCode(CString phone, CString verifycode, RequestOutcome& outcome) {
  const CString body = JsonBody({{u"phone", phone}, {u"verifycode", verifycode}});
  return Reported(TakeSessionToken(PostService(u"api/Login/loginByVerifyCode", body)), outcome);
}

BOOL ApiGetWxPcQr(CString& qrUrl, CString& state) {
  Json::Value root;
  if (!ParseServiceJson(PostService(u"api/ThirdLogin/getWxPcQr", CString()).body, root)) return 0;
  AnswerReader read(root);
  const CString address = read.Text("data.qrUrl");
  const CString polled = read.Text("data.state");
  if (!read.ok() || !read.Has("data.qrUrl") || !read.Has("data.state")) return 0;
  qrUrl = WithoutBackslashes(address);
  state = polled;
  return 1;
}

BOOL ApiGetWxPcState(CString state) {
  return TakeSessionToken(GetService(u"api/ThirdLogin/getWxPcState?state=" + QueryEscape(state))).ok() ? 1 : 0;
}

BOOL ApiGetUserInfo(AccountInfo& account) {
  RequestOutcome outcome;
  return ApiGetUserInfo(account, outcome);
}

BOOL ApiGetUserInfo(AccountInfo& account, RequestOutcome& outcome) {
  return Reported(FetchRecord<AccountInfo>(u"api/Login/getUserInfo", kMsgDone, account, [](AnswerReader& read) {
    AccountInfo fetched;
    fetched.id = read.Text("data.id");
    fetched.phone = read.Text("data.phone");
    fetched.nickname = read.Text("data.nickname");
    return fetched;
  }), outcome);
}

RequestOutcome ApiUpdateUser(CString nickname) {
  return PostAction(u"api/Index/updateUser", JsonBody({{u"nickname", nickname}}), kMsgSuccess);
}

RequestOutcome ApiSetPassword(CString password, CString verifycode) {
  return PostAction(u"api/Login/setPwd", JsonBody({{u"password", password}, {u"verifycode", verifycode}}),
                    kMsgSuccess);
}

RequestOutcome ApiBindPhone(CString phone, CString verifycode, bool& numberTaken) {
  const ServiceAnswer answer =
      PostService(u"api/Login/bindPhone", JsonBody({{u"phone", phone}, {u"verifycode", verifycode}}));
  // The refusal names the taken number even beside a success text.
  numberTaken = Contains(answer.body, kPhoneNumberTaken);
  return OutcomeOf(answer, !numberTaken && Contains(answer.body, kMsgSuccess));
}
