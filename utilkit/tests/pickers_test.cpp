/*
 * Each scripted chooser answer is run through the folder picker and then the file picker, checking
 * the result code and the path. A folder gets a trailing slash unless it is "/"; a file path is
 * returned as given. A cancelled answer and an empty path both give 0 and an empty string.
 */
#include <gtest/gtest.h>

#include <optional>

#include "uicore/dialogs.h"
#include "utilkit.h"

namespace {

struct PickerCase {
  const char* what;
  std::optional<QString> chosen;
  int folderResult;
  const char16_t* folderOut;
  int fileResult;
  const char16_t* fileOut;
};

class PickersTest : public ::testing::TestWithParam<PickerCase> {
 protected:
  void SetUp() override { uicore::ClearScriptedAnswers(); }
  void TearDown() override { uicore::ClearScriptedAnswers(); }
};

TEST_P(PickersTest, GiveThePathOrNothing) {
  const PickerCase& c = GetParam();
  // The same answer is queued twice, one for each picker call below.
  uicore::ScriptChooserAnswer(c.chosen);
  uicore::ScriptChooserAnswer(c.chosen);
  // "left over" shows that a failed pick also clears the output.
  CString folder(u"left over"), file(u"left over");
  EXPECT_EQ(UK_BrowseForFolder(nullptr, CString(u"选择文件夹"), folder), c.folderResult);
  EXPECT_EQ(folder, CString(c.folderOut));
  EXPECT_EQ(UK_BrowseForFile(nullptr, CString(u"选择文件"), file), c.fileResult);
  EXPECT_EQ(file, CString(c.fileOut));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PickersTest,
    ::testing::Values(PickerCase{"chosen", QString::fromUtf8("/home/u/资料"), 1, u"/home/u/资料/", 1, u"/home/u/资料"},
                      PickerCase{"root", QString("/"), 1, u"/", 1, u"/"},
                      PickerCase{"cancelled", std::nullopt, 0, u"", 0, u""},
                      PickerCase{"no path", QString(), 0, u"", 0, u""}),
    [](const auto& info) {
      // Test names may not contain spaces, so spaces in what become underscores.
      std::string name = info.param.what;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

}  // namespace
