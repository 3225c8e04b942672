/*
 * Builds a control tree from a parsed XML node. MakeControl picks a type from the element name,
 * ApplyAttributes applies the class and then the element's own attributes, and BuildChildren
 * recurses depth-first. The caller receives the root; each child is handed to its parent through
 * Container::Add.
 */
#include "ui/builder.h"

#include "ui/combo.h"
#include "ui/control.h"
#include "ui/label.h"

namespace ui {
namespace {

Control* MakeControl(const std::wstring& kind, const ControlFactory& factory) {
  if (kind == L"Control") return new Control;
  if (kind == L"Box") return new Box;
  if (kind == L"HBox") return new HBox;
  if (kind == L"VBox") return new VBox;
  if (kind == L"Label") return new Label;
  if (kind == L"Button") return new Button;
  if (kind == L"Combo") return new Combo;
  if (kind == L"ListContainerElement") return new ListContainerElement;
  // Kinds that are not built in go to the factory. With no factory, or one that returns null, the
  // element is unknown.
  return factory ? factory(kind) : nullptr;
}

void ApplyAttributes(Control& control, const uicore::XmlNode& node) {
  // The class first, so the element's own attributes win over it.
  if (node.HasAttr("class")) control.SetClass(node.Attr("class").toStdWString());
  // "class" is skipped here in any letter case, because it was already applied above.
  for (const auto& [name, value] : node.attributes)
    if (name.compare("class", Qt::CaseInsensitive) != 0) control.SetAttribute(name.toStdWString(), value.toStdWString());
}

void BuildChildren(Control& parent, const uicore::XmlNode& node, const ControlFactory& factory) {
  for (const auto& childNode : node.children) {
    Control* child = MakeControl(childNode->name.toStdWString(), factory);
    // Skipping here also drops the whole subtree under an unknown element.
    if (!child) continue;
    // Added before its attributes, which may place it in its parent.
    parent.Container::Add(child);
    ApplyAttributes(*child, *childNode);
    BuildChildren(*child, *childNode, factory);
  }
}

}  // namespace

Control* BuildControl(const uicore::XmlNode& node, const ControlFactory& factory) {
  Control* control = MakeControl(node.name.toStdWString(), factory);
  if (!control) return nullptr;
  // The root has no parent at this point, so its "halign" and "valign" find no box and change
  // nothing.
  ApplyAttributes(*control, node);
  BuildChildren(*control, node, factory);
  return control;
}

}  // namespace ui
