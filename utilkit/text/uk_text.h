// Conversions between the suite's four text forms and small formatting helpers.
// "Mbcs" (the ANSI code page) is UTF-8 here, like "Utf8"; "Unicode" is the
// standard wide string; "String" is CString. Every conversion reads its input
// up to the first NUL. Text that cannot be represented becomes U+FFFD.
#pragma once

#include <string>

#include "base/cstring.h"
#include "uk_export.h"

UK_API int UK_MbcsToUnicode(std::string text, std::wstring& out);
UK_API int UK_MbcsToUtf8(std::string text, std::string& out);
UK_API int UK_UnicodeToMbcs(std::wstring text, std::string& out);
UK_API int UK_UnicodeToUtf8(std::wstring text, std::string& out);
UK_API int UK_Utf8ToMbcs(std::string text, std::string& out);
UK_API int UK_Utf8ToUnicode(std::string text, std::wstring& out);
UK_API int UK_MbcsToString(std::string text, CString& out);
UK_API CString UK_MbcsToString(std::string text);
UK_API int UK_Utf8ToString(std::string text, CString& out);
UK_API int UK_UnicodeToString(std::wstring text, CString& out);
UK_API int UK_StringToMbcs(CString text, std::string& out);
UK_API std::string UK_StringToMbcs(CString text);
UK_API int UK_StringToUnicode(CString text, std::wstring& out);
UK_API int UK_StringToUtf8(CString text, std::string& out);

UK_API CString UK_IntToString(int value);
// type 0..3 gives that many decimals; any other type gives six.
UK_API CString UK_DoubleToString(double value, int type);
// Finds `begin` from `start`; `out` gets the text between it and the next
// `end`. Returns the index just after `begin`, or -1.
UK_API int UK_FindStr(CString text, int start, CString begin, CString end, CString& out);
// "rrggbb" <-> 0x00BBGGRR.
UK_API unsigned int UK_StringToColor(CString text);
UK_API CString UK_ColorToString(unsigned int color);
// A random (version 4) GUID, upper case, without braces; empty on failure.
UK_API CString UK_CreateGUID();
UK_API int UK_IsChinese(wchar_t ch);
