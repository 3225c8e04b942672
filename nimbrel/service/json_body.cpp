/*
 * Checks a text against JSON number syntax, escapes texts for use inside JSON strings, and joins
 * members into one compact JSON object. JsonBody sends each quoted member's value through
 * JsonEscape and writes a JsonNumber's text unchanged, so callers check that text with
 * IsJsonNumber beforehand.
 */
#include "json_body.h"

bool IsJsonNumber(const CString& text) {
  const std::u16string& s = text.str();
  size_t i = 0;
  auto digits = [&] {
    const size_t start = i;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i;
    return i - start;
  };
  if (i < s.size() && s[i] == u'-') ++i;
  // A leading zero stands alone: for "01" the scan stops after the "0", and the final i ==
  // s.size() check fails.
  if (i < s.size() && s[i] == u'0') {
    ++i;
  } else if (digits() == 0) {
    return false;
  }
  if (i < s.size() && s[i] == u'.') {
    ++i;
    if (digits() == 0) return false;
  }
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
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

CString JsonBody(std::initializer_list<BodyMember> members) {
  std::u16string body = u"{";
  for (const BodyMember& member : members) {
    // The size is above 1 once a member follows the brace, so each member except the first is
    // preceded by a comma.
    if (body.size() > 1) body += u',';
    body += u'"';
    body += member.name_;
    body += u"\":";
    if (member.quoted_) {
      body += u'"';
      body += JsonEscape(member.value_).str();
      body += u'"';
    } else {
      body += member.value_.str();
    }
  }
  body += u'}';
  return CString(std::move(body));
}
