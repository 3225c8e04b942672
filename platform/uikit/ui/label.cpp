/*
 * Label turns the kit's wide strings, theme font ids and colour names into the core element's
 * text, font number and colour slots; Button only adds mouse input, double clicks as presses, and
 * centred text.
 */
#include "ui/label.h"

#include "ui/global_manager.h"

namespace ui {

Label::Label() { MutableTextStyle().ellipsis = true; }

void Label::SetText(const std::wstring& text) { Element::SetText(QString::fromStdWString(text)); }

std::wstring Label::GetText() const { return Text().toStdWString(); }

void Label::SetFont(const std::wstring& fontId) { SetFontId(GlobalManager::GetFontIndex(fontId)); }

void Label::SetStateTextColor(ControlStateType state, const std::wstring& color) {
  // Indexed by ControlStateType, so the slots follow its order Normal, Hot, Pushed, Disabled;
  // state must be one of the four.
  static const uicore::ColorSlot kSlots[] = {uicore::ColorSlot::Text, uicore::ColorSlot::HotText,
                                            uicore::ColorSlot::PushedText, uicore::ColorSlot::DisabledText};
  SetColor(kSlots[state], GlobalManager::GetColor(color));
  // Colour changes take effect on the next paint, so a repaint is asked for here.
  update();
}

void Label::SetTextPadding(const UiRect& p) { Element::SetTextPadding({p.left, p.top, p.right, p.bottom}); }

Button::Button() {
  SetAcceptsMouse(true);
  SetDoubleClickPresses(true);
  MutableTextStyle().halign = uicore::HAlign::Center;
}

}  // namespace ui
