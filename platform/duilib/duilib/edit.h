// Edit controls over a real QLineEdit / QTextEdit: RichEdit (one or several
// lines) and Edit. "textchanged" is sent for typed and programmatic changes,
// never re-entered while its handler runs; "return" on Enter.
#pragma once

#include "duilib/control.h"
#include "uicore/edit_box.h"

namespace DuiLib {

// The read-only, password, multi-line, length and selection calls forward to host_, the
// uicore::EditHost, so the host holds that state rather than the control.
class CRichEditUI : public CControlUI {
  Q_OBJECT

 public:
  CRichEditUI();
  LPCTSTR GetClass() const override { return u"RichEditUI"; }
  void* GetInterface(const CDuiString& name) override;

  CDuiString GetText() const override;
  void SetText(const CDuiString& text) override;
  void SetEnabled(bool enable = true) override;
  void SetFocus() override;
  bool IsReadOnly() const { return host_.IsReadOnly(); }
  void SetReadOnly(bool readOnly = true) { host_.SetReadOnly(readOnly); }
  bool IsPasswordMode() const { return host_.IsPassword(); }
  void SetPasswordMode(bool password) { host_.SetPassword(password); }
  bool IsMultiLine() const { return host_.IsMultiLine(); }
  void SetMultiLine(bool multi) { host_.SetMultiLine(multi); }
  void SetTipValue(const CDuiString& hint);
  void SetMaxChar(int max) { host_.SetMaxChars(max); }
  // The long positions are narrowed with static_cast<int> before they reach the host.
  void SetSel(long start, long end) { host_.SetSel(static_cast<int>(start), static_cast<int>(end)); }
  void SetSelAll() { host_.SelectAll(); }
  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  // Gives callers the host itself, for settings these wrappers do not cover.
  uicore::EditHost& Host() { return host_; }

 protected:
  // On each resize the host lays itself out again, so its editor keeps matching the control's new
  // size.
  void resizeEvent(QResizeEvent*) override { host_.Relayout(); }
  // Draws nothing: the control's own text stage stays empty, since the host's editor shows the
  // text.
  void PaintText(HDC) override {}
  // The host's look is synced again each time the control is shown.
  void showEvent(QShowEvent*) override { host_.SyncLook(); }

 private:
  uicore::EditHost host_;
};

// Adds only its own class name and interface query to CRichEditUI.
class CEditUI : public CRichEditUI {
  Q_OBJECT

 public:
  LPCTSTR GetClass() const override { return u"EditUI"; }
  void* GetInterface(const CDuiString& name) override;
  void SetPasswordChar(char16_t) {}
};

}  // namespace DuiLib
