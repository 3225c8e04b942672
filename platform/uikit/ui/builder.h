// Builds controls from the kit's layout XML: element names are control
// kinds ("Box", "HBox", "VBox", "Control", "Label", "Button", "Combo"), or
// names the window's or the program's factory knows; elements of unknown
// names are left out with their children.
#pragma once

#include <functional>
#include <string>

#include "uicore/xml_node.h"

namespace ui {

class Control;

using ControlFactory = std::function<Control*(const std::wstring& elementName)>;

// The control of `node` with its children, or null when the kind is unknown.
Control* BuildControl(const uicore::XmlNode& node, const ControlFactory& factory);

}  // namespace ui
