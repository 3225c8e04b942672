#include "install_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "base/paths.h"
#include "base/shell_folders.h"
#include "base/textconv.h"
#include "install_layout.h"

namespace ycsetup {
namespace {

bool HasControlCharacter(std::u16string_view text) {
  for (char16_t c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

std::u16string Utf16(const std::string& text) {
  std::u16string out;
  yc::Utf8ToUtf16(text, out);
  return out;
}

}  // namespace

EntryTexts EntryTextsFor(std::u16string_view folder) {
  const std::u16string dir(folder);
  return {dir + Utf16(kClientProgram), u"\"" + dir + Utf16(kUninstallProgram) + u"\"", dir};
}

std::optional<std::string> InstallFolderFor(std::u16string_view chosen) {
  std::string native;
  if (!yc::ToNativePath(chosen, native) || native.empty() || native.front() != '/') return std::nullopt;
  std::string folder = std::filesystem::path(native).lexically_normal().string();
  if (folder.back() != '/') folder += '/';
  return folder + "yaochuan/";
}

ChosenFolder ChooseInstallFolder(std::u16string_view typed) {
  // A typed "\" would silently become a separator, and control characters
  // break launchers and messages: both are refused as typed.
  if (typed.find(u'\\') != std::u16string_view::npos)
    return {{}, u"安装目录中不能含有反斜杠“\\”，请用“/”分隔各级目录。"};
  if (HasControlCharacter(typed)) return {{}, u"安装目录中不能含有换行符等控制字符。"};
  const auto chosen = InstallFolderFor(typed);
  if (!chosen) {
    // The example on a line of its own, so the box never breaks inside it.
    std::u16string example;
    yc::Utf8ToUtf16(yc::ShellFolderPath(yc::ShellFolder::kProgramFiles), example);
    return {{}, u"请选择一个完整的安装目录，例如：\n" + example};
  }
  // Root keeps the folder as typed, which it then judges; a user's is
  // stored as the file system names it, so the uninstaller finds it as itself.
  const std::string folder = yc::IsSuperUser() ? *chosen : yc::RealFolderPath(*chosen);
  std::u16string why = WhyNotInstallable(folder);
  if (!why.empty()) return {{}, std::move(why)};
  return {folder, {}};
}

std::u16string WhyNotInstallable(const std::string& folder) {
  // The entry must read back whole, or the next installer and the
  // uninstaller would not find this install.
  const EntryTexts texts = EntryTextsFor(Utf16(folder));
  for (const std::u16string* text : {&texts.displayIcon, &texts.uninstallString, &texts.installLocation})
    if (text->size() > kEntryTextUnits) return u"安装目录的路径太长，安装记录无法完整保存，请选择路径较短的目录。";
  if (yc::IsSuperUser()) {
    if (std::u16string why = FolderFaultText(yc::JudgeFolderForRoot(folder)); !why.empty())
      return u"以管理员身份安装时，安装目录的每一级都必须属于 root、其他用户不能修改且不是链接。" + why +
             u"，请选择其他目录。";
  }
  return {};
}

std::u16string FolderFaultText(const yc::OpenedFolder& judged) {
  std::u16string reason;
  switch (judged.fault) {
    case yc::FolderFault::kNone: return {};
    case yc::FolderFault::kMissing: reason = u"不存在"; break;
    case yc::FolderFault::kLink: reason = u"是链接"; break;
    case yc::FolderFault::kNotFolder: reason = u"不是目录"; break;
    case yc::FolderFault::kNotRoots: reason = u"不属于 root"; break;
    case yc::FolderFault::kWritableByOthers: reason = u"可被其他用户修改"; break;
    case yc::FolderFault::kSystem: reason = u"无法打开（错误 " + Utf16(std::to_string(judged.error)) + u"）"; break;
  }
  return u"“" + Utf16(judged.at) + u"”" + reason;
}

yc::OpenedFolder OpenInstallFolder(const std::string& folder, bool create) {
  if (yc::IsSuperUser()) return yc::OpenFolderNoLinks("/", folder, {create, 0755, true});
  // One user's install is that user's alone: Service.ini holds the storage keys.
  return yc::OpenWritableFolder(folder, create, 0700);
}

bool RemoveEmptyFolders(const std::string& folder, int count) {
  std::string path = folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
  for (int i = 0; i < count; ++i) {
    const std::string parent(yc::DirOf(path));
    const yc::OpenedFolder above = OpenInstallFolder(parent, false);
    if (!above.ok() || unlinkat(above.fd.get(), path.c_str() + parent.size(), AT_REMOVEDIR) != 0) return false;
    path = parent.substr(0, parent.size() - 1);
  }
  return true;
}

}  // namespace ycsetup
