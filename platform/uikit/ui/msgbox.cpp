#include "ui/msgbox.h"

#include "ui/label.h"

namespace ui {
namespace {

std::function<int(const std::wstring&, const std::wstring&)>& AnswerHook() {
  static auto* hook = new std::function<int(const std::wstring&, const std::wstring&)>;
  return *hook;
}

// A plain box drawn in the kit's flat look: caption row, text, buttons.
class MessageBoxWindow : public Window {
 public:
  MessageBoxWindow(const std::wstring& text, const std::wstring& caption, MsgBoxButtons buttons)
      : text_(text), caption_(caption), buttons_(buttons) {}

  bool Build(Window* owner) {
    if (!CreateHost(owner ? owner->GetHWND() : nullptr, QString::fromStdWString(caption_))) return false;
    SetClassName("MessageBox");
    auto* root = new VBox;
    root->SetColor(uicore::ColorSlot::Bk, QColor(0xFFFFFFFFu));
    root->SetBorderSize(1);
    root->SetColor(uicore::ColorSlot::Border, QColor(0xFFBFC6CFu));

    auto* title = new Label;
    title->Element::SetText(QString::fromStdWString(caption_));
    title->Element::SetFixedHeight(32);
    title->Element::SetTextPadding({12, 0, 12, 0});
    title->SetColor(uicore::ColorSlot::Bk, QColor(0xFFF0F2F5u));
    root->Add(title);

    auto* body = new Label;
    body->Element::SetText(QString::fromStdWString(text_));
    body->Element::SetTextPadding({20, 10, 20, 10});
    body->MutableTextStyle().singleLine = false;
    body->MutableTextStyle().wordBreak = true;
    body->MutableTextStyle().ellipsis = false;
    root->Add(body);

    auto* row = new HBox;
    row->Element::SetFixedHeight(48);
    row->SetInset({0, 8, 12, 10});
    row->SetChildPadding(10);
    row->SetChildAlign(uicore::HAlign::Right);
    root->Add(row);
    row->Add(new Control);
    if (buttons_ == kMsgBoxOkCancel) AddButton(row, L"取消", kIdCancel, QColor(0xFFFFFFFFu), QColor(0xFF333333u));
    AddButton(row, L"确定", kIdOk, QColor(0xFF0076F6u), QColor(0xFFFFFFFFu));

    SetRoot(root);
    SetInitialSize({360, 170});
    uicore::Window::SetCaptionRect({0, 0, 0, 32});
    CenterWindow();
    return true;
  }

 protected:
  void OnFinalMessage() override { delete this; }

 private:
  void AddButton(HBox* row, const wchar_t* text, int result, QColor bk, QColor fg) {
    auto* button = new Button;
    button->Element::SetText(QString::fromWCharArray(text));
    button->SetName(result == kIdOk ? L"btnOK" : L"btnCancel");
    button->Element::SetFixedWidth(80);
    button->SetColor(uicore::ColorSlot::Bk, bk);
    button->SetColor(uicore::ColorSlot::HotBk, bk.darker(110));
    button->SetColor(uicore::ColorSlot::Text, fg);
    button->SetColor(uicore::ColorSlot::Border, QColor(0xFFBFC6CFu));
    button->SetBorderSize(1);
    button->SetBorderRound({4, 4});
    button->AttachClick(ToWeakCallback([this, result](EventArgs*) {
      Close(UINT(result));
      return true;
    }));
    row->Add(button);
  }

  std::wstring text_, caption_;
  MsgBoxButtons buttons_;
};

}  // namespace

int ShowMessageBox(Window* owner, const std::wstring& text, const std::wstring& caption, MsgBoxButtons buttons) {
  if (AnswerHook()) return AnswerHook()(text, caption);
  auto* box = new MessageBoxWindow(text, caption, buttons);
  if (!box->Build(owner)) {
    delete box;
    return kIdCancel;
  }
  int result = box->ShowModal();
  // Esc and the window manager's close end the loop without a button.
  return result == kIdOk ? kIdOk : kIdCancel;
}

void SetMessageBoxAnswer(std::function<int(const std::wstring&, const std::wstring&)> hook) {
  AnswerHook() = std::move(hook);
}

}  // namespace ui
