// Where phone previews lie in the cache. File names come from phone codes,
// which are service data, so a code is checked before it becomes a name.
#pragma once

#include "base/cstring.h"

// True for 1..64 characters of [A-Za-z0-9_-].
bool IsSafePadCode(const CString& padCode);

// The cache folder's "phone_preview/" (CacheFolder()).
CString PreviewCacheDir();

// cacheDir + padCode + ".png"; empty when the code is not a safe file name.
CString PreviewFilePath(const CString& cacheDir, const CString& padCode);

// True when `path` is exactly the preview file of `padCode` (by file name,
// "AB1" does not match "AB12.png").
bool IsPreviewOf(const CString& path, const CString& padCode);
