#include "client_folder.h"

#include <mutex>

#include "base/client_folders.h"

namespace {

std::mutex& FolderLock() {
  static auto* lock = new std::mutex;  // never destroyed: workers may read at exit
  return *lock;
}

CString& ChosenFolder() {
  static auto* folder = new CString;
  return *folder;
}

}  // namespace

CString ClientFolder() {
  std::lock_guard<std::mutex> hold(FolderLock());
  if (ChosenFolder().IsEmpty()) return CString::FromUtf8(yc::ThisClientFolders().config);
  return ChosenFolder();
}

void SetClientFolder(const CString& folder) {
  std::lock_guard<std::mutex> hold(FolderLock());
  ChosenFolder() = folder;
  if (!folder.IsEmpty() && !folder.str().ends_with(u'/') && !folder.str().ends_with(u'\\')) ChosenFolder() += u'/';
}

CString ConfigIniPath() { return ClientFolder() + u"Config.ini"; }

CString CacheFolder() {
  {
    std::lock_guard<std::mutex> hold(FolderLock());
    if (ChosenFolder().IsEmpty()) return CString::FromUtf8(yc::ThisClientFolders().cache);
  }
  return ClientFolder() + u"cache/";
}
