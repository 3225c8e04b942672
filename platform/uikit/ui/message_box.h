// The kit's message box, skinned by the program: the layout "msgbox.xml" in
// the theme's folder "msgbox", with the labels "title" and "content", the
// buttons "btn_yes" and "btn_no" and the caption button "closebtn". Enter
// presses "btn_yes", Esc and the close button answer as "btn_no" does.
#pragma once

#include <string>

#include "ui/dialogs.h"
#include "ui/window_impl_base.h"

namespace ui {

class MessageBoxForm : public WindowImplBase {
 public:
  MessageBoxForm(std::wstring text, std::wstring caption, MsgBoxButtons buttons, MsgBoxLabels labels = {});

  std::wstring GetWindowClassName() const override { return L"MsgBox"; }
  std::wstring GetSkinFolder() override { return L"msgbox"; }
  std::wstring GetSkinFile() override { return L"msgbox.xml"; }
  void InitWindow() override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  const std::wstring text_;
  const std::wstring caption_;
  const MsgBoxButtons buttons_;
  const MsgBoxLabels labels_;
};

}  // namespace ui
