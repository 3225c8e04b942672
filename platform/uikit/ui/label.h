// Label, Button and the combo's list item: controls with a text.
#pragma once

#include <string>

#include "ui/control.h"

namespace ui {

class Label : public Control {
 public:
  Label();
  std::wstring GetType() const override { return L"Label"; }

  void SetText(const std::wstring& text);
  std::wstring GetText() const;
  // Font by theme id ("system_12").
  void SetFont(const std::wstring& fontId);
  void SetStateTextColor(ControlStateType state, const std::wstring& color);
  void SetTextPadding(const UiRect& padding);
};

// A label that takes the mouse and reports "click".
class Button : public Label {
 public:
  Button();
  std::wstring GetType() const override { return L"Button"; }
};

// One row of a combo's list.
class ListContainerElement : public Button {
 public:
  ListContainerElement() = default;
  std::wstring GetType() const override { return L"ListContainerElement"; }
};

}  // namespace ui
