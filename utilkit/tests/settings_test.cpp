/*
 * Tests the INI-style settings calls against a Config.ini path in a fresh temporary directory for
 * each case. Reads return "" or 0 when the file, section or key is missing, and they match section
 * and key names without case. Writes edit the file in place, keep unrelated lines and the file's
 * own line endings, and refuse input that would break the line format. The text helper reads the
 * raw file so that exact bytes can be compared.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "temp_dir.h"
#include "utilkit.h"

namespace {

class UtilkitSettings : public ::testing::Test {
 protected:
  yctest::TempDir dir;
  // dir is declared before file, so it is constructed first and file can take its path.
  CString file = CString(dir.file("Config.ini"));
  std::string text() const { return yctest::ReadFile(dir.file("Config.ini")); }
};

TEST_F(UtilkitSettings, MissingFileSectionOrKeyReadsAsDefault) {
  EXPECT_EQ(UK_GetString(file, u"UserInfo", u"Account"), u"");
  EXPECT_EQ(UK_GetInt(file, u"UserInfo", u"Remember"), 0);
  // A file written by hand with CRLF endings.
  yctest::WriteFile(dir.file("Config.ini"), "[UserInfo]\r\nRemember=12\r\n");
  EXPECT_EQ(UK_GetInt(file, u"UserInfo", u"Remember"), 12);
  // Section and key names match without regard to case.
  EXPECT_EQ(UK_GetInt(file, u"userinfo", u"REMEMBER"), 12);
  EXPECT_EQ(UK_GetInt(file, u"Other", u"Remember"), 0);
  EXPECT_EQ(UK_GetString(file, u"UserInfo", u"Account"), u"");
}

TEST_F(UtilkitSettings, WritesGiveThisExactText) {
  EXPECT_EQ(UK_SetString(file, u"UserInfo", u"Account", u"13800000000"), 1);
  // A new file gets the section header and the key, each ending in CRLF.
  EXPECT_EQ(text(), "[UserInfo]\r\nAccount=13800000000\r\n");
  EXPECT_EQ(UK_SetInt(file, u"UserInfo", u"Remember", -5), 1);
  // A new key in an existing section goes after that section's last key.
  EXPECT_EQ(text(), "[UserInfo]\r\nAccount=13800000000\r\nRemember=-5\r\n");
  EXPECT_EQ(UK_GetInt(file, u"UserInfo", u"Remember"), -5);
  EXPECT_EQ(UK_SetString(file, u"Partner", u"Id", u"\u66DC\u5DDD"), 1);
  // A new section is added at the end of the file, and non-ASCII values are written as UTF-8
  // bytes.
  EXPECT_EQ(text(), "[UserInfo]\r\nAccount=13800000000\r\nRemember=-5\r\n[Partner]\r\nId=\xE6\x9B\x9C\xE5\xB7\x9D\r\n");
  EXPECT_EQ(UK_SetString(file, u"userinfo", u"ACCOUNT", u""), 1);
  // Writing through different-case names updates the existing line and keeps its original
  // spelling; an empty value leaves a bare "Account=" line.
  EXPECT_EQ(text(), "[UserInfo]\r\nAccount=\r\nRemember=-5\r\n[Partner]\r\nId=\xE6\x9B\x9C\xE5\xB7\x9D\r\n");
  EXPECT_EQ(UK_GetString(file, u"UserInfo", u"Account"), u"");
  EXPECT_EQ(UK_SetEmptyData(file, u"UserInfo", u"Account"), 1);
  // UK_SetEmptyData removes the key's line entirely, unlike writing an empty string; the section
  // header stays even after its last key goes.
  EXPECT_EQ(text(), "[UserInfo]\r\nRemember=-5\r\n[Partner]\r\nId=\xE6\x9B\x9C\xE5\xB7\x9D\r\n");
  EXPECT_EQ(UK_SetEmptyData(file, u"UserInfo", u"Remember"), 1);
  EXPECT_EQ(text(), "[UserInfo]\r\n[Partner]\r\nId=\xE6\x9B\x9C\xE5\xB7\x9D\r\n");
  EXPECT_EQ(UK_GetString(file, u"Partner", u"Id"), u"\u66DC\u5DDD");
}

TEST_F(UtilkitSettings, KeepsOtherLinesAndTheFilesLineEndings) {
  // LF endings, a comment line, spaces around '=' and a quoted value.
  yctest::WriteFile(dir.file("Config.ini"), "; kept\n[A]\nx = 1\n\n[B]\ny=\"quoted\"\n");
  EXPECT_EQ(UK_GetInt(file, u"A", u"x"), 1);
  // Surrounding quotes are stripped on read.
  EXPECT_EQ(UK_GetString(file, u"B", u"y"), u"quoted");
  EXPECT_EQ(UK_SetString(file, u"a", u"z", u"2"), 1);
  // The new key goes after the section's last key line, before the blank line that ends the
  // section, and uses the file's LF ending.
  EXPECT_EQ(text(), "; kept\n[A]\nx = 1\nz=2\n\n[B]\ny=\"quoted\"\n");
  EXPECT_EQ(UK_SetInt(file, u"A", u"X", 3), 1);
  // Rewriting x replaces the whole line, so the spaces around '=' are dropped while the original
  // key spelling stays.
  EXPECT_EQ(text(), "; kept\n[A]\nx=3\nz=2\n\n[B]\ny=\"quoted\"\n");
  EXPECT_EQ(UK_SetEmptyData(file, u"B", u"missing"), 1);
  // Removing a key that is absent still succeeds and changes nothing.
  EXPECT_EQ(text(), "; kept\n[A]\nx=3\nz=2\n\n[B]\ny=\"quoted\"\n");
  yctest::WriteFile(dir.file("Config.ini"), "[A]\r\nx=1");
  EXPECT_EQ(UK_SetString(file, u"A", u"y", u"2"), 1);
  // With no final line break, the last line is ended before the new one is added, using the CRLF
  // found in the file.
  EXPECT_EQ(text(), "[A]\r\nx=1\r\ny=2\r\n");
}

TEST_F(UtilkitSettings, LongValuesReadBackCutTo1023Units) {
  const CString longValue(u'v', 2000);
  ASSERT_EQ(UK_SetString(file, u"S", u"k", longValue), 1);
  // Reads stop at 1023 UTF-16 units, e.g. 2000 'v' give back the first 1023.
  EXPECT_EQ(UK_GetString(file, u"S", u"k"), longValue.Left(1023));
  // A character outside the BMP across the cut is not split in half.
  CString astral = CString(u'v', 1022) + CString(u"\U0001F600");
  ASSERT_EQ(UK_SetString(file, u"S", u"k", astral), 1);
  // 1022 units plus a two-unit pair would end at unit 1024, so the whole pair is dropped and 1022
  // units come back.
  EXPECT_EQ(UK_GetString(file, u"S", u"k"), CString(u'v', 1022));
}

TEST_F(UtilkitSettings, RefusedWritesLeaveTheFileAsItWas) {
  ASSERT_EQ(UK_SetString(file, u"S", u"k", u"v"), 1);
  const std::string before = text();
  struct Case { const char16_t* section; const char16_t* key; const char16_t* value; };
  // Each case puts a line break into a name or value, an '=' into a key, or a key shaped like a
  // section header, any of which would change how the file parses.
  for (const Case& c : {Case{u"S", u"k", u"a\r\nb=c"}, Case{u"S", u"k", u"a\nb"}, Case{u"S\n", u"k", u"v"},
                        Case{u"S", u"k\r", u"v"}, Case{u"S", u"k=x", u"v"}, Case{u"S", u"[T]", u"v"}}) {
    EXPECT_EQ(UK_SetString(file, c.section, c.key, c.value), 0) << CString(c.key);
    EXPECT_EQ(text(), before);
  }
  // A bare file name with no folder is refused for both writes and reads.
  EXPECT_EQ(UK_SetString(u"Config.ini", u"S", u"k", u"v"), 0);
  EXPECT_EQ(UK_GetString(u"Config.ini", u"S", u"k"), u"");
  // A missing parent folder is not created.
  EXPECT_EQ(UK_SetString(CString(dir.file("no/such/folder/Config.ini")), u"S", u"k", u"v"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no"));
}

TEST_F(UtilkitSettings, BackslashPathsAndModeAreKept) {
  ASSERT_EQ(UK_SetString(file, u"S", u"k", u"v"), 1);
  // A restrictive mode set between writes must survive the rewrite.
  chmod(dir.file("Config.ini").c_str(), 0600);
  CString windowsStyle = file;
  // Backslash separators are accepted and point at the same file.
  windowsStyle.Replace(u'/', u'\\');
  EXPECT_EQ(UK_SetString(windowsStyle, u"S", u"k", u"w"), 1);
  EXPECT_EQ(UK_GetString(file, u"S", u"k"), u"w");
  struct stat st{};
  ASSERT_EQ(stat(dir.file("Config.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
