#include "password_login.h"

#include <json/value.h>

#include <optional>

#include "service/service_fragments.h"
#include "service/service_json.h"
#include "service/service_session.h"
#include "service/service_transport.h"

LoginOutcome LoginByPassword(const CString& account, const CString& password) {
  const CString body =
      u"{\"username\":\"" + JsonEscape(account) + u"\",\"password\":\"" + JsonEscape(password) + u"\"}";
  const CString answer = PostService(u"api/Login/index", body);
  if (Contains(answer, kMsgLoggedIn)) {
    if (const std::optional<CString> token = FindRawMember(answer, u"apiAuth")) {
      SetApiAuthToken(*token);
      return LoginOutcome::kLoggedIn;
    }
  }
  // Only an answer in the service's own form is its verdict; no answer, a
  // broken one or a proxy's error page says nothing about the credentials.
  Json::Value root;
  return ParseServiceJson(answer, root) ? LoginOutcome::kRefused : LoginOutcome::kUnreachable;
}
