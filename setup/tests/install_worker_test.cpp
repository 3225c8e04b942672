// The install worker run on a small payload in a private system root: what
// it leaves behind when it succeeds and that a failed uninstall-entry write
// is a failed install.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <minizip/zip.h>

#include "base/registry_store.h"
#include "base/shell_folders.h"
#include "install_worker.h"
#include "temp_dir.h"
#include "utilkit.h"

namespace {

namespace fs = std::filesystem;

std::string TinyPayload() {
  yctest::TempDir dir;
  const std::string path = dir.file("p.zip");
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  for (const char* name : {"Nimbrel", "Service.ini", "Uninstall"}) {
    zip_fileinfo info{};
    info.external_fa = static_cast<uLong>(S_IFREG | (name[0] == 'S' ? 0644 : 0755)) << 16;
    zipOpenNewFileInZip4_64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0, -MAX_WBITS,
                            DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, (3 << 8) | 20, 0, 0);
    zipWriteInFileInZip(zip, name, static_cast<unsigned>(strlen(name)));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  return yctest::ReadFile(path);
}

class InstallWorker : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = getenv("YC_SYSROOT") ? getenv("YC_SYSROOT") : "";
    setenv("YC_SYSROOT", root_.path().c_str(), 1);
    payload_ = TinyPayload();
    g_payload = {reinterpret_cast<const unsigned char*>(payload_.data()), payload_.size()};
    g_strInstallDir = CString::FromUtf8(root_.dir() + "apps/yaochuan/");
    g_bCreateDesktopLnk = 1;
    g_bCreateStartMenuLnk = 1;
  }
  void TearDown() override { setenv("YC_SYSROOT", saved_.c_str(), 1); }

  bool Run() {
    percents_.clear();
    return RunInstall([this](int p) { percents_.push_back(p); });
  }

  yctest::TempDir root_;
  std::string saved_, payload_;
  std::vector<int> percents_;
};

TEST_F(InstallWorker, LeavesTheProgramsShortcutsAndTheSixEntryValues) {
  ASSERT_TRUE(Run());
  ASSERT_FALSE(percents_.empty());
  EXPECT_EQ(percents_.back(), 100);
  const std::string dir = root_.dir() + "apps/yaochuan/";
  EXPECT_EQ(yctest::ReadFile(dir + "Nimbrel"), "Nimbrel");
  const CString key(u"yaochuan");
  EXPECT_EQ(UK_GetUninstallInstallLocation(key), CString::FromUtf8(dir));
  EXPECT_EQ(UK_GetUninstallString(key), CString::FromUtf8("\"" + dir + "Uninstall\""));
  EXPECT_EQ(UK_GetUninstallDisplayIcon(key), CString::FromUtf8(dir + "Nimbrel"));
  EXPECT_EQ(UK_GetUninstallDisplayName(key), CString(u"曜川云手机"));
  EXPECT_EQ(UK_GetUninstallDisplayVersion(key), GetFileVersionText());
  EXPECT_FALSE(UK_GetUninstallPublisher(key).IsEmpty());
  EXPECT_FALSE(fs::exists(dir + "Config.ini")) << "no partner folder, no partner id";

  const std::string desktop = yc::ShellFolderPath(yc::ShellFolder::kDesktop) + "曜川云手机.desktop";
  const std::string menu = yc::ShellFolderPath(yc::ShellFolder::kStartMenu) + "曜川云手机/";
  EXPECT_NE(yctest::ReadFile(desktop).find("Exec=" + dir + "Nimbrel\n"), std::string::npos) << yctest::ReadFile(desktop);
  EXPECT_NE(yctest::ReadFile(menu + "卸载曜川云手机.desktop").find("Exec=" + dir + "Uninstall\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(menu + "曜川云手机.desktop"));
}

TEST_F(InstallWorker, MakesOnlyTheShortcutsAskedFor) {
  g_bCreateDesktopLnk = 0;
  ASSERT_TRUE(Run());
  EXPECT_FALSE(fs::exists(yc::ShellFolderPath(yc::ShellFolder::kDesktop) + "曜川云手机.desktop"));
  EXPECT_TRUE(fs::exists(yc::ShellFolderPath(yc::ShellFolder::kStartMenu) + "曜川云手机/曜川云手机.desktop"));
}

TEST_F(InstallWorker, AnEntryThatCannotBeWrittenFailsTheInstall) {
  std::string registry = yc::RegistryFolder();
  registry.pop_back();
  fs::create_directories(fs::path(registry).parent_path());
  yctest::WriteFile(registry, "a file where the store's folder belongs");
  EXPECT_FALSE(Run());
}

TEST_F(InstallWorker, ABrokenPayloadFailsTheInstallAndWritesNoEntry) {
  payload_ = "not a zip";
  g_payload = {reinterpret_cast<const unsigned char*>(payload_.data()), payload_.size()};
  EXPECT_FALSE(Run());
  EXPECT_TRUE(UK_GetUninstallInstallLocation(u"yaochuan").IsEmpty());
}

unsigned ModeOf(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

gid_t GroupOf(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? st.st_gid : static_cast<gid_t>(-1);
}

uid_t OwnerOf(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

// A machine install, by root under a strict umask for a user who ran sudo:
// everyone may run it, the client group reads Service.ini, the launcher is
// on that user's desktop and theirs.
TEST_F(InstallWorker, AMachineInstallServesEveryUserWhateverTheUmask) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a machine install";
  const uid_t nobody = 65534;
  fs::permissions(root_.path(), fs::perms(0755));
  fs::create_directories(root_.dir() + "home");
  ASSERT_EQ(chown((root_.dir() + "home").c_str(), nobody, nobody), 0);
  setenv("SUDO_UID", std::to_string(nobody).c_str(), 1);
  const mode_t saved = umask(077);
  const bool ok = Run();
  umask(saved);
  unsetenv("SUDO_UID");
  ASSERT_TRUE(ok);
  const std::string dir = root_.dir() + "apps/yaochuan/";
  EXPECT_EQ(ModeOf(root_.dir() + "apps"), 0755u);
  EXPECT_EQ(ModeOf(dir), 0755u);
  EXPECT_EQ(ModeOf(dir + "Nimbrel"), 0755u);
  EXPECT_EQ(ModeOf(dir + "Service.ini"), 0640u);
  const std::string group = yctest::ReadFile(root_.dir() + "etc/group");
  ASSERT_EQ(group.rfind("yaochuan:", 0), 0u) << group;
  EXPECT_EQ(GroupOf(dir + "Service.ini"), static_cast<gid_t>(std::stoul(group.substr(group.find(':', 9) + 1))));

  const std::string menu = yc::ShellFolderPath(yc::ShellFolder::kStartMenu) + "曜川云手机/";
  EXPECT_EQ(ModeOf(menu), 0755u);
  EXPECT_EQ(ModeOf(menu + "曜川云手机.desktop"), 0755u);
  EXPECT_NE(yctest::ReadFile(menu + "曜川云手机.desktop").find("\nIcon=" + dir + "yaochuan.png\n"), std::string::npos);
  const std::string store = yc::MachineRegistryFile(yc::RegistryHive::kLocalMachine);
  EXPECT_EQ(ModeOf(store), 0644u);
  EXPECT_EQ(ModeOf(root_.dir() + "var/lib/yaochuan/registry"), 0755u);
  EXPECT_EQ(ModeOf(root_.dir() + "var/lib/yaochuan"), 0755u);

  const std::string desktop = yc::ShellFolderPath(yc::ShellFolder::kDesktop) + "曜川云手机.desktop";
  EXPECT_EQ(OwnerOf(desktop), nobody);
  EXPECT_EQ(OwnerOf(yc::ShellFolderPath(yc::ShellFolder::kDesktop)), nobody);
}

TEST_F(InstallWorker, RootInstallsNothingIntoAFolderAnotherUserPlanted) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  const std::string theirs = root_.dir() + "theirs";
  fs::create_directories(theirs);
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  fs::create_directories(root_.dir() + "apps");
  fs::create_directory_symlink(theirs, root_.dir() + "apps/yaochuan");
  EXPECT_FALSE(Run());
  EXPECT_TRUE(fs::is_empty(theirs));
  EXPECT_TRUE(UK_GetUninstallInstallLocation(u"yaochuan").IsEmpty());
}

// A user's install goes to the user's own folders and is that user's alone.
TEST_F(InstallWorker, AUserInstallIsThatUsersAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const uid_t nobody = 65534;
  fs::permissions(root_.path(), fs::perms(0755));
  fs::create_directories(root_.dir() + "home");
  ASSERT_EQ(chown((root_.dir() + "home").c_str(), nobody, nobody), 0);
  const std::string expected = root_.dir() + "home/.local/opt/yaochuan/";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(10);
    if (UK_GetProgramFilesDir() + u"yaochuan/" != CString::FromUtf8(expected)) _exit(11);
    g_strInstallDir = CString::FromUtf8(expected);
    if (!RunInstall([](int) {})) _exit(12);
    if (ModeOf(expected) != 0700 || ModeOf(expected + "Service.ini") != 0600 || ModeOf(expected + "Nimbrel") != 0700)
      _exit(13);
    if (!fs::exists(yc::ShellFolderPath(yc::ShellFolder::kStartMenu) + "曜川云手机/卸载曜川云手机.desktop")) _exit(14);
    if (UK_GetUninstallInstallLocation(u"yaochuan") != CString::FromUtf8(expected)) _exit(15);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(yc::ShellFolderPath(yc::ShellFolder::kStartMenu).rfind(root_.dir() + "usr/local/share/applications/", 0), 0u);
  // The machine's store knows nothing of it.
  EXPECT_TRUE(UK_GetUninstallInstallLocation(u"yaochuan").IsEmpty());
}

}  // namespace
