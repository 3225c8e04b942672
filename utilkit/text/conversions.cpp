// Every conversion goes through UTF-16, cuts its input at the first NUL and
// replaces malformed units with U+FFFD, so it cannot fail; each export still
// reports 1 as its callers expect.
#include "base/textconv.h"
#include "text/text_core.h"
#include "text/uk_text.h"

namespace {

// Each helper cuts its input at the first NUL before converting, which is where every export gets
// its stop-at-NUL behaviour.
std::u16string WideToU16(std::wstring_view wide) { return yc::FromWide(yc::UntilNul(wide)); }
std::wstring U16ToWide(std::u16string_view text) { return yc::ToWide(yc::UntilNul(text)); }
std::u16string BytesToU16(std::string_view bytes) { return yc::FromUtf8(yc::UntilNul(bytes)); }
std::string U16ToBytes(std::u16string_view text) { return yc::ToUtf8(yc::UntilNul(text)); }

}  // namespace

namespace uk {

// The byte form is UTF-8 throughout, so the Mbcs and Utf8 names share one path.
std::string CStringToMbcs(const CString& text) { return U16ToBytes(text.str()); }
CString MbcsToCString(std::string_view bytes) { return CString(BytesToU16(bytes)); }

}  // namespace uk

// Byte input is decoded to UTF-16 first and then widened; out is replaced, not appended to.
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

// Because both byte forms are UTF-8, the Utf8 variants forward to the Mbcs ones, moving the
// by-value argument along.
int UK_UnicodeToUtf8(std::wstring text, std::string& out) { return UK_UnicodeToMbcs(std::move(text), out); }
int UK_Utf8ToMbcs(std::string text, std::string& out) { return UK_MbcsToUtf8(std::move(text), out); }
int UK_Utf8ToUnicode(std::string text, std::wstring& out) { return UK_MbcsToUnicode(std::move(text), out); }

int UK_MbcsToString(std::string text, CString& out) {
  out = uk::MbcsToCString(text);
  return 1;
}

CString UK_MbcsToString(std::string text) { return uk::MbcsToCString(text); }

int UK_Utf8ToString(std::string text, CString& out) { return UK_MbcsToString(std::move(text), out); }

// Wide text is narrowed to UTF-16 with the same NUL cut; a code point past the Unicode range comes
// out as U+FFFD.
int UK_UnicodeToString(std::wstring text, CString& out) {
  out = CString(WideToU16(text));
  return 1;
}

int UK_StringToMbcs(CString text, std::string& out) {
  out = uk::CStringToMbcs(text);
  return 1;
}

std::string UK_StringToMbcs(CString text) { return uk::CStringToMbcs(text); }

// CString already holds UTF-16, so only the widening step is needed.
int UK_StringToUnicode(CString text, std::wstring& out) {
  out = U16ToWide(text.str());
  return 1;
}

int UK_StringToUtf8(CString text, std::string& out) { return UK_StringToMbcs(std::move(text), out); }
