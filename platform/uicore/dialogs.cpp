/*
 * Shows message boxes and file or folder choosers with Chinese button names, and lets a caller
 * script their answers. Queued answers are consumed in order instead of showing anything, while
 * every message text and chooser start folder is recorded. All this state sits in one
 * never-destroyed Script. The Script also remembers the folder of the last choice, so the next
 * chooser opens there when no folder is asked for.
 */
#include "uicore/dialogs.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QMessageBox>
#include <deque>
#include <vector>

#include "uicore/chooser_columns.h"
#include "uicore/dispatch.h"
#include "uicore/messages.h"
#include "uicore/window.h"

namespace uicore {
namespace {

// Queues of scripted answers, consumed front first, plus logs of what was asked;
// ClearScriptedAnswers resets all of it.
struct Script {
  std::deque<int> boxes;
  std::deque<std::optional<QString>> choosers;
  std::vector<QString> shown;
  std::vector<QString> chooserStarts;
  // Where the last choice was made: the next chooser opens there.
  QString lastFolder;
};

Script& TheScript() {
  // Heap-allocated and never freed, so it is still usable during static destruction at exit.
  static Script* s = new Script;
  return *s;
}

QWidget* OwnerWidget(HWND owner) {
  // Null when the handle names no Window, which gives a dialog without an owner.
  Window* w = WindowFromHandle(owner);
  return w ? w->Host() : nullptr;
}

// The box's texts do not depend on a translation being installed.
void NameButtonsInChinese(QMessageBox& box) {
  const std::pair<QMessageBox::StandardButton, const char*> names[] = {
      {QMessageBox::Ok, "确定"}, {QMessageBox::Cancel, "取消"}, {QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}};
  for (const auto& [which, name] : names)
    if (QAbstractButton* button = box.button(which)) button->setText(QString::fromUtf8(name));
}

}  // namespace

void ScriptMessageBoxAnswer(int answer) { TheScript().boxes.push_back(answer); }
void ScriptChooserAnswer(std::optional<QString> path) { TheScript().choosers.push_back(std::move(path)); }
void ClearScriptedAnswers() {
  TheScript().boxes.clear();
  TheScript().choosers.clear();
  TheScript().shown.clear();
  TheScript().chooserStarts.clear();
  TheScript().lastFolder.clear();
}
const std::vector<QString>& ShownMessageBoxTexts() { return TheScript().shown; }
const std::vector<QString>& ShownChooserStartFolders() { return TheScript().chooserStarts; }

bool TakeScriptedMessageBox(const QString& text, int& answer) {
  Script& s = TheScript();
  // The text is recorded even when no answer is queued, so the log also covers boxes that were
  // really shown.
  s.shown.push_back(text);
  if (s.boxes.empty()) return false;
  answer = s.boxes.front();
  s.boxes.pop_front();
  return true;
}

int ShowMessageBox(HWND owner, const QString& text, const QString& caption, MessageButtons buttons) {
  EnsureApplication();
  int answer = 0;
  // A queued answer returns at once without any dialog; otherwise the real box is shown.
  if (TakeScriptedMessageBox(text, answer)) return answer;
  return ShowStandardMessageBox(owner, text, caption, buttons);
}

int ShowStandardMessageBox(HWND owner, const QString& text, const QString& caption, MessageButtons buttons) {
  EnsureApplication();
  QMessageBox box(OwnerWidget(owner));
  box.setWindowTitle(caption);
  box.setText(text);
  box.setIcon(QMessageBox::Information);
  switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
  }
  NameButtonsInChinese(box);
  // Enter accepts, Esc takes the negative answer.
  box.setDefaultButton(buttons == MessageButtons::YesNo ? QMessageBox::Yes : QMessageBox::Ok);
  // Closing the box any other way, such as with Esc or the title bar's close button, gives No for
  // Yes/No boxes and Cancel otherwise.
  switch (box.exec()) {
    case QMessageBox::Ok: return kIdOk;
    case QMessageBox::Yes: return kIdYes;
    case QMessageBox::No: return kIdNo;
    default: return buttons == MessageButtons::YesNo ? kIdNo : kIdCancel;
  }
}

// Where a chooser opens: never the process's working folder, which means
// nothing to the user.
static QString StartFolder(const QString& asked) {
  // An explicit folder wins. The remembered folder is used only while it still exists as a
  // directory; otherwise the home folder is used.
  if (!asked.isEmpty()) return asked;
  const QString& last = TheScript().lastFolder;
  return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

// `folderOptions`: how a folder chooser shows; nothing for a file chooser.
static std::optional<QString> Choose(HWND owner, const QString& title, const QString& startFolder,
                                     std::optional<QFileDialog::Options> folderOptions) {
  const bool folder = folderOptions.has_value();
  EnsureApplication();
  Script& s = TheScript();
  const QString start = StartFolder(startFolder);
  s.chooserStarts.push_back(start);
  std::optional<QString> chosen;
  // A scripted answer replaces the dialog, including nullopt for a cancelled chooser. The start
  // folder has already been computed and logged either way.
  if (!s.choosers.empty()) {
    chosen = s.choosers.front();
    s.choosers.pop_front();
  } else {
    QFileDialog chooser(OwnerWidget(owner), title, start);
    chooser.setFileMode(folder ? QFileDialog::Directory : QFileDialog::ExistingFile);
    if (folder) chooser.setOptions(*folderOptions);
    // The proxy is parented to the chooser and goes with it.
    chooser.setProxyModel(new ChineseChooserColumns(&chooser));
    // Wide enough for whole types and dates beside a long name.
    chooser.resize(chooser.sizeHint().expandedTo(QSize(760, 460)));
    // The details view is looked up by object name inside the dialog; if it is not found, no
    // column is resized.
    if (auto* details = chooser.findChild<QTreeView*>(QStringLiteral("treeView"))) {
      details->header()->resizeSection(ChineseChooserColumns::kType, 120);
      details->header()->resizeSection(ChineseChooserColumns::kModified, 130);
    }
    if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty())
      chosen = chooser.selectedFiles().constFirst();
  }
  // A file choice remembers its containing folder, a folder choice remembers itself. A cancel or
  // an empty path leaves the last folder as it was.
  if (chosen && !chosen->isEmpty()) s.lastFolder = folder ? *chosen : QFileInfo(*chosen).absolutePath();
  return chosen;
}

// listFiles selects Qt's non-native dialog so files show beside folders; otherwise the chooser
// shows folders only.
std::optional<QString> ChooseFolder(HWND owner, const QString& title, const QString& startFolder, bool listFiles) {
  // Qt's own chooser lists files in a folder chooser; a desktop's may not.
  return Choose(owner, title, startFolder,
                listFiles ? QFileDialog::DontUseNativeDialog : QFileDialog::Options(QFileDialog::ShowDirsOnly));
}
std::optional<QString> ChooseFile(HWND owner, const QString& title, const QString& startFolder) {
  return Choose(owner, title, startFolder, std::nullopt);
}

}  // namespace uicore
