#include "preview_files.h"

#include <stdio.h>
#include <unistd.h>

#include <string>

#include "client_folder.h"
#include "pixmatch/pixmatch.h"
#include "utilkit.h"

namespace {

constexpr int kMaxPadCodeLength = 64;
constexpr char16_t kPreviewSuffix[] = u".png";
constexpr char16_t kLandscapeSuffix[] = u"_Landscape.png";

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

CString FileNameOf(const CString& path) {
  const std::u16string& s = path.str();
  size_t start = s.size();
  while (start > 0 && !IsSeparator(s[start - 1])) --start;
  return CString(s.substr(start));
}

bool EndsWith(const std::u16string& s, std::u16string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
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
  if (!dir.str().empty() && !IsSeparator(dir.str().back())) dir += u"/";
  return dir + padCode + kPreviewSuffix;
}

bool IsPreviewOf(const CString& path, const CString& padCode) {
  return IsSafePadCode(padCode) && FileNameOf(path) == padCode + kPreviewSuffix;
}

CString LandscapePathOf(const CString& previewPath) {
  const std::u16string& s = previewPath.str();
  if (!EndsWith(s, kPreviewSuffix)) return CString();
  return CString(s.substr(0, s.size() - std::u16string_view(kPreviewSuffix).size())) + kLandscapeSuffix;
}

CString MakeLandscapePreview(const CString& previewPath) {
  const CString target = LandscapePathOf(previewPath);
  if (target.IsEmpty()) return CString();
  // Same folder and suffix, so the image writer picks PNG and rename is atomic.
  const CString temp = target.Left(target.GetLength() - 4) + CString(".tmp" + std::to_string(getpid())) +
                       kPreviewSuffix;
  if (!PM_CV_Landscape(previewPath, temp)) return CString();
  if (rename(temp.ToUtf8().c_str(), target.ToUtf8().c_str()) != 0) {
    unlink(temp.ToUtf8().c_str());
    return CString();
  }
  return target;
}
