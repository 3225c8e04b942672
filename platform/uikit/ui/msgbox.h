// A modal message box owned by a window of the kit.
#pragma once

#include <functional>
#include <string>

#include "ui/window_impl_base.h"

namespace ui {

enum MsgBoxButtons { kMsgBoxOk, kMsgBoxOkCancel };

// Shows the text under the caption and waits for the answer: kIdOk, or
// kIdCancel for the cancel button, Esc and the window's close.
int ShowMessageBox(Window* owner, const std::wstring& text, const std::wstring& caption, MsgBoxButtons buttons);

// Tests: answers every message box at once with what the hook returns
// (text and caption given); an empty hook shows them again.
void SetMessageBoxAnswer(std::function<int(const std::wstring& text, const std::wstring& caption)> hook);

}  // namespace ui
