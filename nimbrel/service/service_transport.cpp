#include "service_transport.h"

#include "base/textconv.h"
#include "netfetch.h"
#include "service_fragments.h"
#include "service_session.h"
#include "uicore/busy_cursor.h"
#include "utilkit.h"

CString ServiceUrl(const CString& path) {
  return ServiceBaseUrl() + path;
}

namespace {

// An answer saying the session is unknown ends the session it was sent with.
void NoteSessionRefusal(const CString& answer, const CString& tokenSent) {
  if (IsSessionRefusal(answer)) MarkSessionRefused(tokenSent);
}

// Only a whole answer is text to read: one cut by the time-out (an answer
// without a length ends only when the server closes) or past its bound could
// hold every fragment a caller tests for and still be half an answer.
CString AsText(CString answer, int completed) {
  if (!completed) return CString();
  if (answer.str().find(u'\0') != std::u16string::npos) return CString();
  return answer;
}

}  // namespace

// Requests run on the caller's thread; made on the UI thread, they show the
// busy cursor until the answer is in.
CString PostService(const CString& path, const CString& body, size_t maxAnswerBytes) {
  uicore::BusyCursor busy;
  CString answer;
  const CString token = ApiAuthToken();
  const int completed = NF_CURL_SendRequest(ServiceUrl(path), body, answer, RequestHeaders(), maxAnswerBytes);
  NoteSessionRefusal(answer, token);
  return AsText(std::move(answer), completed);
}

CString GetService(const CString& pathAndQuery, size_t maxAnswerBytes) {
  uicore::BusyCursor busy;
  CString answer;
  const CString token = ApiAuthToken();
  const int completed = NF_CURL_GetRequest(ServiceUrl(pathAndQuery), answer, RequestHeaders(), maxAnswerBytes);
  NoteSessionRefusal(answer, token);
  return AsText(std::move(answer), completed);
}

bool IsSessionRefusal(const CString& answer) {
  return Contains(answer, kCodeRefused) && Contains(answer, kMsgNotLoggedIn);
}

CString JsonEscape(const CString& text) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  std::u16string out;
  out.reserve(text.str().size());
  for (char16_t c : text.str()) {
    switch (c) {
      case u'"': out += u"\\\""; break;
      case u'\\': out += u"\\\\"; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'\t': out += u"\\t"; break;
      case u'\b': out += u"\\b"; break;
      case u'\f': out += u"\\f"; break;
      default:
        if (c < 0x20) {
          out += u"\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  return CString(std::move(out));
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

std::optional<CString> FindRawMember(const CString& answer, std::u16string_view name) {
  const CString begin = CString(u"\"") + CString(name) + u"\":\"";
  CString value;
  const CString end(u"\"");
  const int start = UK_FindStr(answer, 0, begin, end, value);
  if (start < 0 || answer.Find(end, start) < 0) return std::nullopt;
  return value;
}

bool ReadRawPair(const CString& answer, std::u16string_view firstName, CString& first,
                 std::u16string_view secondName, CString& second) {
  const std::optional<CString> a = FindRawMember(answer, firstName);
  if (!a) return false;
  first = *a;
  const std::optional<CString> b = FindRawMember(answer, secondName);
  if (!b) return false;
  second = *b;
  return true;
}

CString WithoutBackslashes(CString text) {
  text.Remove(u'\\');
  return text;
}
