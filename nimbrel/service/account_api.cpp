#include "account_api.h"

#include <json/value.h>

#include <optional>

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
// a refused login cannot leave a stale or foreign token behind.
BOOL TakeSessionToken(const CString& answer, const char16_t* successText) {
  if (!Contains(answer, successText)) return 0;
  const std::optional<CString> token = FindRawMember(answer, u"apiAuth");
  if (!token || !IsUsableToken(*token)) return 0;
  SetApiAuthToken(*token);
  return 1;
}

// The service's own refusal of a login: its answer form with its failure
// code 0 and a message that is not the login's success. A proxy's error
// object ("code":502) or a success whose token cannot be taken is no verdict
// on the account and password.
bool IsLoginRefusal(const CString& answer) {
  Json::Value root;
  if (!ParseServiceJson(answer, root) || !root.isObject()) return false;
  const Json::Value& code = root["code"];
  const Json::Value& msg = root["msg"];
  return code.isIntegral() && code.asLargestInt() == 0 && msg.isString() && msg.asString() != "登录成功";
}

}  // namespace

BOOL ApiSendVerifyCode(CString phone) {
  CString refusal;
  return ApiSendVerifyCode(std::move(phone), refusal);
}

BOOL ApiSendVerifyCode(CString phone, CString& refusal) {
  refusal.Empty();
  const CString body = u"{\"phone\":\"" + JsonEscape(phone) + u"\"}";
  const CString answer = PostService(u"api/Login/sendVerifyCode", body);
  if (Contains(answer, kMsgSent)) return 1;
  Json::Value root;
  if (ParseServiceJson(answer, root)) refusal = AnswerReader(root).Text("msg");
  return 0;
}

BOOL ApiLoginByPassword(CString username, CString password) {
  LoginOutcome outcome;
  return ApiLoginByPassword(username, password, outcome);
}

BOOL ApiLoginByPassword(CString username, CString password, LoginOutcome& outcome) {
  const CString body = u"{\"username\":\"" + JsonEscape(username) + u"\",\"password\":\"" + JsonEscape(password) + u"\"}";
  const CString answer = PostService(u"api/Login/index", body);
  if (TakeSessionToken(answer, kMsgLoggedIn)) {
    outcome = LoginOutcome::kLoggedIn;
    return 1;
  }
  outcome = IsLoginRefusal(answer) ? LoginOutcome::kRefused : LoginOutcome::kUnreachable;
  return 0;
}

BOOL ApiLoginByVerifyCode(CString phone, CString verifycode) {
  const CString body =
      u"{\"phone\":\"" + JsonEscape(phone) + u"\",\"verifycode\":\"" + JsonEscape(verifycode) + u"\"}";
  return TakeSessionToken(PostService(u"api/Login/loginByVerifyCode", body), kMsgLoggedIn);
}

BOOL ApiGetWxPcQr(CString& qrUrl, CString& state) {
  const CString answer = PostService(u"api/ThirdLogin/getWxPcQr", CString());
  if (!ReadRawPair(answer, u"qrUrl", qrUrl, u"state", state)) return 0;
  qrUrl = WithoutBackslashes(qrUrl);
  return 1;
}

BOOL ApiGetWxPcState(CString state) {
  return TakeSessionToken(GetService(u"api/ThirdLogin/getWxPcState?state=" + QueryEscape(state)), kLoggedIn);
}

BOOL ApiGetUserInfo(AccountInfo& account) {
  return FetchRecord<AccountInfo>(u"api/Login/getUserInfo", kMsgDone, account, [](AnswerReader& read) {
    AccountInfo fetched;
    fetched.id = read.Text("data.id");
    fetched.phone = read.Text("data.phone");
    fetched.nickname = read.Text("data.nickname");
    return fetched;
  });
}
