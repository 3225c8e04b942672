// The standard dialogs speak Chinese: a message box's buttons and texts, and
// Qt's own file and folder choosers through the zh_CN translation and their
// columns of our own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <map>

#include "offscreen_app.h"
#include "uicore/dialogs.h"
#include "uicore/dispatch.h"
#include "uicore/messages.h"

namespace {

// What the answering callback saw in the box: its button texts, sorted, and the default button's
// text.
struct SeenBox {
  QStringList buttons;
  QString defaultButton;
};

// Reads the box that opens next and presses Enter in it.
void AnswerNextBoxWithEnter(SeenBox& seen) {
  // A zero-delay timer fires once the box's own modal loop runs. If no message box is active yet,
  // the callback arms itself again. The caller's SeenBox must outlive the box, which holds because
  // ShowMessageBox blocks until it is answered.
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return AnswerNextBoxWithEnter(seen);
    // Sorting makes the comparison independent of button layout, so the expected names are listed
    // in sorted order.
    for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
    seen.buttons.sort();
    if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
    // Clicking the default button stands in for pressing Enter, so the result code is the
    // default's.
    box->defaultButton()->click();
  });
}

TEST(StandardDialogs, MessageBoxButtonsAreChineseAndEnterAccepts) {
  uitest::StartOffscreenApp();
  // With no scripted answers, the real message box is shown and answered by the timer.
  uicore::ClearScriptedAnswers();
  struct Case {
    uicore::MessageButtons buttons;
    QStringList names;
    QString defaultButton;
    int result;
  } cases[] = {
      {uicore::MessageButtons::Ok, {"确定"}, "确定", uicore::kIdOk},
      {uicore::MessageButtons::OkCancel, {"取消", "确定"}, "确定", uicore::kIdOk},
      {uicore::MessageButtons::YesNo, {"否", "是"}, "是", uicore::kIdYes},
  };
  for (const Case& c : cases) {
    SeenBox seen;
    AnswerNextBoxWithEnter(seen);
    // Blocks until the callback clicks the default button; the returned code must match that
    // button, for example kIdYes for YesNo.
    EXPECT_EQ(uicore::ShowMessageBox(nullptr, "截图已保存", "提示", c.buttons), c.result);
    EXPECT_EQ(seen.buttons, c.names);
    EXPECT_EQ(seen.defaultButton, c.defaultButton);
  }
}

// A chooser without a folder of its own opens in the user's home, then where
// the last file or folder was chosen, never in the working folder.
TEST(StandardDialogs, ChoosersOpenAtHomeThenWhereTheLastChoiceWasMade) {
  uitest::StartOffscreenApp();
  uicore::ClearScriptedAnswers();
  // The five scripted answers are used in order by the five chooser calls below, and nullopt plays
  // a cancelled chooser.
  const QString folder = QDir::tempPath();
  uicore::ScriptChooserAnswer(folder + "/a.apk");
  uicore::ScriptChooserAnswer(std::nullopt);
  uicore::ScriptChooserAnswer(QDir::rootPath());
  uicore::ScriptChooserAnswer(std::nullopt);
  uicore::ScriptChooserAnswer(std::nullopt);
  EXPECT_EQ(uicore::ChooseFile(nullptr, "选择文件"), folder + "/a.apk");
  EXPECT_EQ(uicore::ChooseFile(nullptr, "选择文件"), std::nullopt);
  EXPECT_EQ(uicore::ChooseFolder(nullptr, "选择安装目录"), QDir::rootPath());
  EXPECT_EQ(uicore::ChooseFolder(nullptr, "选择安装目录", "/opt"), std::nullopt);
  EXPECT_EQ(uicore::ChooseFile(nullptr, "选择文件"), std::nullopt);
  // Traced: the first call has no earlier choice, so it starts at home. The second and third start
  // in the folder of a.apk, because the cancel in between chose nothing. The fourth is given /opt.
  // The fifth follows the root folder chosen third.
  EXPECT_EQ(uicore::ShownChooserStartFolders(),
            (std::vector<QString>{QDir::homePath(), folder, folder, "/opt", QDir::rootPath()}));
  uicore::ClearScriptedAnswers();
}

// The chooser itself (no answer scripted): a folder's type, sizes and dates
// read in Chinese.
TEST(StandardDialogs, TheFileChoosersColumnsAreChinese) {
  uitest::StartOffscreenApp();
  uicore::ClearScriptedAnswers();
  // One subfolder and one 2-byte file give exactly two rows to read.
  QTemporaryDir temp;
  ASSERT_TRUE(QDir(temp.path()).mkdir("子文件夹"));
  QFile file(temp.path() + "/安装包.apk");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("xy");
  file.close();
  std::map<QString, QStringList> rows;
  std::function<void()> readWhenListed = [&] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* details = chooser ? chooser->findChild<QTreeView*>("treeView") : nullptr;
    QAbstractItemModel* model = details ? details->model() : nullptr;
    const QModelIndex folder = model ? details->rootIndex() : QModelIndex();
    // The file model lists the folder asynchronously, so this polls every 20 ms until both rows
    // are present.
    if (!model || model->rowCount(folder) < 2) return void(QTimer::singleShot(20, readWhenListed));
    for (int row = 0; row < model->rowCount(folder); ++row) {
      QStringList columns;
      // Columns 1 to 3 hold size, type and date, so at(0), at(1) and at(2) below index these.
      for (int column = 1; column < 4; ++column) columns << model->index(row, column, folder).data().toString();
      rows[model->index(row, 0, folder).data().toString()] = columns;
    }
    // Rejecting the chooser makes ChooseFile return nullopt.
    chooser->reject();
  };
  QTimer::singleShot(0, readWhenListed);
  EXPECT_EQ(uicore::ChooseFile(nullptr, "选择文件", temp.path()), std::nullopt);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows["子文件夹"].at(1), "文件夹");
  EXPECT_EQ(rows["安装包.apk"].at(0), "2 字节");
  // Dates must read year/month/day hour:minute, for example 2024/01/31 09:05.
  const QRegularExpression date("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}$");
  EXPECT_TRUE(date.match(rows["安装包.apk"].at(2)).hasMatch()) << rows["安装包.apk"].at(2).toStdString();
  uicore::ClearScriptedAnswers();
}

TEST(StandardDialogs, QtsOwnDialogsAreTranslated) {
  uitest::StartOffscreenApp();
  uicore::EnsureApplication();
  // This checks only that the lookup returns something other than the English source, not what the
  // translation says.
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "&Choose"), QStringLiteral("&Choose"));
}

}  // namespace
