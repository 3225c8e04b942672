/*
 * Picks the default screenshot folder: the pictures folder when it exists as a directory,
 * otherwise the home directory.
 */
#include "screenshot_folder.h"

#include <sys/stat.h>

#include "base/shell_folders.h"

namespace skylet {
namespace {

bool IsFolder(const std::string& path) {
  struct stat st{};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string DefaultScreenshotFolder() {
  const std::string pictures = yc::ShellFolderPath(yc::ShellFolder::kPictures);
  return IsFolder(pictures) ? pictures : yc::HomeDir();
}

}  // namespace skylet
