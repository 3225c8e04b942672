// Every conversion goes through UTF-16, cuts its input at the first NUL and
// replaces malformed units with U+FFFD, so it cannot fail; each export still
// reports 1 as its callers expect.
#include "base/textconv.h"
#include "text/text_core.h"
#include "text/uk_text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::u16string WideToU16(std::wstring_view wide) {
  std::u16string out;
  out.reserve(wide.size());
  for (wchar_t w : yc::UntilNul(wide)) {
    char32_t cp = static_cast<char32_t>(w);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
  }
  return out;
}

std::wstring U16ToWide(std::u16string_view text) {
  std::wstring out;
  text = yc::UntilNul(text);
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out.push_back(static_cast<wchar_t>(kReplacement));
    } else {
      out.push_back(static_cast<wchar_t>(u));
    }
  }
  return out;
}

std::u16string BytesToU16(std::string_view bytes) { return yc::FromUtf8(yc::UntilNul(bytes)); }
std::string U16ToBytes(std::u16string_view text) { return yc::ToUtf8(yc::UntilNul(text)); }

}  // namespace

namespace uk {

std::string CStringToMbcs(const CString& text) { return U16ToBytes(text.str()); }
CString MbcsToCString(std::string_view bytes) { return CString(BytesToU16(bytes)); }

}  // namespace uk

int UK_MbcsToUnicode(std::string text, std::wstring& out) {
  out = U16ToWide(BytesToU16(text));
  return 1;
}

int UK_MbcsToUtf8(std::string text, std::string& out) {
  out = U16ToBytes(BytesToU16(text));
  return 1;
}

int UK_UnicodeToMbcs(std::wstring text, std::string& out) {
  out = U16ToBytes(WideToU16(text));
  return 1;
}

int UK_UnicodeToUtf8(std::wstring text, std::string& out) { return UK_UnicodeToMbcs(std::move(text), out); }
int UK_Utf8ToMbcs(std::string text, std::string& out) { return UK_MbcsToUtf8(std::move(text), out); }
int UK_Utf8ToUnicode(std::string text, std::wstring& out) { return UK_MbcsToUnicode(std::move(text), out); }

int UK_MbcsToString(std::string text, CString& out) {
  out = uk::MbcsToCString(text);
  return 1;
}

CString UK_MbcsToString(std::string text) { return uk::MbcsToCString(text); }

int UK_Utf8ToString(std::string text, CString& out) { return UK_MbcsToString(std::move(text), out); }

int UK_UnicodeToString(std::wstring text, CString& out) {
  out = CString(WideToU16(text));
  return 1;
}

int UK_StringToMbcs(CString text, std::string& out) {
  out = uk::CStringToMbcs(text);
  return 1;
}

std::string UK_StringToMbcs(CString text) { return uk::CStringToMbcs(text); }

int UK_StringToUnicode(CString text, std::wstring& out) {
  out = U16ToWide(text.str());
  return 1;
}

int UK_StringToUtf8(CString text, std::string& out) { return UK_StringToMbcs(std::move(text), out); }
