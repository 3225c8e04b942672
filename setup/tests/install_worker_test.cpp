// The install worker run on small payloads in a private system root: what
// it leaves behind when it succeeds, what a failure says and takes back, and,
// as root in a private mount namespace, that a machine install writes nowhere
// but its folder whatever is swapped into the path meanwhile, never shows the
// storage secret to another user, and lays its folders out for everyone
// whatever the umask. Then the launchers it writes, for folder names of
// every kind, as the desktop reads them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <filesystem>
#include <map>
#include <thread>
#include <tuple>

#include <minizip/zip.h>

#include "base/desktop_entry.h"
#include "base/registry_store.h"
#include "base/shell_folders.h"
#include "install_layout.h"
#include "install_worker.h"
#include "launchers.h"
#include "private_root.h"
#include "launcher_file.h"
#include "temp_dir.h"
#include "utilkit.h"

namespace {

namespace fs = std::filesystem;
using yctest::DesktopValue;

constexpr char kSecret[] = "AccessKeySecret=the-storage-secret\n";

struct PayloadFile {
  std::string name;
  std::string bytes;
};

// A payload as the build packs it: the client, the uninstaller, Service.ini
// and `more`; with `damagedLast`, the last entry's stored CRC is wrong.
std::string Payload(std::vector<PayloadFile> more = {}, bool damagedLast = false) {
  std::vector<PayloadFile> files = {{"Nimbrel", "Nimbrel"}, {"Service.ini", std::string("[Storage]\n") + kSecret},
                                    {"Uninstall", "Uninstall"}};
  files.insert(files.end(), more.begin(), more.end());
  yctest::TempDir dir;
  const std::string path = dir.file("p.zip");
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  for (size_t i = 0; i < files.size(); ++i) {
    const PayloadFile& f = files[i];
    zip_fileinfo info{};
    const bool program = f.name == "Nimbrel" || f.name == "Uninstall";
    info.external_fa = static_cast<uLong>(S_IFREG | (program ? 0755 : 0644)) << 16;
    const bool broken = damagedLast && i + 1 == files.size();
    // A raw entry with a CRC of our own choosing, for the damaged one.
    zipOpenNewFileInZip4_64(zip, f.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, broken ? 0 : Z_DEFLATED,
                            broken ? 0 : 6, broken ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                            0, (3 << 8) | 20, 0, 0);
    zipWriteInFileInZip(zip, f.bytes.data(), static_cast<unsigned>(f.bytes.size()));
    if (broken) zipCloseFileInZipRaw64(zip, f.bytes.size(), 0x12345678);
    else zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  return yctest::ReadFile(path);
}

// Many small files, so an extraction takes a while.
std::vector<PayloadFile> Libraries(int count, size_t size) {
  std::vector<PayloadFile> files;
  for (int i = 0; i < count; ++i) files.push_back({"lib/" + std::to_string(i) + ".so", std::string(size, 'x')});
  return files;
}

gid_t GroupOf(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? st.st_gid : static_cast<gid_t>(-1);
}

uid_t OwnerOf(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

// Every entry of a tree with its mode, owner, group and bytes.
std::map<std::string, std::tuple<unsigned, uid_t, gid_t, std::string>> Snapshot(const std::string& folder) {
  std::map<std::string, std::tuple<unsigned, uid_t, gid_t, std::string>> out;
  struct stat top{};
  lstat(folder.c_str(), &top);
  out[folder] = {top.st_mode, top.st_uid, top.st_gid, {}};
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    struct stat st{};
    lstat(e.path().c_str(), &st);
    out[e.path().string()] = {st.st_mode, st.st_uid, st.st_gid,
                              S_ISREG(st.st_mode) ? yctest::ReadFile(e.path()) : std::string()};
  }
  return out;
}

class InstallWorker : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = getenv("YC_SYSROOT") ? getenv("YC_SYSROOT") : "";
    setenv("YC_SYSROOT", root_.path().c_str(), 1);
    unsetenv("SUDO_UID");
    // Root installs only where no other user can change the path.
    if (geteuid() == 0) {
      if (machineRoot_.dir().empty()) GTEST_SKIP() << machineRoot_.why();
      parent_ = machineRoot_.dir();
    } else {
      parent_ = root_.dir();
    }
    dir_ = parent_ + "apps/yaochuan/";
    UsePayload(Payload());
    g_strInstallDir = CString::FromUtf8(dir_);
    g_bCreateDesktopLnk = 1;
    g_bCreateStartMenuLnk = 1;
  }
  void TearDown() override { setenv("YC_SYSROOT", saved_.c_str(), 1); }

  void UsePayload(std::string bytes) {
    payload_ = std::move(bytes);
    g_payload = {reinterpret_cast<const unsigned char*>(payload_.data()), payload_.size()};
  }
  InstallOutcome Run() {
    percents_.clear();
    return RunInstall([this](int p) { percents_.push_back(p); });
  }
  static bool HasEntry() { return !UK_GetUninstallInstallLocation(u"yaochuan").IsEmpty(); }

  yctest::PrivateRootFolder machineRoot_;
  yctest::TempDir root_;
  std::string saved_, payload_, parent_, dir_;
  std::vector<int> percents_;
};

TEST_F(InstallWorker, LeavesTheProgramsShortcutsAndTheSixEntryValues) {
  const InstallOutcome outcome = Run();
  ASSERT_TRUE(outcome.failure.IsEmpty()) << outcome.failure.ToUtf8();
  ASSERT_FALSE(percents_.empty());
  EXPECT_EQ(percents_.back(), 100);
  EXPECT_EQ(yctest::ReadFile(dir_ + "Nimbrel"), "Nimbrel");
  const CString key(u"yaochuan");
  EXPECT_EQ(UK_GetUninstallInstallLocation(key), CString::FromUtf8(dir_));
  EXPECT_EQ(UK_GetUninstallString(key), CString::FromUtf8("\"" + dir_ + "Uninstall\""));
  EXPECT_EQ(UK_GetUninstallDisplayIcon(key), CString::FromUtf8(dir_ + "Nimbrel"));
  EXPECT_EQ(UK_GetUninstallDisplayName(key), CString(u"曜川云手机"));
  EXPECT_EQ(UK_GetUninstallDisplayVersion(key), GetFileVersionText());
  EXPECT_FALSE(UK_GetUninstallPublisher(key).IsEmpty());
  EXPECT_TRUE(UK_GetRegistryProgram(key, ycsetup::kIncompleteValue).IsEmpty()) << "a finished install is not marked";
  EXPECT_FALSE(fs::exists(dir_ + "Config.ini")) << "no partner folder, no partner id";

  const std::string desktop = yc::ShellFolderPath(yc::ShellFolder::kDesktop) + "曜川云手机.desktop";
  const std::string menu = yc::ShellFolderPath(yc::ShellFolder::kStartMenu) + "曜川云手机/";
  EXPECT_EQ(DesktopValue(desktop, "Exec"), dir_ + "Nimbrel");
  EXPECT_EQ(DesktopValue(desktop, "StartupWMClass"), "Nimbrel");
  EXPECT_EQ(UK_GetRegistryProgram(key, ycsetup::kDesktopLauncherValue), CString::FromUtf8(desktop));
  EXPECT_EQ(DesktopValue(menu + "卸载曜川云手机.desktop", "Exec"), dir_ + "Uninstall");
  EXPECT_EQ(DesktopValue(menu + "卸载曜川云手机.desktop", "StartupWMClass"), "Uninstall");
  EXPECT_EQ(DesktopValue(menu + "曜川云手机.desktop", "StartupWMClass"), "Nimbrel");
}

TEST_F(InstallWorker, MakesOnlyTheShortcutsAskedFor) {
  g_bCreateDesktopLnk = 0;
  ASSERT_TRUE(Run().failure.IsEmpty());
  EXPECT_FALSE(fs::exists(yc::ShellFolderPath(yc::ShellFolder::kDesktop) + "曜川云手机.desktop"));
  EXPECT_TRUE(fs::exists(yc::ShellFolderPath(yc::ShellFolder::kStartMenu) + "曜川云手机/曜川云手机.desktop"));
}

// A failure says what failed and takes back what it wrote: no folder is left
// without an entry, and Service.ini never stays.
TEST_F(InstallWorker, AFailureSaysWhatFailedAndTakesBackWhatItWrote) {
  std::string registry = yc::RegistryFolder();
  registry.pop_back();
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char16_t* said;
  } cases[] = {
      {"an entry that cannot be written",
       [&] {
         fs::create_directories(fs::path(registry).parent_path());
         yctest::WriteFile(registry, "a file where the store's folder belongs");
       },
       u"安装失败：无法写入安装记录"},
      {"a damaged payload", [this] { UsePayload(Payload(Libraries(3, 100), true)); }, u"安装失败：安装包已损坏（lib/2.so）"},
      {"a payload that is no zip", [this] { UsePayload("not a zip"); }, u"安装失败：安装包已损坏"},
  };
  for (const Case& c : cases) {
    c.arrange();
    const InstallOutcome outcome = Run();
    EXPECT_EQ(outcome.failure.str().rfind(c.said, 0), 0u) << c.what << ": " << outcome.failure.ToUtf8();
    EXPECT_FALSE(fs::exists(dir_)) << c.what;
    EXPECT_FALSE(fs::exists(parent_ + "apps")) << c.what << ": the folders it made go too";
    EXPECT_FALSE(HasEntry()) << c.what;
    EXPECT_FALSE(fs::exists(yc::ShellFolderPath(yc::ShellFolder::kStartMenu) + "曜川云手机")) << c.what;
    if (fs::is_regular_file(registry)) fs::remove(registry);
    UsePayload(Payload());
  }
}

// The entry could not be read back whole: the folder is refused before
// anything is written.
TEST_F(InstallWorker, AFolderTooLongForItsEntryIsRefusedBeforeAnythingIsWritten) {
  std::string longFolder = parent_;
  for (int part = 0; part < 6; ++part) longFolder += std::string(100, 'a') + "/";
  g_strInstallDir = CString::FromUtf8(longFolder + "yaochuan/");
  const InstallOutcome outcome = Run();
  EXPECT_EQ(outcome.failure.str().rfind(u"安装目录的路径太长", 0), 0u) << outcome.failure.ToUtf8();
  EXPECT_FALSE(fs::exists(parent_ + std::string(100, 'a')));
  EXPECT_FALSE(HasEntry());
  EXPECT_TRUE(percents_.empty());
}

// A machine install, by root under a strict umask for a user who ran sudo:
// everyone may run it, the client group reads Service.ini, the launcher is
// on that user's desktop and theirs, and the system folders it makes (the
// menu folder among them, missing on a fresh system) are everyone's to read
// while those that exist keep their modes.
TEST_F(InstallWorker, AMachineInstallServesEveryUserWhateverTheUmask) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a machine install";
  fs::permissions(root_.path(), fs::perms(0755));
  fs::create_directories(root_.dir() + "home");
  ASSERT_EQ(chown((root_.dir() + "home").c_str(), yctest::kNobody, yctest::kNobody), 0);
  fs::create_directories(root_.dir() + "usr/local");
  fs::permissions(root_.dir() + "usr/local", fs::perms(0751));
  setenv("SUDO_UID", std::to_string(yctest::kNobody).c_str(), 1);
  const mode_t saved = umask(077);
  const InstallOutcome outcome = Run();
  umask(saved);
  unsetenv("SUDO_UID");
  ASSERT_TRUE(outcome.failure.IsEmpty()) << outcome.failure.ToUtf8();
  EXPECT_NE(outcome.note.str().find(u"sudo usermod -aG yaochuan"), std::u16string::npos) << outcome.note.ToUtf8();
  EXPECT_EQ(yctest::ModeOf(parent_ + "apps"), 0755u);
  EXPECT_EQ(yctest::ModeOf(dir_), 0755u);
  EXPECT_EQ(yctest::ModeOf(dir_ + "Nimbrel"), 0755u);
  EXPECT_EQ(yctest::ModeOf(dir_ + "Service.ini"), 0640u);
  const std::string group = yctest::ReadFile(root_.dir() + "etc/group");
  ASSERT_EQ(group.rfind("yaochuan:", 0), 0u) << group;
  EXPECT_EQ(GroupOf(dir_ + "Service.ini"), static_cast<gid_t>(std::stoul(group.substr(group.find(':', 9) + 1))));

  const std::string menu = yc::ShellFolderPath(yc::ShellFolder::kStartMenu) + "曜川云手机/";
  for (const std::string made : {"usr/local/share", "usr/local/share/applications", "usr/local/share/applications/曜川云手机"})
    EXPECT_EQ(yctest::ModeOf(root_.dir() + made), 0755u) << made;
  EXPECT_EQ(yctest::ModeOf(root_.dir() + "usr/local"), 0751u) << "an existing folder keeps its mode";
  EXPECT_EQ(yctest::ModeOf(menu + "曜川云手机.desktop"), 0755u);
  EXPECT_EQ(DesktopValue(menu + "曜川云手机.desktop", "Icon"), dir_ + "yaochuan.png");
  const std::string store = yc::MachineRegistryFile(yc::RegistryHive::kLocalMachine);
  EXPECT_EQ(yctest::ModeOf(store), 0644u);
  EXPECT_EQ(yctest::ModeOf(root_.dir() + "var/lib/yaochuan/registry"), 0755u);
  EXPECT_EQ(yctest::ModeOf(root_.dir() + "var/lib/yaochuan"), 0755u);

  const std::string desktop = yc::ShellFolderPath(yc::ShellFolder::kDesktop) + "曜川云手机.desktop";
  EXPECT_EQ(OwnerOf(desktop), yctest::kNobody);
  EXPECT_EQ(OwnerOf(yc::ShellFolderPath(yc::ShellFolder::kDesktop)), yctest::kNobody);
}

TEST_F(InstallWorker, RootInstallsNothingIntoAFolderAnotherUserPlanted) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  const std::string theirs = parent_ + "theirs";
  fs::create_directories(theirs);
  ASSERT_EQ(chown(theirs.c_str(), yctest::kNobody, yctest::kNobody), 0);
  fs::create_directories(parent_ + "apps");
  fs::create_directory_symlink(theirs, parent_ + "apps/yaochuan");
  const InstallOutcome outcome = Run();
  EXPECT_NE(outcome.failure.str().find(u"是链接"), std::u16string::npos) << outcome.failure.ToUtf8();
  EXPECT_TRUE(fs::is_empty(theirs));
  EXPECT_FALSE(HasEntry());
}

// Another user swaps a link to a folder of root's into the path, over and
// over, while root installs: whatever the moment, nothing outside the
// install folder is written or changed, and no launcher names that folder.
TEST_F(InstallWorker, LinksSwappedUnderARunningInstallReachNothingOutside) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a machine install";
  const std::string victim = parent_ + "victim";
  fs::create_directories(victim + "/sub");
  yctest::WriteFile(victim + "/secret", "root's alone");
  fs::permissions(victim + "/secret", fs::perms(0600));
  const auto before = Snapshot(victim);
  fs::create_directories(parent_ + "apps");
  const std::string apps = parent_ + "apps", link = parent_ + "apps.link";
  fs::create_directory_symlink(victim, link);
  UsePayload(Payload(Libraries(300, 64)));

  // The link and the real folder trade places, so the path always names one.
  std::atomic<bool> stop{false};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    while (!stop.load()) {
      if (renameat2(AT_FDCWD, apps.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0) {
        usleep(200);
        renameat2(AT_FDCWD, apps.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
        swaps.fetch_add(1);
      }
      usleep(200);
    }
  });
  // A refused install ends at once; installs go on until five got
  // through, each while the swapping went on.
  int installed = 0, refused = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (installed < 5 && std::chrono::steady_clock::now() < deadline) {
    if (Run().failure.IsEmpty()) ++installed;
    else ++refused;
  }
  stop.store(true);
  swapper.join();

  EXPECT_GT(swaps.load(), 100);
  EXPECT_EQ(installed, 5) << "no install got through; refused " << refused;
  EXPECT_EQ(Snapshot(victim), before) << "root wrote or changed something outside the install folder";
  const std::string menu = yc::ShellFolderPath(yc::ShellFolder::kStartMenu) + "曜川云手机/";
  EXPECT_EQ(DesktopValue(menu + "卸载曜川云手机.desktop", "Exec"), dir_ + "Uninstall");
  EXPECT_EQ(yctest::ReadFile(dir_ + "Uninstall"), "Uninstall");
}

// A user outside the client group polls every file of the install folder
// while root installs: Service.ini, under any name, never opens for them.
TEST_F(InstallWorker, TheStorageSecretIsNeverReadableByOthersDuringAnInstall) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a machine install";
  UsePayload(Payload(Libraries(200, 64)));
  fs::create_directories(parent_ + "apps");
  int stopPipe[2];
  ASSERT_EQ(pipe(stopPipe), 0);
  const pid_t poller = fork();
  ASSERT_GE(poller, 0);
  if (poller == 0) {
    close(stopPipe[1]);
    fcntl(stopPipe[0], F_SETFL, O_NONBLOCK);
    if (setgid(yctest::kNobody) != 0 || setuid(yctest::kNobody) != 0) _exit(10);
    int opened = 0;
    char byte;
    while (read(stopPipe[0], &byte, 1) < 0) {
      std::error_code error;
      for (const auto& e : fs::directory_iterator(dir_, error)) {
        if (e.path().filename().string().find("Service.ini") == std::string::npos) continue;
        const int fd = open(e.path().c_str(), O_RDONLY | O_NONBLOCK);
        if (fd >= 0) {
          ++opened;
          close(fd);
        }
      }
    }
    _exit(opened == 0 ? 0 : 1);
  }
  close(stopPipe[0]);
  for (int run = 0; run < 4; ++run) {
    const InstallOutcome outcome = Run();
    EXPECT_TRUE(outcome.failure.IsEmpty()) << outcome.failure.ToUtf8();
    fs::remove_all(dir_);
  }
  // A failed install takes Service.ini back.
  UsePayload(Payload(Libraries(50, 64), true));
  EXPECT_FALSE(Run().failure.IsEmpty());
  EXPECT_FALSE(fs::exists(dir_ + "Service.ini"));
  close(stopPipe[1]);
  int status = 0;
  ASSERT_EQ(waitpid(poller, &status, 0), poller);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another user opened Service.ini";
}

// A full disk, a read-only folder and a group that cannot be made each say
// what failed; none leaves a folder without an entry.
TEST_F(InstallWorker, AMachineInstallSaysWhichResourceFailed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount and to make groups";
  struct Case {
    const char* what;
    size_t size;
    bool readOnly;
    const char16_t* said;
  } cases[] = {
      {"full", 64 * 1024, false, u"安装失败：磁盘空间不足"},
      {"readonly", 64 * 1024, true, u"安装失败：安装目录不可写"},
  };
  UsePayload(Payload({{"big.so", std::string(256 * 1024, 'x')}}));
  for (const Case& c : cases) {
    const std::string mountPoint = parent_ + c.what;
    fs::create_directories(mountPoint);
    ASSERT_TRUE(yctest::MountSmallFileSystem(mountPoint, c.size, c.readOnly)) << c.what;
    dir_ = mountPoint + "/yaochuan/";
    g_strInstallDir = CString::FromUtf8(dir_);
    const InstallOutcome outcome = Run();
    EXPECT_EQ(outcome.failure.str().rfind(c.said, 0), 0u) << c.what << ": " << outcome.failure.ToUtf8();
    EXPECT_FALSE(fs::exists(dir_) && !HasEntry()) << c.what << ": a folder without an entry";
    EXPECT_FALSE(fs::exists(dir_ + "Service.ini")) << c.what;
    umount2(mountPoint.c_str(), MNT_DETACH);
  }
  // The client group cannot be made when the group file is no file.
  fs::remove(root_.dir() + "etc/group");
  fs::create_directories(root_.dir() + "etc/group");
  dir_ = parent_ + "apps/yaochuan/";
  g_strInstallDir = CString::FromUtf8(dir_);
  const InstallOutcome outcome = Run();
  EXPECT_EQ(outcome.failure, CString(u"安装失败：无法创建用户组 yaochuan。"));
  EXPECT_FALSE(fs::exists(dir_));
  EXPECT_FALSE(HasEntry());
}

// A user's install goes to the user's own folders and is that user's alone.
TEST_F(InstallWorker, AUserInstallIsThatUsersAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  fs::permissions(root_.path(), fs::perms(0755));
  fs::create_directories(root_.dir() + "home");
  ASSERT_EQ(chown((root_.dir() + "home").c_str(), yctest::kNobody, yctest::kNobody), 0);
  const std::string expected = root_.dir() + "home/.local/opt/yaochuan/";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(yctest::kNobody) != 0 || setuid(yctest::kNobody) != 0) _exit(10);
    if (UK_GetProgramFilesDir() + u"yaochuan/" != CString::FromUtf8(expected)) _exit(11);
    g_strInstallDir = CString::FromUtf8(expected);
    if (!RunInstall([](int) {}).failure.IsEmpty()) _exit(12);
    if (yctest::ModeOf(expected) != 0700 || yctest::ModeOf(expected + "Service.ini") != 0600 || yctest::ModeOf(expected + "Nimbrel") != 0700)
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
  EXPECT_FALSE(HasEntry());
}

// The launchers of installs in folders named with every kind of character
// pass desktop-file-validate and start the right program in the right
// folder through gio launch.
TEST(Launchers, EveryFolderNameGivesALauncherTheDesktopStarts) {
  if (system("command -v desktop-file-validate >/dev/null && command -v gio >/dev/null") != 0)
    GTEST_SKIP() << "needs desktop-file-validate and gio (desktop-file-utils, libglib2.0-bin)";
  yctest::TempDir dir;
  const char* names[] = {"plain", "with space", "100%", "a%%b", "quote\"d", "it's", "back\\slash", "dollar$HOME",
                         "tick`s",  "semi;colon&amp", "paren(s)", "hash#equals=", "~tilde", "star*?", "中文 目录"};
  for (const char* name : names) {
    const std::string folder = dir.dir() + name + "/yaochuan/";
    fs::create_directories(folder);
    const std::string marker = dir.file("ran");
    fs::remove(marker);
    // Written beside and moved into place, so the marker is whole once it exists.
    yctest::WriteFile(folder + "Nimbrel", "#!/bin/sh\nprintf '%s\\n%s' \"$0\" \"$PWD\" > '" + marker + ".part' && mv '" +
                                              marker + ".part' '" + marker + "'\n");
    fs::permissions(folder + "Nimbrel", fs::perms(0755));
    const std::string launcher = dir.file("launcher.desktop");
    yctest::WriteFile(launcher, yc::DesktopEntryText(ycsetup::LauncherFor(folder, "Nimbrel", u"曜川云手机")));
    EXPECT_EQ(system(("desktop-file-validate '" + launcher + "' > '" + dir.file("said") + "' 2>&1").c_str()), 0)
        << name << ": " << yctest::ReadFile(dir.file("said")) << yctest::ReadFile(launcher);
    EXPECT_EQ(system(("gio launch '" + launcher + "' > '" + dir.file("said") + "' 2>&1").c_str()), 0)
        << name << ": " << yctest::ReadFile(dir.file("said")) << yctest::ReadFile(launcher);
    for (int i = 0; i < 600 && !fs::exists(marker); ++i) usleep(50000);
    EXPECT_EQ(yctest::ReadFile(marker), folder + "Nimbrel\n" + folder.substr(0, folder.size() - 1)) << name;
  }
}

}  // namespace
