#include "ui/dialogs.h"

#include "uicore/dialogs.h"

namespace ui {
namespace {

HWND OwnerOf(Window* owner) { return owner && owner->IsAlive() ? owner->GetHWND() : nullptr; }

}  // namespace

int ShowMessageBox(Window* owner, const std::wstring& text, const std::wstring& caption, MsgBoxButtons buttons) {
  return uicore::ShowMessageBox(OwnerOf(owner), QString::fromStdWString(text), QString::fromStdWString(caption),
                                buttons == kMsgBoxOkCancel ? uicore::MessageButtons::OkCancel
                                                           : uicore::MessageButtons::Ok);
}

std::optional<std::wstring> ChooseFolder(Window* owner, const std::wstring& title, const std::wstring& startFolder) {
  std::optional<QString> folder = uicore::ChooseFolder(OwnerOf(owner), QString::fromStdWString(title),
                                                       QString::fromStdWString(startFolder));
  if (!folder) return std::nullopt;
  return folder->toStdWString();
}

}  // namespace ui
