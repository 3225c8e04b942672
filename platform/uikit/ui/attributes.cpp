/*
 * Turns named layout attributes into calls on a Control; the names and values are strings taken
 * from XML or from theme classes. ApplyControlAttribute lowercases the name and dispatches on it.
 * The helpers in the anonymous namespace handle values that need parsing or that change more than
 * one setting: sizes, alignment words, line mode and image paths. ApplyAttributeList parses a
 * name="value" list and sends each pair through the same dispatch, in list order. Colours, fonts,
 * language text, class lists and image folders are looked up through GlobalManager.
 */
#include "ui/attributes.h"

#include "ui/control.h"
#include "ui/global_manager.h"
#include "uicore/attr_list.h"

namespace ui {
namespace {

using uicore::ColorSlot;
using uicore::ImageSlot;

// The core reads a size of 0 as "stretch"; a control written with a size of
// 0 takes no room at all, so it is left out of the layout.
void SetSize(Control& c, bool width, const QString& v) {
  // "auto" and "stretch" are matched ignoring case. Every other value goes through toInt, so text
  // that is not a number also gives 0.
  const bool autoSize = v.compare("auto", Qt::CaseInsensitive) == 0;
  const int fixed = autoSize || v.compare("stretch", Qt::CaseInsensitive) == 0 ? 0 : v.toInt();
  // Only a literal "0" hides the control. "stretch" and non-numeric text also reach this point
  // with fixed 0, but they fall through and are written as size 0, which means stretch. For
  // example, "auto" gives autoSize true and fixed 0, "120" gives fixed 120, and "0" hides the
  // control and returns before any size is set.
  if (!autoSize && fixed <= 0 && v.trimmed() == "0") {
    c.SetVisibleFlag(false);
    return;
  }
  // The auto flag is written together with the fixed size, so a later numeric value clears an
  // earlier "auto".
  if (width) {
    c.SetAutoWidth(autoSize);
    c.Element::SetFixedWidth(fixed);
  } else {
    c.SetAutoHeight(autoSize);
    c.Element::SetFixedHeight(fixed);
  }
}

void SetTextAlign(Control& c, const QString& v) {
  uicore::TextStyle& style = c.MutableTextStyle();
  // The value is split on commas, and each word is trimmed and lowercased. Unknown words are
  // skipped, and a later word for the same axis replaces an earlier one, so "left,right" ends as
  // right. "center" is horizontal only; vertical centring needs "vcenter".
  for (const QString& part : v.split(',', Qt::SkipEmptyParts)) {
    const QString word = part.trimmed().toLower();
    if (word == "left") style.halign = uicore::HAlign::Left;
    else if (word == "center" || word == "hcenter") style.halign = uicore::HAlign::Center;
    else if (word == "right") style.halign = uicore::HAlign::Right;
    else if (word == "top") style.valign = uicore::VAlign::Top;
    else if (word == "vcenter") style.valign = uicore::VAlign::Center;
    else if (word == "bottom") style.valign = uicore::VAlign::Bottom;
  }
  // Repaints the control, because the style was changed in place through MutableTextStyle rather
  // than through a setter.
  c.update();
}

// A box places its children as a whole: a child's own alignment sets it.
void SetPlaceInParent(Control& c, bool horizontal, const QString& v) {
  // Only a parent that is a uicore::Container can take the alignment. A control with no parent
  // yet, such as a root, drops the attribute; the builder therefore adds each child before
  // applying its attributes.
  auto* parent = dynamic_cast<uicore::Container*>(c.parentWidget());
  if (!parent) return;
  const QString word = v.toLower();
  // The alignment is written on the parent, not on this control. Any word other than "center" or
  // "right" gives Left, and any word other than "center" or "bottom" gives Top.
  if (horizontal)
    parent->SetChildAlign(word == "center" ? uicore::HAlign::Center
                          : word == "right" ? uicore::HAlign::Right
                                            : uicore::HAlign::Left);
  else
    parent->SetChildVAlign(word == "center" ? uicore::VAlign::Center
                           : word == "bottom" ? uicore::VAlign::Bottom
                                              : uicore::VAlign::Top);
}

// Text of several lines wraps at the control's width, as the kit measures it.
void SetSingleLine(Control& c, bool single) {
  // Word breaking is set as the inverse of single-line, so the two flags never agree.
  c.MutableTextStyle().singleLine = single;
  c.MutableTextStyle().wordBreak = !single;
}

// The path is resolved against the global current skin folder, not the window's folder that
// Control::ImageFolder prefers. A path is therefore taken relative to whatever skin folder is
// current when the attribute is applied.
QString Image(const QString& v) {
  return QString::fromStdWString(
      GlobalManager::ResolveImagePath(GlobalManager::CurrentSkinFolder(), v.toStdWString()));
}

}  // namespace

void ApplyControlAttribute(Control& c, const std::wstring& wname, const std::wstring& wvalue) {
  // Only the name is lowercased, so "BkColor" matches "bkcolor"; values keep their case.
  const QString name = QString::fromStdWString(wname).toLower();
  const QString v = QString::fromStdWString(wvalue);
  // The lambdas defer parsing, so only the branch that matches parses the value as edges or as a
  // colour.
  auto edges = [&] { return uicore::ParseEdges(v); };
  auto color = [&] { return GlobalManager::GetColor(wvalue); };

  // "margin" writes the element's Padding, the same setter Control::SetMargin uses, while
  // "padding" writes its Inset. "textid" shows the language text for the id, not the id itself. A
  // name that matches no branch falls through and is ignored.
  if (name == "name") c.SetName(wvalue);
  else if (name == "class") c.SetClass(wvalue);
  else if (name == "width") SetSize(c, true, v);
  else if (name == "height") SetSize(c, false, v);
  else if (name == "minwidth") c.SetMinWidth(v.toInt());
  else if (name == "minheight") c.SetMinHeight(v.toInt());
  else if (name == "maxwidth") c.SetMaxWidth(v.toInt());
  else if (name == "maxheight") c.SetMaxHeight(v.toInt());
  else if (name == "margin") c.SetPadding(edges());
  else if (name == "padding") c.SetInset(edges());
  else if (name == "childmargin") c.SetChildPadding(v.toInt());
  else if (name == "halign") SetPlaceInParent(c, true, v);
  else if (name == "valign") SetPlaceInParent(c, false, v);
  else if (name == "visible") c.SetVisibleFlag(uicore::ParseBool(v));
  else if (name == "enabled") c.SetEnabledFlag(uicore::ParseBool(v));
  else if (name == "mouse") c.SetMouseEnabled(uicore::ParseBool(v));
  else if (name == "float") c.SetFloat(uicore::ParseBool(v));
  else if (name == "bkcolor") c.SetColor(ColorSlot::Bk, color());
  else if (name == "hotcolor") c.SetColor(ColorSlot::HotBk, color());
  else if (name == "pushedcolor") c.SetColor(ColorSlot::PushedBk, color());
  else if (name == "selectedcolor") c.SetColor(ColorSlot::SelectedBk, color());
  else if (name == "disabledcolor") c.SetColor(ColorSlot::DisabledBk, color());
  else if (name == "bkimage") c.SetImage(ImageSlot::Bk, Image(v));
  else if (name == "normalimage") c.SetImage(ImageSlot::Normal, Image(v));
  else if (name == "hotimage") c.SetImage(ImageSlot::Hot, Image(v));
  else if (name == "pushedimage") c.SetImage(ImageSlot::Pushed, Image(v));
  else if (name == "disabledimage") c.SetImage(ImageSlot::Disabled, Image(v));
  else if (name == "foreimage") c.SetImage(ImageSlot::Fore, Image(v));
  else if (name == "bordersize") c.SetBorderSize(v.toInt());
  else if (name == "bordercolor") c.SetColor(ColorSlot::Border, color());
  else if (name == "borderround") c.SetBorderRound(uicore::ParseSize(v));
  else if (name == "text") c.Element::SetText(v);
  else if (name == "textid") c.Element::SetText(QString::fromStdWString(GlobalManager::GetLanguageText(wvalue)));
  else if (name == "font") c.SetFontId(GlobalManager::GetFontIndex(wvalue));
  else if (name == "normaltextcolor") c.SetColor(ColorSlot::Text, color());
  else if (name == "hottextcolor") c.SetColor(ColorSlot::HotText, color());
  else if (name == "pushedtextcolor") c.SetColor(ColorSlot::PushedText, color());
  else if (name == "selectedtextcolor") c.SetColor(ColorSlot::SelectedText, color());
  else if (name == "disabledtextcolor") c.SetColor(ColorSlot::DisabledText, color());
  else if (name == "textpadding") c.SetTextPadding(edges());
  else if (name == "align") SetTextAlign(c, v);
  else if (name == "endellipsis") c.MutableTextStyle().ellipsis = uicore::ParseBool(v);
  else if (name == "singleline") SetSingleLine(c, uicore::ParseBool(v));
  else if (name == "tooltip") c.setToolTip(v);
}

void ApplyAttributeList(Control& control, const std::wstring& list) {
  // Each pair goes through ApplyControlAttribute in list order, so for the plain setters a name
  // listed twice ends with its later value.
  for (const auto& [name, value] : uicore::ParseAttrList(QString::fromStdWString(list)))
    ApplyControlAttribute(control, name.toStdWString(), value.toStdWString());
}

}  // namespace ui
