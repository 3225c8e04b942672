// The installer's and uninstaller's rules as tables: message lines and box
// heights, install folders, partner ids, version texts, and which entries an
// uninstall removes and from which folders at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/cstring.h"
#include "base/folder_handle.h"
#include "base/shell_folders.h"
#include "install_folder.h"
#include "install_layout.h"
#include "message_text.h"
#include "private_root.h"
#include "temp_dir.h"
#include "uninstall_plan.h"

namespace {

namespace fs = std::filesystem;
using namespace ycsetup;

TEST(MessageText, SplitsAtLineFeedsAndAtTheWidthLimit) {
  const std::u16string narrow32(32, u'a');
  struct Case {
    std::u16string text;
    int maxWidth;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"您的电脑已安装曜川，需卸载之后才能再次安装", 32, {u"您的电脑已安装曜川，需卸载之后才", u"能再次安装"}},
      {u"安装失败", 32, {u"安装失败"}},
      {u"ab\ncd", 32, {u"ab", u"cd"}},
      {u"a\n\nb", 32, {u"a", u"", u"b"}},
      {narrow32 + u"b", 32, {narrow32, u"b"}},
      // A wide character after 31 narrow ones would pass 32 units.
      {std::u16string(31, u'a') + u"安", 32, {std::u16string(31, u'a'), u"安"}},
      {std::u16string(30, u'a') + u"安", 32, {std::u16string(30, u'a') + u"安"}},
      // No limit: only line feeds split.
      {std::u16string(100, u'a') + u"\nb", 0, {std::u16string(100, u'a'), u"b"}},
      {u"安安安", -5, {u"安安安"}},
      // A limit below one wide character never yields empty lines.
      {u"安安", 1, {u"安", u"安"}},
      {u"", 32, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitMessageLines(c.text, c.maxWidth), c.lines) << c.maxWidth;
}

TEST(MessageText, BoxGrowsTwentyTwoPixelsALine) {
  EXPECT_EQ(MessageBoxHeight(static_cast<int>(SplitMessageLines(u"您的电脑已安装曜川，需卸载之后才能再次安装", 32).size())), 144);
  EXPECT_EQ(MessageBoxHeight(static_cast<int>(SplitMessageLines(u"安装失败", 32).size())), 122);
}

TEST(InstallFolder, IsTheChosenFolderMadeNormalWithYaochuanAppended) {
  struct Case {
    std::u16string chosen;
    std::optional<std::string> folder;
  } cases[] = {
      {u"/opt", "/opt/yaochuan/"},
      {u"/opt/", "/opt/yaochuan/"},
      {u"\\opt\\apps\\", "/opt/apps/yaochuan/"},
      {u"/opt//apps/./x/../", "/opt/apps/yaochuan/"},
      {u"/opt/yaochuan/", "/opt/yaochuan/yaochuan/"},
      {u"/", "/yaochuan/"},
      {u"/../..", "/yaochuan/"},
      {u"", std::nullopt},
      {u"opt/apps", std::nullopt},
      {u"./apps", std::nullopt},
      {u"~/apps", std::nullopt},
      {std::u16string(1, char16_t(0xD800)) + u"/x", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(InstallFolderFor(c.chosen), c.folder) << CString(c.chosen);
}

// What a user may type: a "\" or a control character is refused as typed
// (it would become a separator or break the launchers), and so is a folder
// whose uninstall entry could not be read back whole.
TEST(InstallFolder, TypedTextIsRefusedWithAReasonBeforeAnythingIsWritten) {
  // Root installs only below folders nobody else may change.
  yctest::TempDir temp;
  yctest::PrivateRootFolder machine;
  if (yc::IsSuperUser() && machine.dir().empty()) GTEST_SKIP() << machine.why();
  const std::string dir = yc::IsSuperUser() ? machine.dir() : temp.dir();
  const std::u16string base = CString::FromUtf8(dir).str();
  // The longest entry text is the quoted uninstaller: the install folder
  // (the typed one and "/yaochuan/") plus 11 units.
  // In components a file system takes.
  std::u16string fits = base;
  for (size_t i = 0, n = 512 - 11 - 10 - base.size(); i < n; ++i) fits += i % 100 == 50 && i + 1 < n ? u'/' : u'a';
  struct Case {
    std::u16string typed;
    const char16_t* refusalStart;  // nullptr: accepted
  } cases[] = {
      {base + u"apps", nullptr},
      {base + u"a%b c\\d", u"安装目录中不能含有反斜杠"},
      {base + u"a\nb", u"安装目录中不能含有换行符"},
      {base + u"a\tb", u"安装目录中不能含有换行符"},
      {u"apps", u"请选择一个完整的安装目录"},
      {fits, nullptr},
      {fits + u"a", u"安装目录的路径太长"},
      {fits + u"/" + fits, u"安装目录的路径太长"},
  };
  for (const Case& c : cases) {
    const ChosenFolder chosen = ChooseInstallFolder(c.typed);
    if (!c.refusalStart) {
      EXPECT_TRUE(chosen.refusal.empty()) << CString(chosen.refusal).ToUtf8();
      EXPECT_EQ(chosen.folder, yc::RealFolderPath(*InstallFolderFor(c.typed)));
    } else {
      EXPECT_EQ(chosen.refusal.rfind(c.refusalStart, 0), 0u) << CString(chosen.refusal).ToUtf8();
      EXPECT_TRUE(chosen.folder.empty());
    }
  }
  EXPECT_TRUE(fs::is_empty(dir)) << "judging writes nothing";
  EXPECT_EQ(EntryTextsFor(u"/opt/yaochuan/").uninstallString, u"\"/opt/yaochuan/Uninstall\"");
}

TEST(PartnerId, FirstFolderTextOfTheTableWins) {
  struct Case {
    const char* folder;
    int id;
  } cases[] = {
      {"/mnt/d/360Downloads/Software/", 10122}, {"/home/u/QMDownload/2345/", 10123},
      {"/x/KDubaSoftDownloads/", 10129},        {"/home/u/12345/", 10125},
      {"/home/u/Downloads/", 0},                {"/home/u/360downloads/", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PartnerIdFor(c.folder), c.id) << c.folder;
}

TEST(Version, KeepsEachPartAsA16BitNumber) {
  EXPECT_EQ(VersionText(1, 0, 0, 1), "1.0.0.1");
  EXPECT_EQ(VersionText(2, 1, 0, 300), "2.1.0.300");
  EXPECT_EQ(VersionText(65535, 0, 256, 0), "65535.0.256.0");
}

// A folder reached through a link is stored as the file system names it.
TEST(InstallFolder, RealPathResolvesTheExistingPartAndKeepsTheRest) {
  yctest::TempDir root;
  char* real = realpath(root.path().c_str(), nullptr);
  const std::string base = std::string(real) + "/";
  free(real);
  fs::create_directories(base + "data/home/u");
  fs::create_directory_symlink(base + "data/home", base + "home");
  EXPECT_EQ(yc::RealFolderPath(base + "home/u/apps/yaochuan/"), base + "data/home/u/apps/yaochuan/");
  EXPECT_EQ(yc::RealFolderPath(base + "home/u/"), base + "data/home/u/");
  EXPECT_EQ(yc::RealFolderPath(base + "data/"), base + "data/");
  EXPECT_EQ(yc::RealFolderPath("/yaochuan-not-there/yaochuan/"), "/yaochuan-not-there/yaochuan/");
}

TEST(UninstallPlan, KeepsTheLessonAndCacheFoldersAndTheUninstallerItself) {
  const std::vector<TopLevelEntry> entries = {
      {"Nimbrel", false}, {"Uninstall", false}, {"Skylet", true}, {"Lesson", true},
      {"data", true},     {"cache", true},      {"lessons2", true}, {"notes.txt", false}};
  struct Case {
    std::string lesson, cache;
    std::vector<std::string> removed;
  } cases[] = {
      {"", "", {"Nimbrel", "Skylet", "Lesson", "data", "cache", "lessons2", "notes.txt"}},
      // Compared without case, deleted by the real name; "\" reads as "/".
      {"/OPT/yaochuan/lesson", "\\opt\\yaochuan\\cache\\", {"Nimbrel", "Skylet", "data", "lessons2", "notes.txt"}},
      // Only top-level entries are tested: a lesson folder two levels down
      // goes with its top folder.
      {"/opt/yaochuan/data/lesson/", "", {"Nimbrel", "Skylet", "Lesson", "data", "cache", "lessons2", "notes.txt"}},
      // Outside the install folder: nothing is kept for it, not even a
      // folder that holds the whole install.
      {"/home/u/lesson/", "", {"Nimbrel", "Skylet", "Lesson", "data", "cache", "lessons2", "notes.txt"}},
      {"/", "/opt/", {"Nimbrel", "Skylet", "Lesson", "data", "cache", "lessons2", "notes.txt"}},
      {"/opt/yaochuan/", "", {"Nimbrel", "Skylet", "Lesson", "data", "cache", "lessons2", "notes.txt"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> removed;
    for (const TopLevelEntry& e : EntriesToRemove(entries, "/opt/yaochuan/", c.lesson, c.cache, "Uninstall"))
      removed.push_back(e.name);
    EXPECT_EQ(removed, c.removed) << c.lesson << " | " << c.cache;
  }
  EXPECT_TRUE(IsInsideInstallFolder("/OPT/yaochuan/lesson", "/opt/yaochuan/"));
  EXPECT_FALSE(IsInsideInstallFolder("/opt/yaochuan", "/opt/yaochuan/"));
  EXPECT_FALSE(IsInsideInstallFolder("/", "/opt/yaochuan/"));
  EXPECT_FALSE(IsInsideInstallFolder("", "/opt/yaochuan/"));
}

TEST(UninstallPlan, WalksOnlyARealFolderThatHoldsThisVeryUninstaller) {
  yctest::TempDir root;
  const std::string install = root.dir() + "yaochuan/";
  fs::create_directories(install);
  yctest::WriteFile(install + "Uninstall", "program");
  yctest::WriteFile(root.file("Uninstall"), "another program");
  fs::create_directory_symlink(install, root.file("link"));
  const std::string self = install + "Uninstall";

  EXPECT_TRUE(IsRemovableInstallFolder(install, self));
  struct Case {
    std::string folder, uninstaller;
  } refused[] = {
      {"", self},
      {"yaochuan/", self},
      {"/", "/Uninstall"},
      {install.substr(0, install.size() - 1), self},       // not a folder text
      {root.dir() + "x/../yaochuan/", self},                // not normal
      {root.file("link") + "/", self},                      // a link in the path
      {root.dir(), self},                                   // does not hold this program
      {install, root.file("Uninstall")},                    // another uninstaller
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(IsRemovableInstallFolder(c.folder, c.uninstaller)) << c.folder;
    EXPECT_FALSE(WhyNotRemovable(c.folder, c.uninstaller).empty()) << c.folder;
  }

  // A home folder never, even when it holds the uninstaller.
  const std::string home = root.dir() + "home/";
  fs::create_directories(home);
  yctest::WriteFile(home + "Uninstall", "program");
  const std::string saved = getenv("YC_SYSROOT") ? getenv("YC_SYSROOT") : "";
  setenv("YC_SYSROOT", root.path().c_str(), 1);
  EXPECT_FALSE(IsRemovableInstallFolder(home, home + "Uninstall"));
  setenv("YC_SYSROOT", saved.c_str(), 1);
}

}  // namespace
