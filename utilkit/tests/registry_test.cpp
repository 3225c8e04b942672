/*
 * Tests the registry-style store against a fresh temporary system root for each case. The fixture
 * points YC_SYSROOT at its own temp directory in SetUp and sets the old value back in TearDown, so
 * the calls in a case see only that case's store. Cases cover uninstall and program key paths in
 * the 32- and 64-bit views, key and value names matched without case, the length cap on stored
 * strings, typed values, refusals, deletion rules, derived system settings, two processes writing
 * at once, and a damaged store file.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/registry_store.h"
#include "temp_dir.h"
#include "utilkit.h"

namespace {

// Root of the uninstall entries in the 64-bit view; UninstallKey appends the entry name straight
// after it, so both constants must end in a separator.
const CString kUninstall64 = u"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const CString kUninstall32 = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Each case gets its own system root, so the store starts empty.
class UtilkitRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    // getenv may return null when the variable is unset, so the previous value is copied into a
    // std::string before setenv replaces it, and an unset variable is saved as empty.
    const char* old = getenv("YC_SYSROOT");
    saved_ = old ? old : "";
    // The overwrite flag 1 replaces any value inherited from the environment, so the store lives
    // inside root_ for this case.
    setenv("YC_SYSROOT", root_.path().c_str(), 1);
  }
  void TearDown() override { setenv("YC_SYSROOT", saved_.c_str(), 1); }
  // Builds the full uninstall key for the current view, e.g. name "x" on a 64-bit system gives the
  // Wow6432Node path ending in "Uninstall\\x".
  CString UninstallKey(const CString& name) const { return (UK_IsSystem64() ? kUninstall64 : kUninstall32) + name; }

  yctest::TempDir root_;
  std::string saved_;
};

// UK_IsSystem64 is expected to follow the build target: 1 on x86-64, 0 everywhere else.
TEST_F(UtilkitRegistry, SystemIs64BitOnX8664) {
#if defined(__x86_64__)
  EXPECT_EQ(UK_IsSystem64(), 1);
#else
  EXPECT_EQ(UK_IsSystem64(), 0);
#endif
}

// Each getter and setter pair must read empty before its first write, read back what it wrote, and
// agree with a raw read of the named value under UninstallKey.
TEST_F(UtilkitRegistry, UninstallEntryValuesLiveUnderTheViewsPath) {
  using Getter = CString (*)(CString);
  using Setter = int (*)(CString, CString);
  struct Case { Getter get; Setter set; const char16_t* valueName; };
  const Case cases[] = {
      {UK_GetUninstallPublisher, UK_SetUninstallPublisher, u"Publisher"},
      {UK_GetUninstallDisplayName, UK_SetUninstallDisplayName, u"DisplayName"},
      {UK_GetUninstallDisplayVersion, UK_SetUninstallDisplayVersion, u"DisplayVersion"},
      {UK_GetUninstallDisplayIcon, UK_SetUninstallDisplayIcon, u"DisplayIcon"},
      {UK_GetUninstallString, UK_SetUninstallString, u"UninstallString"},
      {UK_GetUninstallHelpLink, UK_SetUninstallHelpLink, u"HelpLink"},
      {UK_GetUninstallHelpTelephone, UK_SetUninstallHelpTelephone, u"HelpTelephone"},
      {UK_GetUninstallURLInfoAbout, UK_SetUninstallURLInfoAbout, u"URLInfoAbout"},
      {UK_GetUninstallInstallLocation, UK_SetUninstallInstallLocation, u"InstallLocation"},
  };
  for (const Case& c : cases) {
    // Earlier cases have already written other values under the same entry, so an empty read here
    // also shows that each pair uses its own value name.
    EXPECT_EQ(c.get(u"yaochuan"), u"") << CString(c.valueName);
    // Joining non-ASCII text with the value name gives each case a distinct string to store.
    const CString value = CString(u"曜川 ") + c.valueName;
    ASSERT_EQ(c.set(u"yaochuan", value), 1);
    EXPECT_EQ(c.get(u"yaochuan"), value);
    // Without and with the trailing separator, in another case.
    EXPECT_EQ(UK_GetRegistryStr(HKEY_LOCAL_MACHINE, UninstallKey(u"yaochuan"), c.valueName), value);
    CString upper = UninstallKey(u"YAOCHUAN\\");
    // An upper-cased key with a trailing separator and a lower-cased value name still find the
    // value, so lookups ignore case and a final separator.
    EXPECT_EQ(UK_GetRegistryStr(HKEY_LOCAL_MACHINE, upper.MakeUpper(), CString(c.valueName).MakeLower()), value);
  }
  // An entry that was never written reads as empty.
  EXPECT_EQ(UK_GetUninstallDisplayVersion(u"other"), u"");
  // The same path under HKEY_CURRENT_USER is a separate tree and sees nothing written under
  // HKEY_LOCAL_MACHINE.
  EXPECT_EQ(UK_GetRegistryStr(HKEY_CURRENT_USER, UninstallKey(u"yaochuan"), u"Publisher"), u"");
}

TEST_F(UtilkitRegistry, ProgramKeyHasNoMicrosoftSegmentIn64BitView) {
  ASSERT_EQ(UK_SetRegistryProgram(u"yaochuan", u"LessonDir", u"/data/lessons/"), 1);
  EXPECT_EQ(UK_GetRegistryProgram(u"yaochuan", u"LessonDir"), u"/data/lessons/");
  // In the 64-bit view the program key sits directly under Wow6432Node; in the 32-bit view it sits
  // under the other SOFTWARE path instead.
  const CString key = UK_IsSystem64() ? u"SOFTWARE\\Wow6432Node\\yaochuan" : u"SOFTWARE\\Microsoft\\yaochuan";
  EXPECT_EQ(UK_GetRegistryStr(HKEY_LOCAL_MACHINE, key, u"LessonDir"), u"/data/lessons/");
  // Each delete reports 1 only when something was removed, so repeating it gives 0.
  EXPECT_EQ(UK_DelRegistryProgramValue(u"yaochuan", u"LessonDir"), 1);
  EXPECT_EQ(UK_DelRegistryProgramValue(u"yaochuan", u"LessonDir"), 0);
  EXPECT_EQ(UK_DelRegistryProgram(u"yaochuan"), 1);
  EXPECT_EQ(UK_DelRegistryProgram(u"yaochuan"), 0);
}

TEST_F(UtilkitRegistry, TextsReadByTheirStoredLength) {
  struct Case { int length; bool whole; };
  // Strings of up to 512 units read back whole; from 513 on, the read returns an empty string
  // rather than a shortened one.
  for (const Case& c : {Case{0, true}, Case{511, true}, Case{512, true}, Case{513, false}, Case{600, false}}) {
    const CString text(u'x', c.length);
    ASSERT_EQ(UK_SetRegistryStr(HKEY_CURRENT_USER, u"Software\\Test", u"Text", text), 1);
    EXPECT_EQ(UK_GetRegistryStr(HKEY_CURRENT_USER, u"Software\\Test", u"Text"), c.whole ? text : CString())
        << c.length;
  }
  // A text holding a NUL is stored up to it.
  ASSERT_EQ(UK_SetRegistryStr(HKEY_CURRENT_USER, u"Software\\Test", u"Text", CString(u"ab\0cd", 5)), 1);
  EXPECT_EQ(UK_GetRegistryStr(HKEY_CURRENT_USER, u"Software\\Test", u"Text"), u"ab");
}

// A read succeeds only when the stored value has the requested type.
TEST_F(UtilkitRegistry, ValuesReadOnlyAsTheirOwnType) {
  const CString key = u"Software\\Test\\";
  ASSERT_EQ(UK_SetRegistryStr(HKEY_CURRENT_USER, key, u"Text", u"12"), 1);
  ASSERT_EQ(UK_SetRegistryDw(HKEY_CURRENT_USER, key, u"Number", 0xFFFFFFFFu), 1);
  // out starts at 99 so the test can see that a failed read clears it to 0.
  DWORD out = 99;
  EXPECT_EQ(UK_GetRegistryDw(HKEY_CURRENT_USER, key, u"Text", out), 0);
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(UK_GetRegistryDw(HKEY_CURRENT_USER, key, u"Number", out), 1);
  EXPECT_EQ(out, 0xFFFFFFFFu);
  // A DWORD value reads as empty through the string getter.
  EXPECT_EQ(UK_GetRegistryStr(HKEY_CURRENT_USER, key, u"Number"), u"");
  out = 99;
  // A missing value also clears out to 0, the same as a type mismatch.
  EXPECT_EQ(UK_GetRegistryDw(HKEY_CURRENT_USER, key, u"Missing", out), 0);
  EXPECT_EQ(out, 0u);
  // A value changes type when it is written again.
  ASSERT_EQ(UK_SetRegistryDw(HKEY_CURRENT_USER, key, u"text", 5), 1);
  // The value name is matched without case, so writing "text" replaced "Text" rather than adding a
  // second value.
  EXPECT_EQ(UK_GetRegistryStr(HKEY_CURRENT_USER, key, u"Text"), u"");
  EXPECT_EQ(UK_GetRegistryDw(HKEY_CURRENT_USER, key, u"Text", out), 1);
  EXPECT_EQ(out, 5u);
}

TEST_F(UtilkitRegistry, EmptyKeysAndUnknownRootsAreRefused) {
  DWORD out = 1;
  EXPECT_EQ(UK_SetRegistryStr(HKEY_LOCAL_MACHINE, u"", u"v", u"x"), 0);
  // A key made only of a separator counts as empty.
  EXPECT_EQ(UK_SetRegistryDw(HKEY_LOCAL_MACHINE, u"\\", u"v", 1), 0);
  EXPECT_EQ(UK_GetRegistryStr(HKEY_LOCAL_MACHINE, u"", u"v"), u"");
  EXPECT_EQ(UK_DelRegistryKey(HKEY_LOCAL_MACHINE, u""), 0);
  EXPECT_EQ(UK_DelRegistryValue(HKEY_LOCAL_MACHINE, u"", u"v"), 0);
  EXPECT_EQ(UK_SetUninstallDisplayName(u"", u"x"), 0);  // "...\Uninstall\\" holds an empty name
  EXPECT_EQ(UK_DelUninstall(u""), 0);
  // A root handle outside the ones the store serves is refused for both reads and writes.
  const HKEY classesRoot = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u));
  EXPECT_EQ(UK_SetRegistryStr(classesRoot, u"A", u"v", u"x"), 0);
  EXPECT_EQ(UK_GetRegistryDw(classesRoot, u"A", u"v", out), 0);
}

TEST_F(UtilkitRegistry, DeletingValuesAndEntries) {
  const CString key = u"Software\\Test";
  ASSERT_EQ(UK_SetRegistryStr(HKEY_CURRENT_USER, key, u"v", u"x"), 1);
  // Deleting a missing value gives 0; the name match ignores case, so "V" removes "v".
  EXPECT_EQ(UK_DelRegistryValue(HKEY_CURRENT_USER, key, u"w"), 0);
  EXPECT_EQ(UK_DelRegistryValue(HKEY_CURRENT_USER, key, u"V"), 1);
  EXPECT_EQ(UK_GetRegistryStr(HKEY_CURRENT_USER, key, u"v"), u"");
  EXPECT_EQ(UK_DelRegistryValue(HKEY_CURRENT_USER, key, u"v"), 0);

  ASSERT_EQ(UK_SetUninstallDisplayVersion(u"yaochuan", u"1.0.0.1"), 1);
  ASSERT_EQ(UK_SetRegistryStr(HKEY_LOCAL_MACHINE, UninstallKey(u"yaochuan\\Sub"), u"v", u"x"), 1);
  // An uninstall entry that still has a subkey is not deleted, and its values stay readable.
  EXPECT_EQ(UK_DelUninstall(u"yaochuan"), 0);
  EXPECT_EQ(UK_GetUninstallDisplayVersion(u"yaochuan"), u"1.0.0.1");
  // Removing the subkey first, here given with a trailing separator, lets the entry itself be
  // deleted.
  ASSERT_EQ(UK_DelRegistryKey(HKEY_LOCAL_MACHINE, UninstallKey(u"yaochuan\\Sub\\")), 1);
  EXPECT_EQ(UK_DelUninstall(u"yaochuan"), 1);
  EXPECT_EQ(UK_GetUninstallDisplayVersion(u"yaochuan"), u"");
  EXPECT_EQ(UK_DelUninstall(u"yaochuan"), 0);
}

TEST_F(UtilkitRegistry, SystemSettings) {
  const CString metrics = u"Control Panel\\Desktop\\WindowMetrics";
  // With no stored value the scale defaults to 100.
  EXPECT_EQ(UK_GetDisplayScale(), 100);
  struct Case { DWORD dpi; int scale; };
  // Scale is the stored DPI as a percentage of 96: 120 gives 120*100/96 = 125 and 192 gives 200; 0
  // falls back to 100 and the largest DWORD is capped at the int maximum.
  for (const Case& c : {Case{96, 100}, Case{120, 125}, Case{144, 150}, Case{192, 200}, Case{0, 100},
                        Case{0xFFFFFFFFu, 2147483647}}) {
    ASSERT_EQ(UK_SetRegistryDw(HKEY_CURRENT_USER, metrics, u"AppliedDPI", c.dpi), 1);
    EXPECT_EQ(UK_GetDisplayScale(), c.scale) << c.dpi;
  }
  // A string AppliedDPI is ignored because only a DWORD is read, leaving the default 100.
  ASSERT_EQ(UK_SetRegistryStr(HKEY_CURRENT_USER, metrics, u"AppliedDPI", u"120"), 1);
  EXPECT_EQ(UK_GetDisplayScale(), 100);

  // The UAC and offline flags both read 0 until set and then follow each set.
  EXPECT_EQ(UK_IsUACEnabled(), 0);
  UK_SetUACEnabled(1);
  EXPECT_EQ(UK_IsUACEnabled(), 1);
  UK_SetUACEnabled(0);
  EXPECT_EQ(UK_IsUACEnabled(), 0);

  EXPECT_EQ(UK_IsIEOffline(), 0);
  UK_SetIEOffline(1);
  EXPECT_EQ(UK_IsIEOffline(), 1);
  UK_SetIEOffline(0);
  EXPECT_EQ(UK_IsIEOffline(), 0);

  const CString exe = u"C:\\Program Files\\曜川\\Nimbrel.exe";
  // UK_SetPCA stores a DWORD 1 under the Persisted key, with the full executable path as the value
  // name.
  ASSERT_EQ(UK_SetPCA(exe), 1);
  DWORD mark = 0;
  EXPECT_EQ(UK_GetRegistryDw(HKEY_CURRENT_USER,
                             u"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\"
                             u"Compatibility Assistant\\Persisted",
                             exe, mark),
            1);
  EXPECT_EQ(mark, 1u);
}

// Both processes write kWrites values at the same time, each under its own key, into the one
// store; every value from both must be present afterwards, so neither writer lost the other's
// changes.
TEST_F(UtilkitRegistry, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kWrites = 40;
  // fork runs the rest of the body in both processes; child is 0 only in the child.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  const CString who = child == 0 ? u"child" : u"parent";
  int failures = 0;
  for (int i = 0; i < kWrites; ++i)
    failures += UK_SetRegistryDw(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Race\\" + who, UK_IntToString(i), i) == 1 ? 0 : 1;
  // _exit ends the child without returning into the test framework or running exit handlers, and
  // hands its failure count back as the exit status.
  if (child == 0) _exit(failures);
  int status = 0;
  // The parent waits for the child to finish before checking; a normal exit with status 0 means
  // every child write returned 1.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(failures, 0);
  // Reading both key sets from the parent shows that the child's writes landed in the same store
  // files.
  for (const CString name : {u"child", u"parent"}) {
    for (int i = 0; i < kWrites; ++i) {
      DWORD out = 0;
      EXPECT_EQ(UK_GetRegistryDw(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Race\\" + name, UK_IntToString(i), out), 1)
          << name << " " << i;
      EXPECT_EQ(out, static_cast<DWORD>(i));
    }
  }
}

// Overwriting the HKLM store file with bytes that are not a valid store makes reads return empty,
// and the next write still succeeds and replaces the contents.
TEST_F(UtilkitRegistry, DamagedStoreReadsAsEmpty) {
  ASSERT_EQ(UK_SetUninstallDisplayVersion(u"yaochuan", u"1.0.0.1"), 1);
  // The explicit length 16 keeps the embedded NULs that a plain C string would stop at.
  yctest::WriteFile(yc::RegistryFolder() + "HKLM", std::string("\0\0\0\xFF binary junk", 16));
  EXPECT_EQ(UK_GetUninstallDisplayVersion(u"yaochuan"), u"");
  EXPECT_EQ(UK_SetUninstallDisplayVersion(u"yaochuan", u"1.0.0.2"), 1);
  EXPECT_EQ(UK_GetUninstallDisplayVersion(u"yaochuan"), u"1.0.0.2");
}

}  // namespace
