// Standard dialogs the programs use besides their skinned windows: a plain
// message box and the folder and file choosers. Each first takes a scripted
// answer when a test queued one, so tests never block on them.
#pragma once

#include <base/wintypes.h>

#include <QString>
#include <optional>
#include <vector>

namespace uicore {

enum class MessageButtons { Ok, OkCancel, YesNo };

// kIdOk, kIdCancel, kIdYes or kIdNo; closing the box gives kIdCancel (or
// kIdNo for YesNo).
int ShowMessageBox(HWND owner, const QString& text, const QString& caption, MessageButtons buttons);
// Qt's box alone, without the scripted answers: for a kit's own box that
// has already taken TakeScriptedMessageBox and has no skin to show.
int ShowStandardMessageBox(HWND owner, const QString& text, const QString& caption, MessageButtons buttons);
// For a kit's own message box: records the text as shown and, when a test
// queued an answer, hands it out (true) so no box opens.
bool TakeScriptedMessageBox(const QString& text, int& answer);

// The chosen path (no trailing separator); nothing when cancelled. The
// chooser opens at startFolder when one is given, else in the folder of the
// last choice this program made, else in the user's home. With `listFiles`
// the folder chooser shows each folder's files as well (they cannot be
// chosen): for folders the user knows by what is in them, such as pictures.
std::optional<QString> ChooseFolder(HWND owner, const QString& title, const QString& startFolder = {},
                                    bool listFiles = false);
std::optional<QString> ChooseFile(HWND owner, const QString& title, const QString& startFolder = {});

// Test scripting: answers are used in the order queued.
void ScriptMessageBoxAnswer(int answer);
void ScriptChooserAnswer(std::optional<QString> path);
// Also forgets the folder of the last choice.
void ClearScriptedAnswers();
// The texts of the message boxes shown since the last clear.
const std::vector<QString>& ShownMessageBoxTexts();
// The start folders of the choosers opened since the last clear.
const std::vector<QString>& ShownChooserStartFolders();

}  // namespace uicore
