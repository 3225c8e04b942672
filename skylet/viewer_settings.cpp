/*
 * Chooses the settings files: the shipped one both ways beside the program; with no config folder,
 * read shipped and write nowhere; else write the user's file, read once it exists.
 */
#include "viewer_settings.h"

#include <unistd.h>

#include "base/paths.h"

namespace skylet {
namespace {

constexpr char kSettingsFileName[] = "config.ini";

}  // namespace

SettingsFiles SettingsFilesFor(const yc::ClientFolders& folders, const std::string& programFolder) {
  const std::string shipped = programFolder + kSettingsFileName;
  if (folders.besideProgram) return {shipped, shipped};
  if (folders.config.empty()) return {shipped, {}};
  const std::string own = folders.config + kSettingsFileName;
  return {access(own.c_str(), F_OK) == 0 ? own : shipped, own};
}

SettingsFiles ThisViewerSettingsFiles() {
  return SettingsFilesFor(yc::ThisClientFolders("Skylet/"), yc::ApplicationDir());
}

}  // namespace skylet
