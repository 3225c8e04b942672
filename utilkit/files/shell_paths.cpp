/*
 * Maps each UK_ folder getter to a yc shell folder converted from UTF-8. Splits paths by position
 * at the last separator of either kind.
 */
#include "base/paths.h"
#include "base/shell_folders.h"
#include "files/uk_files.h"

namespace {

CString Folder(yc::ShellFolder which) { return CString::FromUtf8(yc::ShellFolderPath(which)); }

// Takes the later of the two separators; the result is negative when the path has neither.
int LastSeparator(const CString& path) { return std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/')); }

}  // namespace

CString UK_GetDocumentDir() { return Folder(yc::ShellFolder::kDocuments); }
CString UK_GetDesktopDir() { return Folder(yc::ShellFolder::kDesktop); }
CString UK_GetQuickLaunchDir() { return Folder(yc::ShellFolder::kRoamingData); }
CString UK_GetProgramFilesDir() { return Folder(yc::ShellFolder::kProgramFiles); }
CString UK_GetFontsDir() { return Folder(yc::ShellFolder::kFonts); }
CString UK_GetCommonStartMenuDir() { return Folder(yc::ShellFolder::kStartMenu); }
CString UK_GetTempDir() { return Folder(yc::ShellFolder::kTemp); }
CString UK_GetApplicationDir() { return CString::FromUtf8(yc::ApplicationDir()); }

// With no separator, -1 + 1 is 0, so the whole path is the name and the folder is empty.
CString UK_GetFileName(CString path) { return path.Mid(LastSeparator(path) + 1); }

CString UK_GetFileDir(CString path) { return path.Left(LastSeparator(path) + 1); }

CString UK_GetLastDir(CString path) {
  const int last = LastSeparator(path);
  if (last < 0) return CString();
  // "a/b/c.txt" has last=3 and Left(3)="a/b", so previous=1 and the result is "a/".
  const int previous = LastSeparator(path.Left(last));
  return previous < 0 ? CString() : path.Left(previous + 1);
}

CString UK_GetFileExtensions(CString path) {
  const int dot = path.ReverseFind(u'.');
  // The dot must lie past the last separator: "dir.v2/file" gives nothing, and "x/a.tar.gz" gives
  // ".gz".
  return dot > LastSeparator(path) ? path.Mid(dot) : CString();
}
