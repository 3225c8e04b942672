/*
 * Builds and recognizes preview paths: each file name is a checked phone code plus ".png". The
 * check comes first both ways, so a code carrying a separator or a dot never becomes part of a
 * path.
 */
#include "preview_files.h"

#include <string>

#include "client_folder.h"

namespace {

constexpr int kMaxPadCodeLength = 64;
constexpr char16_t kPreviewSuffix[] = u".png";

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// The name after the last '/' or '\': "a/b\c.png" gives "c.png", and a path without separators is
// returned whole.
CString FileNameOf(const CString& path) {
  const std::u16string& s = path.str();
  size_t start = s.size();
  while (start > 0 && !IsSeparator(s[start - 1])) --start;
  return CString(s.substr(start));
}

}  // namespace

bool IsSafePadCode(const CString& padCode) {
  const std::u16string& s = padCode.str();
  if (s.empty() || s.size() > kMaxPadCodeLength) return false;
  for (char16_t c : s) {
    const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                    c == u'_' || c == u'-';
    if (!ok) return false;
  }
  return true;
}

CString PreviewCacheDir() { return CacheFolder() + u"phone_preview/"; }

CString PreviewFilePath(const CString& cacheDir, const CString& padCode) {
  if (!IsSafePadCode(padCode)) return CString();
  CString dir = cacheDir;
  // A "/" is added unless the folder is empty or already ends in a separator; an empty folder
  // gives the bare name, e.g. "AB1.png".
  if (!dir.str().empty() && !IsSeparator(dir.str().back())) dir += u"/";
  return dir + padCode + kPreviewSuffix;
}

bool IsPreviewOf(const CString& path, const CString& padCode) {
  return IsSafePadCode(padCode) && FileNameOf(path) == padCode + kPreviewSuffix;
}
