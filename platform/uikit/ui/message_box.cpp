/*
 * Fills the skinned box after its layout is built: caption and text go into the named labels, the
 * optional words replace the button texts, and each button closes the window with kIdOk or
 * kIdCancel. Enter and Esc close it the same way before the base sees the key.
 */
#include "ui/message_box.h"

#include "ui/label.h"

namespace ui {

MessageBoxForm::MessageBoxForm(std::wstring text, std::wstring caption, MsgBoxButtons buttons, MsgBoxLabels labels)
    : text_(std::move(text)), caption_(std::move(caption)), buttons_(buttons), labels_(std::move(labels)) {}

void MessageBoxForm::InitWindow() {
  SetWindowTitle(caption_);
  if (auto* title = dynamic_cast<Label*>(FindControl(L"title"))) title->SetText(caption_);
  if (auto* content = dynamic_cast<Label*>(FindControl(L"content"))) content->SetText(text_);
  if (Control* yes = FindControl(L"btn_yes")) {
    if (!labels_.ok.empty()) yes->SetText(QString::fromStdWString(labels_.ok));
    // A weak callback, so a click reaching a form already destroyed does nothing.
    yes->AttachClick(ToWeakCallback([this](EventArgs*) {
      Close(kIdOk);
      return true;
    }));
  }
  if (Control* no = FindControl(L"btn_no")) {
    // An Ok-only box hides btn_no; its click stays attached.
    if (buttons_ == kMsgBoxOk) no->SetVisible(false);
    if (!labels_.cancel.empty()) no->SetText(QString::fromStdWString(labels_.cancel));
    no->AttachClick(ToWeakCallback([this](EventArgs*) {
      Close(kIdCancel);
      return true;
    }));
  }
}

LRESULT MessageBoxForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == uicore::kWmKeyDown && (wp == WPARAM(uicore::kVkReturn) || wp == WPARAM(uicore::kVkEscape))) {
    Close(wp == WPARAM(uicore::kVkReturn) ? kIdOk : kIdCancel);
    // Returning here keeps the key from the base, so it also skips the message filters.
    return 1;
  }
  return WindowImplBase::HandleMessage(msg, wp, lp);
}

}  // namespace ui
