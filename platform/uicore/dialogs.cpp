#include "uicore/dialogs.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <deque>
#include <vector>

#include "uicore/dispatch.h"
#include "uicore/messages.h"
#include "uicore/window.h"

namespace uicore {
namespace {

struct Script {
  std::deque<int> boxes;
  std::deque<std::optional<QString>> choosers;
  std::vector<QString> shown;
  std::vector<QString> chooserStarts;
};

Script& TheScript() {
  static Script* s = new Script;
  return *s;
}

QWidget* OwnerWidget(HWND owner) {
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
}
const std::vector<QString>& ShownMessageBoxTexts() { return TheScript().shown; }
const std::vector<QString>& ShownChooserStartFolders() { return TheScript().chooserStarts; }

bool TakeScriptedMessageBox(const QString& text, int& answer) {
  Script& s = TheScript();
  s.shown.push_back(text);
  if (s.boxes.empty()) return false;
  answer = s.boxes.front();
  s.boxes.pop_front();
  return true;
}

int ShowMessageBox(HWND owner, const QString& text, const QString& caption, MessageButtons buttons) {
  EnsureApplication();
  int answer = 0;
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
  switch (box.exec()) {
    case QMessageBox::Ok: return kIdOk;
    case QMessageBox::Yes: return kIdYes;
    case QMessageBox::No: return kIdNo;
    default: return buttons == MessageButtons::YesNo ? kIdNo : kIdCancel;
  }
}

static std::optional<QString> Choose(HWND owner, const QString& title, const QString& startFolder, bool folder) {
  EnsureApplication();
  Script& s = TheScript();
  s.chooserStarts.push_back(startFolder);
  if (!s.choosers.empty()) {
    // Taken apart so the compiler sees every path initialise the answer.
    const bool chosen = s.choosers.front().has_value();
    const QString path = s.choosers.front().value_or(QString());
    s.choosers.pop_front();
    return chosen ? std::optional<QString>(path) : std::nullopt;
  }
  QString path = folder ? QFileDialog::getExistingDirectory(OwnerWidget(owner), title, startFolder)
                        : QFileDialog::getOpenFileName(OwnerWidget(owner), title, startFolder);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

std::optional<QString> ChooseFolder(HWND owner, const QString& title, const QString& startFolder) {
  return Choose(owner, title, startFolder, true);
}
std::optional<QString> ChooseFile(HWND owner, const QString& title, const QString& startFolder) {
  return Choose(owner, title, startFolder, false);
}

}  // namespace uicore
