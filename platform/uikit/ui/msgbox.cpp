/*
 * Shows the core's standard modal box for a kit window, with a null owner once the window is gone
 * and the two button sets mapped onto the core's.
 */
#include "ui/msgbox.h"

#include "uicore/dialogs.h"

namespace ui {

int ShowMessageBox(Window* owner, const std::wstring& text, const std::wstring& caption, MsgBoxButtons buttons) {
  HWND hwnd = owner && owner->IsAlive() ? owner->GetHWND() : nullptr;
  return uicore::ShowMessageBox(hwnd, QString::fromStdWString(text), QString::fromStdWString(caption),
                                buttons == kMsgBoxOkCancel ? uicore::MessageButtons::OkCancel
                                                           : uicore::MessageButtons::Ok);
}

}  // namespace ui
