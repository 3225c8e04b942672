/*
 * Wraps an editing host as a kit control. Text, enablement, focus and hint are forwarded to the
 * host. The host's change and Enter callbacks become "textchanged" and "return" notifications sent
 * through the control's paint manager. Layout attributes are mapped onto host settings, and look
 * changes are synced to the host. CEditUI answers to one more interface name.
 */
#include "duilib/edit.h"

#include "duilib/paint_manager.h"
#include "uicore/color.h"
#include "uicore/qtext.h"

namespace DuiLib {

using uicore::FromQ;
using uicore::ToQ;

CRichEditUI::CRichEditUI() : host_(this) {
  MutableTextStyle().valign = uicore::VAlign::Center;
  // The manager is looked up on every event, so a host event that arrives while the control has no
  // manager is dropped.
  host_.onChanged = [this] {
    if (CPaintManagerUI* pm = GetManager()) pm->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
  };
  host_.onReturn = [this] {
    if (CPaintManagerUI* pm = GetManager()) pm->SendNotify(this, DUI_MSGTYPE_RETURN);
  };
}

void* CRichEditUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"RichEdit") == 0) return this;
  return CControlUI::GetInterface(name);
}

CDuiString CRichEditUI::GetText() const { return FromQ(host_.Text()); }
void CRichEditUI::SetText(const CDuiString& text) { host_.SetText(ToQ(text)); }

void CRichEditUI::SetEnabled(bool enable) {
  CControlUI::SetEnabled(enable);
  host_.SetEnabled(enable);
}

void CRichEditUI::SetFocus() { host_.Focus(); }
void CRichEditUI::SetTipValue(const CDuiString& hint) { host_.SetHint(ToQ(hint)); }

void CRichEditUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // The base call runs first so that SyncLook reads the fonts and colours of the new manager.
  CControlUI::SetManager(manager, parent, init);
  host_.SyncLook();
}

void CRichEditUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  // Names are lowercased so that "MultiLine" and "multiline" match. Values keep their case.
  const QString n = ToQ(name).toLower();
  const QString v = ToQ(value);
  if (n == "multiline") {
    host_.SetMultiLine(uicore::ParseBool(v));
  } else if (n == "password") {
    host_.SetPassword(uicore::ParseBool(v));
  } else if (n == "readonly") {
    host_.SetReadOnly(uicore::ParseBool(v));
  } else if (n == "tipvalue" || n == "prompttext") {
    host_.SetHint(v);
  } else if (n == "tipvaluecolor" || n == "prompttextcolor") {
    host_.SetHintColor(uicore::ParseColor(v));
  } else if (n == "maxchar") {
    // QString::toInt yields 0 for non-numeric text, so "abc" calls SetMaxChars(0).
    host_.SetMaxChars(v.toInt());
  } else if (n == "numberonly") {
    host_.SetNumberOnly(uicore::ParseBool(v));
  } else if (n == "menu" || n == "contextmenu") {
    host_.SetContextMenu(uicore::ParseBool(v));
  } else if (n == "text") {
    SetText(value);
  } else {
    // The base control stores the look attribute before SyncLook runs; syncing earlier would copy
    // the old look to the host.
    CControlUI::SetAttribute(name, value);
    if (n == "font" || n == "textcolor" || n == "textpadding" || n == "align" || n == "style")
      host_.SyncLook();
  }
}

// Answers "Edit" itself, then falls through to "RichEdit", so either name finds the control.
void* CEditUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"Edit") == 0) return this;
  return CRichEditUI::GetInterface(name);
}

}  // namespace DuiLib
