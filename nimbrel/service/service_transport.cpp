#include "service_transport.h"

#include <json/value.h>

#include "base/textconv.h"
#include "netfetch.h"
#include "service_fragments.h"
#include "service_json.h"
#include "service_session.h"
#include "uicore/busy_cursor.h"

CString ServiceUrl(const CString& path) {
  return ServiceBaseUrl() + path;
}

namespace {

constexpr int kHttpOk = 200;
// The service's codes: 0 refuses a request, -1 with "请先登录" a session.
constexpr int kCodeRefused = 0;
constexpr int kCodeNotLoggedIn = -1;

// The answer in the service's form: an object whose "code" is an integer.
std::optional<Json::Value> ServiceForm(const CString& body) {
  Json::Value root;
  if (!ParseServiceJson(body, root) || !root.isObject() || !root["code"].isIntegral()) return std::nullopt;
  return root;
}

// The service's answer that it does not know the session the request was
// sent with. The search comes first: most answers are not it, and a phone
// list is megabytes long.
bool IsSessionRefusal(const CString& body) {
  if (!Contains(body, kNotLoggedIn)) return false;
  const std::optional<Json::Value> root = ServiceForm(body);
  return root && (*root)["code"].asLargestInt() == kCodeNotLoggedIn && (*root)["msg"].isString() &&
         CString::FromUtf8((*root)["msg"].asString()) == CString(kNotLoggedIn);
}

// Only a whole answer with status 200 is the service's: one cut by the
// time-out (an answer without a length ends only when the server closes) or
// past its bound could hold every fragment a caller tests for and still be
// half an answer, and an error page may hold the service's JSON.
ServiceAnswer TakeAnswer(tagHttpAnswer received, int completed, const CString& tokenSent) {
  ServiceAnswer answer;
  if (!completed) {
    answer.failure = RequestFailure::kNoAnswer;
  } else if (received.nStatus != kHttpOk || received.body.str().find(u'\0') != std::u16string::npos) {
    answer.failure = RequestFailure::kBadAnswer;
  } else if (IsSessionRefusal(received.body)) {
    // An answer saying the session is unknown ends the session it was sent with.
    MarkSessionRefused(tokenSent);
    answer.failure = RequestFailure::kSessionEnded;
  } else {
    answer.body = std::move(received.body);
  }
  return answer;
}

}  // namespace

// Requests run on the caller's thread; made on the UI thread, they show the
// busy cursor until the answer is in.
ServiceAnswer PostService(const CString& path, const CString& body, size_t maxAnswerBytes) {
  uicore::BusyCursor busy;
  tagHttpAnswer received;
  const CString token = ApiAuthToken();
  const int completed = NF_CURL_SendRequest(ServiceUrl(path), body, received, RequestHeaders(), maxAnswerBytes);
  return TakeAnswer(std::move(received), completed, token);
}

ServiceAnswer GetService(const CString& pathAndQuery, size_t maxAnswerBytes) {
  uicore::BusyCursor busy;
  tagHttpAnswer received;
  const CString token = ApiAuthToken();
  const int completed = NF_CURL_GetRequest(ServiceUrl(pathAndQuery), received, RequestHeaders(), maxAnswerBytes);
  return TakeAnswer(std::move(received), completed, token);
}

RequestOutcome OutcomeOf(const ServiceAnswer& answer, bool succeeded) {
  if (answer.failure != RequestFailure::kNone) return {answer.failure, {}};
  if (succeeded) return {};
  Json::Value root;
  if (!ParseServiceJson(answer.body, root)) return {RequestFailure::kBadAnswer, {}};
  return RefusalIn(root).value_or(RequestOutcome{RequestFailure::kBadAnswer, {}});
}

std::optional<RequestOutcome> RefusalIn(const Json::Value& root) {
  if (!root.isObject()) return std::nullopt;
  const Json::Value& code = root["code"];
  if (!code.isIntegral() || code.asLargestInt() != kCodeRefused) return std::nullopt;
  const Json::Value& msg = root["msg"];
  if (!msg.isString() && !msg.isNull()) return std::nullopt;
  return RequestOutcome{RequestFailure::kRefused, CString::FromUtf8(msg.asString())};
}

RequestOutcome PostAction(const CString& path, const CString& body, const char16_t* successText) {
  const ServiceAnswer answer = PostService(path, body);
  return OutcomeOf(answer, Contains(answer.body, successText));
}

RequestOutcome GetAction(const CString& pathAndQuery, const char16_t* successText) {
  const ServiceAnswer answer = GetService(pathAndQuery);
  return OutcomeOf(answer, Contains(answer.body, successText));
}

CString QueryEscape(const CString& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::u16string out;
  for (unsigned char byte : yc::ToUtf8(text.str())) {
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                            byte == '~';
    if (unreserved) {
      out += static_cast<char16_t>(byte);
    } else {
      out += u'%';
      out += static_cast<char16_t>(kHex[byte >> 4]);
      out += static_cast<char16_t>(kHex[byte & 0xF]);
    }
  }
  return CString(std::move(out));
}

CString WithoutBackslashes(CString text) {
  text.Remove(u'\\');
  return text;
}
