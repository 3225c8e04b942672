/*
 * Tests the text form of a registry store and the per-hive files it is saved in. FormatStore and
 * ParseStore are checked as a pair: formatted text must match a fixed layout and parse back to the
 * same keys and values, and any damaged text must fail and leave the store empty. The fixture
 * points YC_SYSROOT at a fresh temporary directory for each case, so RegistrySetValue,
 * RegistryGetValue and the delete calls start with no files. The last case forks a child that
 * becomes another user, to check how HKLM writes are split between the machine store and the
 * user's store.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/registry_store.h"
#include "registry_file.h"
#include "temp_dir.h"

namespace {

using namespace std::string_literals;
using yc::RegistryHive;
using yc::RegistryValue;

TEST(RegistryFile, WritesThisTextAndReadsItBack) {
  const yc::registry::Store store = {
      {u"SOFTWARE\\Wow6432Node\\yaochuan",
       {{u"LessonDir", {yc::kRegSz, u"/opt/曜川/\"lessons\"\\", 0}}, {u"EnableLUA", {yc::kRegDword, u"", 4294967295u}}}},
      {u"Empty", {}},
  };
  const std::string text = yc::registry::FormatStore(store);
  // The expected text shows the layout. A versioned header comes first, then one key line per key
  // with its values on the following lines, then a closing end line. Names and texts are quoted,
  // with backslash and quote escaped and non-ASCII kept as UTF-8 bytes. A dword is written as
  // unsigned decimal, here the largest 32-bit value.
  EXPECT_EQ(text,
            "yaochuan registry 1\n"
            "key \"SOFTWARE\\\\Wow6432Node\\\\yaochuan\"\n"
            "sz \"LessonDir\" \"/opt/\xE6\x9B\x9C\xE5\xB7\x9D/\\\"lessons\\\"\\\\\"\n"
            "dword \"EnableLUA\" 4294967295\n"
            "key \"Empty\"\n"
            "end\n");
  yc::registry::Store back;
  ASSERT_TRUE(yc::registry::ParseStore(text, back));
  // Both keys come back in the order they were written, including the key with no values, which
  // still gets its own key line.
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].values[0].value.text, store[0].values[0].value.text);
  EXPECT_EQ(back[0].values[1].value.number, 4294967295u);
  EXPECT_TRUE(back[1].values.empty());
}

TEST(RegistryFile, EveryTextSurvivesTheRoundTrip) {
  const std::u16string texts[] = {u"", u"line\r\nbreak\ttab", u"\x7F\x01", std::u16string{u'a', 0xD800, u'b'},
                                  std::u16string{0xDC00}, u"\U0001F600 \u4E91", u"\\u0041 \"q\""};
  for (const std::u16string& t : texts) {
    // Each text serves as the key name, the value name and the value. An empty text is replaced by
    // u"k" for the key only, because the parser refuses an empty key name.
    const yc::registry::Store store = {{t.empty() ? u"k" : t, {{t, {yc::kRegSz, t, 0}}}}};
    const std::string text = yc::registry::FormatStore(store);
    // CR, tab, U+0001 and DEL must never appear raw, so FormatStore has to escape them. The lone
    // surrogates and the literal backslash-u text must still come back unchanged.
    EXPECT_EQ(text.find_first_of("\r\t\x01\x7F"), std::string::npos);
    yc::registry::Store back;
    ASSERT_TRUE(yc::registry::ParseStore(text, back)) << text;
    EXPECT_EQ(back[0].values[0].name, t);
    EXPECT_EQ(back[0].values[0].value.text, t);
  }
}

TEST(RegistryFile, DamagedTextReadsAsEmpty) {
  const std::string good = "yaochuan registry 1\nkey \"A\"\nsz \"v\" \"x\"\ndword \"n\" 7\nend\n";
  yc::registry::Store store;
  ASSERT_TRUE(yc::registry::ParseStore(good, store));
  // Each text fails for its own reason: a missing or wrong header; content missing before, or
  // present after, the end line; CRLF line ends; a value before any key; an unknown type word; a
  // bad escape or bad UTF-8; a raw control character; a trailing space; a dword with a sign, a
  // leading zero or a value above 4294967295; a key or value name repeated in another case; an
  // empty key name; or a leading NUL.
  const std::string damaged[] = {
      "",
      "yaochuan registry 1\n",
      "yaochuan registry 2\nend\n",
      "yaochuan registry 1\nkey \"A\"\nsz \"v\" \"x\"\n",               // cut before the closing line
      "yaochuan registry 1\nkey \"A\"\nsz \"v\" \"x",                    // cut inside a line
      "yaochuan registry 1\nkey \"A\"\nend\nkey \"B\"\nend\n",           // more after the end
      "yaochuan registry 1\nend",                                        // no final line break
      "yaochuan registry 1\r\nend\r\n",
      "yaochuan registry 1\nsz \"v\" \"x\"\nend\n",                      // value outside a key
      "yaochuan registry 1\nkey \"A\"\nbinary \"v\" \"x\"\nend\n",
      "yaochuan registry 1\nkey \"A\"\nsz \"v\" \"\\q\"\nend\n",         // unknown escape
      "yaochuan registry 1\nkey \"A\"\nsz \"v\" \"\\u00G1\"\nend\n",
      "yaochuan registry 1\nkey \"A\"\nsz \"v\" \"\xC3\x28\"\nend\n",    // invalid UTF-8
      "yaochuan registry 1\nkey \"A\"\nsz \"v\" \"a\tb\"\nend\n",        // raw control character
      "yaochuan registry 1\nkey \"A\"\nsz \"v\" \"x\" \nend\n",
      "yaochuan registry 1\nkey \"A\"\ndword \"n\" -1\nend\n",
      "yaochuan registry 1\nkey \"A\"\ndword \"n\" 07\nend\n",
      "yaochuan registry 1\nkey \"A\"\ndword \"n\" 4294967296\nend\n",
      "yaochuan registry 1\nkey \"A\"\ndword \"n\" 99999999999\nend\n",
      "yaochuan registry 1\nkey \"A\"\nkey \"a\"\nend\n",                // the same key twice
      "yaochuan registry 1\nkey \"A\"\nsz \"v\" \"x\"\ndword \"V\" 1\nend\n",
      "yaochuan registry 1\nkey \"\"\nend\n",
      "\0yaochuan registry 1\nend\n"s,
  };
  // store still holds the good parse when the loop starts, so the empty check shows that a failed
  // parse clears its output rather than leaving what was there.
  for (const std::string& text : damaged) {
    EXPECT_FALSE(yc::registry::ParseStore(text, store)) << text;
    EXPECT_TRUE(store.empty());
  }
}

// Each case gets its own system root, so the store starts empty.
class RegistryStore : public ::testing::Test {
 protected:
  // Saves the caller's YC_SYSROOT so TearDown can restore it; an unset variable is saved as the
  // empty string.
  void SetUp() override {
    const char* old = getenv("YC_SYSROOT");
    saved_ = old ? old : "";
    setenv("YC_SYSROOT", root_.path().c_str(), 1);
  }
  void TearDown() override { setenv("YC_SYSROOT", saved_.c_str(), 1); }

  static RegistryValue Sz(std::u16string text) { return {yc::kRegSz, std::move(text), 0}; }
  static std::u16string Text(RegistryHive hive, std::u16string_view key, std::u16string_view name) {
    RegistryValue v;
    return yc::RegistryGetValue(hive, key, name, v) && v.type == yc::kRegSz ? v.text : u"<none>";
  }

  yctest::TempDir root_;
  std::string saved_;
};

TEST_F(RegistryStore, LivesUnderTheSysroot) {
  const std::string folder = yc::RegistryFolder();
  // rfind from position 0 can match only at the start, so this checks that the folder begins with
  // the temporary root followed by a separator.
  EXPECT_EQ(folder.rfind(root_.path().string() + "/", 0), 0u) << folder;
  // The folder ends with a separator, so hive file names are appended to it directly, as the
  // exists checks below do.
  EXPECT_EQ(folder.substr(folder.size() - 18), "yaochuan/registry/");
  ASSERT_TRUE(yc::RegistrySetValue(RegistryHive::kLocalMachine, u"A", u"v", Sz(u"x")));
  ASSERT_TRUE(yc::RegistrySetValue(RegistryHive::kCurrentUser, u"A", u"v", Sz(u"y")));
  EXPECT_TRUE(std::filesystem::exists(folder + "HKLM"));
  EXPECT_TRUE(std::filesystem::exists(folder + "HKCU"));
  EXPECT_EQ(Text(RegistryHive::kLocalMachine, u"A", u"v"), u"x");
  EXPECT_EQ(Text(RegistryHive::kCurrentUser, u"A", u"v"), u"y");
}

TEST_F(RegistryStore, PathsMatchWithOrWithoutTrailingSeparatorAndInAnyCase) {
  const auto hklm = RegistryHive::kLocalMachine;
  // The key is written with a trailing separator. Reads without the separator, and in other letter
  // cases, must find the same value.
  ASSERT_TRUE(yc::RegistrySetValue(hklm, u"SOFTWARE\\Vendor\\Product\\", u"Name", Sz(u"one")));
  EXPECT_EQ(Text(hklm, u"SOFTWARE\\Vendor\\Product", u"Name"), u"one");
  EXPECT_EQ(Text(hklm, u"software\\VENDOR\\product\\", u"NAME"), u"one");
  // A write that differs only in letter case replaces the value instead of adding a second one.
  ASSERT_TRUE(yc::RegistrySetValue(hklm, u"Software\\vendor\\PRODUCT", u"name", Sz(u"two")));
  EXPECT_EQ(Text(hklm, u"SOFTWARE\\Vendor\\Product", u"Name"), u"two");
  // The value belongs to the leaf key only; the parent key made along the way has no Name.
  EXPECT_EQ(Text(hklm, u"SOFTWARE\\Vendor", u"Name"), u"<none>");
  // The keys above were created on the way and keep the case first written.
  const std::string text = yctest::ReadFile(yc::RegistryFolder() + "HKLM");
  EXPECT_NE(text.find("key \"SOFTWARE\\\\Vendor\"\n"), std::string::npos) << text;
  // The value name also keeps its first spelling, Name, while its text comes from the second
  // write.
  EXPECT_NE(text.find("sz \"Name\" \"two\"\n"), std::string::npos) << text;
}

TEST_F(RegistryStore, RefusesEmptyKeyNames) {
  // Each key has an empty component: at the start, between two separators, or before a final
  // separator. A single trailing separator on its own is accepted, as the previous case shows.
  for (const char16_t* key : {u"", u"\\", u"\\A", u"A\\\\B", u"A\\\\", u"A\\B\\\\"}) {
    EXPECT_FALSE(yc::RegistrySetValue(RegistryHive::kCurrentUser, key, u"v", Sz(u"x"))) << std::u16string(key).size();
    EXPECT_FALSE(yc::RegistryDeleteKey(RegistryHive::kCurrentUser, key));
  }
  // Refused writes leave no HKCU file behind.
  EXPECT_FALSE(std::filesystem::exists(yc::RegistryFolder() + "HKCU"));
}

TEST_F(RegistryStore, KeysWithSubKeysAreNotDeleted) {
  const auto hkcu = RegistryHive::kCurrentUser;
  ASSERT_TRUE(yc::RegistrySetValue(hkcu, u"A\\B\\C", u"v", Sz(u"x")));
  ASSERT_TRUE(yc::RegistrySetValue(hkcu, u"A\\Bee", u"v", Sz(u"y")));
  // A\B still has C under it, and A has both B and Bee, so both deletes are refused.
  EXPECT_FALSE(yc::RegistryDeleteKey(hkcu, u"A\\B\\"));
  EXPECT_FALSE(yc::RegistryDeleteKey(hkcu, u"A"));
  // A leaf key matches in any case and with a trailing separator. A second delete of the same key
  // fails because the key is already gone.
  EXPECT_TRUE(yc::RegistryDeleteKey(hkcu, u"a\\b\\c\\"));
  EXPECT_FALSE(yc::RegistryDeleteKey(hkcu, u"A\\B\\C"));
  // With C gone, B has no sub-keys left and can be deleted. Bee is not under B even though its
  // name starts with B, so it survives.
  EXPECT_TRUE(yc::RegistryDeleteKey(hkcu, u"A\\B"));
  EXPECT_EQ(Text(hkcu, u"A\\Bee", u"v"), u"y");
  EXPECT_FALSE(yc::RegistryDeleteValue(hkcu, u"A\\Bee", u"missing"));
  // Value names match without regard to case, just as key names do.
  EXPECT_TRUE(yc::RegistryDeleteValue(hkcu, u"A\\Bee", u"V"));
  EXPECT_EQ(Text(hkcu, u"A\\Bee", u"v"), u"<none>");
}

TEST_F(RegistryStore, DamagedFileReadsAsEmptyAndIsKeptAsideOnTheNextWrite) {
  const auto hklm = RegistryHive::kLocalMachine;
  ASSERT_TRUE(yc::RegistrySetValue(hklm, u"A", u"v", Sz(u"x")));
  const std::string file = yc::RegistryFolder() + "HKLM";
  const std::string garbage = "yaochuan registry 1\nkey \"A\"\nsz \"v\" \"x\xFF\xFE garbage";
  // Replaces the saved file with text that is cut off inside a quoted value and holds invalid
  // UTF-8, so it no longer parses.
  yctest::WriteFile(file, garbage);
  EXPECT_EQ(Text(hklm, u"A", u"v"), u"<none>");
  // The damaged file reads as a store with no keys, so key A cannot be deleted.
  EXPECT_FALSE(yc::RegistryDeleteKey(hklm, u"A"));
  // The next write starts from an empty store and succeeds, and the damaged text is kept byte for
  // byte in a file with the .damaged suffix.
  ASSERT_TRUE(yc::RegistrySetValue(hklm, u"B", u"w", Sz(u"y")));
  EXPECT_EQ(Text(hklm, u"B", u"w"), u"y");
  EXPECT_EQ(yctest::ReadFile(file + ".damaged"), garbage);
}

// HKLM is the machine's: what root wrote, a user's process reads; what the
// user writes stays in the user's own store, read over the machine's.
TEST_F(RegistryStore, UsersReadTheMachineHklmAndWriteTheirOwn) {
  // Writing the machine store and switching to another user both need root, so the case is skipped
  // for any other effective user.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to write the machine store and become another user";
  const auto hklm = RegistryHive::kLocalMachine;
  ASSERT_TRUE(yc::RegistrySetValue(hklm, u"SOFTWARE\\Uninstall\\yaochuan", u"DisplayVersion", Sz(u"1.0.3.0")));
  ASSERT_TRUE(yc::RegistrySetValue(hklm, u"SOFTWARE\\Uninstall\\yaochuan", u"Publisher", Sz(u"machine")));
  struct stat st{};
  ASSERT_EQ(stat(yc::MachineRegistryFile(hklm).c_str(), &st), 0);
  // The machine file must be readable by every user and writable only by its owner.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  const uid_t nobody = 65534;
  // The temporary root must be traversable by the other user, and the home folders under it are
  // given to that user so the child has folders of its own to write into.
  std::filesystem::permissions(root_.path(), std::filesystem::perms(0755));
  std::filesystem::create_directories(root_.path() / "home/.local/state");
  for (const char* folder : {"home", "home/.local", "home/.local/state"})
    ASSERT_EQ(chown((root_.path() / folder).c_str(), nobody, nobody), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is dropped before the user, because after setuid the child could no longer change
    // its group. Each failing step exits with its own code, and _exit skips the atexit handlers
    // and stdio flushes that the child shares with the test process.
    if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(10);
    if (Text(hklm, u"SOFTWARE\\Uninstall\\yaochuan", u"DisplayVersion") != u"1.0.3.0") _exit(11);
    if (!yc::RegistrySetValue(hklm, u"SOFTWARE\\Uninstall\\yaochuan", u"Publisher", Sz(u"mine"))) _exit(12);
    if (Text(hklm, u"SOFTWARE\\Uninstall\\yaochuan", u"Publisher") != u"mine") _exit(13);
    // The user's write replaces only Publisher; DisplayVersion still comes from the machine store.
    if (Text(hklm, u"SOFTWARE\\Uninstall\\yaochuan", u"DisplayVersion") != u"1.0.3.0") _exit(14);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Back in the root process the machine value is unchanged, so the child's write never reached
  // the machine file.
  EXPECT_EQ(Text(hklm, u"SOFTWARE\\Uninstall\\yaochuan", u"Publisher"), u"machine");
}

}  // namespace
