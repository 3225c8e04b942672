// MD5 digests and Base64 of texts (their UTF-8 bytes) and files.
#pragma once

#include "base/cstring.h"
#include "uk_export.h"

// `out` = 32 lower-case hex digits of the MD5 of the text's bytes.
UK_API int UK_MD5Hex(CString text, CString& out);
// The hex MD5 of a file's bytes; empty when it is not a readable regular file.
UK_API CString UK_FileMD5Hex(CString path);
// `out` = the 16 raw digest bytes, one unit (0-255) each, zeros included.
UK_API int UK_MD5(CString text, CString& out);
UK_API int UK_Base64Encrypt(CString text, CString& out);
// Decodes up to the first "=" or foreign character; `out` is the decoded
// UTF-8 text up to its first zero byte.
UK_API int UK_Base64Decrypt(CString text, CString& out);
