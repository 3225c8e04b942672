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

// Words for the buttons in place of "确定" and "取消", where an answer is
// more than a yes or no; empty keeps the word. The skinned box shows them.
struct MsgBoxLabels {
  std::wstring ok;
  std::wstring cancel;
};

// kIdOk, or kIdCancel for the cancel button and the box's close.
int ShowMessageBox(Window* owner, const std::wstring& text, const std::wstring& caption, MsgBoxButtons buttons,
                   const MsgBoxLabels& labels = {});

// The chosen folder; nothing when the user cancels. The chooser opens at
// startFolder when one is given; with `listFiles` it shows the folders'
// files too.
std::optional<std::wstring> ChooseFolder(Window* owner, const std::wstring& title,
                                         const std::wstring& startFolder = std::wstring(), bool listFiles = false);

}  // namespace ui
