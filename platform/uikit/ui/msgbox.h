// A modal message box owned by a window of the kit (the core's standard
// box, which tests answer with uicore::ScriptMessageBoxAnswer).
#pragma once

#include <string>

#include "ui/window_impl_base.h"

namespace ui {

enum MsgBoxButtons { kMsgBoxOk, kMsgBoxOkCancel };

// kIdOk, or kIdCancel for the cancel button and the box's close.
int ShowMessageBox(Window* owner, const std::wstring& text, const std::wstring& caption, MsgBoxButtons buttons);

}  // namespace ui
