// The modal message box and the folder chooser, owned by a window of the
// kit. The box is the program's skinned one (message_box.h), Qt's box when
// the skin has none; the chooser is the core's. Tests answer them with
// uicore::ScriptMessageBoxAnswer and uicore::ScriptChooserAnswer.
#pragma once

#include <optional>
#include <string>

#include "ui/window_impl_base.h"

namespace ui {

enum MsgBoxButtons { kMsgBoxOk, kMsgBoxOkCancel };

// kIdOk, or kIdCancel for the cancel button and the box's close.
int ShowMessageBox(Window* owner, const std::wstring& text, const std::wstring& caption, MsgBoxButtons buttons);

// The chosen folder; nothing when the user cancels. The chooser opens at
// startFolder when one is given.
std::optional<std::wstring> ChooseFolder(Window* owner, const std::wstring& title,
                                         const std::wstring& startFolder = std::wstring());

}  // namespace ui
