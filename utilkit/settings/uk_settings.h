// Settings files ("[section]" and "key=value" lines), named by their full
// path; sections and keys match without regard to case. Each call reads or
// rewrites the file; writes are atomic.
#pragma once

#include "base/cstring.h"
#include "uk_export.h"

// The number at the start of the value; 0 when missing or not a number.
UK_API int UK_GetInt(CString file, CString section, CString key);
// The value, cut to 1023 units; empty when missing.
UK_API CString UK_GetString(CString file, CString section, CString key);
// 1 when written; 0 (file unchanged) for a relative file name, a line break
// in any argument, "=" in the key, or a file that cannot be replaced.
UK_API int UK_SetInt(CString file, CString section, CString key, int value);
UK_API int UK_SetString(CString file, CString section, CString key, CString value);
// Removes the key's line; the section stays.
UK_API int UK_SetEmptyData(CString file, CString section, CString key);
