// The layout attributes of the kit's XML, applied to a control.
#pragma once

#include <string>

namespace ui {

class Control;

// One attribute. Sizes: a number, "auto" (from the text) or "stretch"; a
// size of 0 leaves the control out of the layout;
// edges "l,t,r,b"; colours by theme name or "#AARRGGBB"; images relative to
// the skin folder. "halign"/"valign" place the control in its parent box.
// Unknown names are ignored.
void ApplyControlAttribute(Control& control, const std::wstring& name, const std::wstring& value);

// A list as a theme class holds it: name="value" pairs.
void ApplyAttributeList(Control& control, const std::wstring& list);

}  // namespace ui
