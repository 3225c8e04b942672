/*
 * Builds desktop entries for programs in the install folder and writes them through a writable
 * folder handle. A launcher is removed only after it is read and found to have an Exec line that
 * starts the given program, so a file another install left under the same name stays.
 */
#include "launchers.h"

#include <unistd.h>

#include "base/folder_handle.h"
#include "base/paths.h"
#include "base/textconv.h"
#include "install_layout.h"

namespace ycsetup {
namespace {

std::string Utf8(const std::u16string& text) {
  std::string out;
  yc::Utf16ToUtf8(text, out);
  return out;
}

}  // namespace

yc::DesktopEntry LauncherFor(const std::string& dir, const char* program, const std::u16string& name) {
  yc::DesktopEntry entry;
  entry.name = Utf8(name);
  entry.exec = {dir + program};
  // `dir` must end with "/": for "/opt/yaochuan/" the working folder is "/opt/yaochuan".
  entry.workDir = dir.substr(0, dir.size() - 1);
  entry.icon = dir + kClientIcon;
  entry.startupWmClass = program;
  return entry;
}

std::optional<std::string> WriteLauncher(const std::string& folder, const std::u16string& name,
                                         const yc::DesktopEntry& entry) {
  const yc::OpenedFolder opened = yc::OpenWritableFolder(folder, true, 0755);
  const std::string file = Utf8(name) + ".desktop";
  // A folder that cannot be opened or made, or a failed write, gives nothing; a written file
  // replaces any old one.
  if (!opened.ok() || !yc::ReplaceFileAt(opened.fd.get(), file, yc::DesktopEntryText(entry), 0755)) return std::nullopt;
  return folder + file;
}

bool RemoveLauncherOf(const std::string& file, const std::string& program) {
  const std::string folder(yc::DirOf(file));
  const yc::OpenedFolder opened = yc::OpenWritableFolder(folder, false, 0);
  // No folder means no launcher is left, which counts as success.
  if (!opened.ok()) return opened.fault == yc::FolderFault::kMissing;
  const std::string name = file.substr(folder.size());
  std::string text;
  const yc::ReadResult read = yc::ReadFileAt(opened.fd.get(), name, text);
  if (read == yc::ReadResult::kMissing) return true;
  if (read != yc::ReadResult::kOk) return false;
  // Another install's launcher is not ours to remove.
  if (text.find("\nExec=" + yc::DesktopExecValue({program}) + "\n") == std::string::npos) return true;
  return unlinkat(opened.fd.get(), name.c_str(), 0) == 0;
}

}  // namespace ycsetup
