/*
 * Shows the kit's modal dialogs for an owner window. A scripted test answer comes first, then the
 * skinned box built from the skin's layout, then the core's standard box when that layout cannot
 * be built; the folder chooser goes straight to the core and only converts text.
 */
#include "ui/dialogs.h"

#include "ui/message_box.h"
#include "uicore/dialogs.h"

namespace ui {
namespace {

// A null or no longer alive owner gives a null handle, so the dialog opens without an owner rather
// than on a dead window.
HWND OwnerOf(Window* owner) { return owner && owner->IsAlive() ? owner->GetHWND() : nullptr; }

}  // namespace

int ShowMessageBox(Window* owner, const std::wstring& text, const std::wstring& caption, MsgBoxButtons buttons,
                   const MsgBoxLabels& labels) {
  int answer = 0;
  // A scripted answer returns before any window is created, so no form is allocated then.
  if (uicore::TakeScriptedMessageBox(QString::fromStdWString(text), answer)) return answer;
  // Deletes itself when closed.
  auto* box = new MessageBoxForm(text, caption, buttons, labels);
  // Create fails when the skin file is missing, holds no element, or the host cannot be made; only
  // then is the form deleted here.
  if (box->Create(OwnerOf(owner), L"MsgBox", kStylePopupWithCaption, 0, true, UiRect{})) {
    box->CenterWindow();
    return box->ShowModal();
  }
  // A skin without the box's layout: Qt's box, in Chinese.
  delete box;
  return uicore::ShowStandardMessageBox(OwnerOf(owner), QString::fromStdWString(text),
                                        QString::fromStdWString(caption),
                                        buttons == kMsgBoxOkCancel ? uicore::MessageButtons::OkCancel
                                                                   : uicore::MessageButtons::Ok);
}

std::optional<std::wstring> ChooseFolder(Window* owner, const std::wstring& title, const std::wstring& startFolder,
                                         bool listFiles) {
  std::optional<QString> folder = uicore::ChooseFolder(OwnerOf(owner), QString::fromStdWString(title),
                                                       QString::fromStdWString(startFolder), listFiles);
  // A cancelled chooser gives nothing, never an empty path.
  if (!folder) return std::nullopt;
  return folder->toStdWString();
}

}  // namespace ui
