// Text controls: Label, Text (several lines), Button, Option (radio with a
// group, check box without), CheckBox and Progress.
#pragma once

#include "duilib/control.h"

namespace DuiLib {

class CLabelUI : public CControlUI {
  Q_OBJECT

 public:
  CLabelUI();
  LPCTSTR GetClass() const override { return u"LabelUI"; }
  void* GetInterface(const CDuiString& name) override;
};

class CTextUI : public CLabelUI {
  Q_OBJECT

 public:
  CTextUI();
  LPCTSTR GetClass() const override { return u"TextUI"; }
  void* GetInterface(const CDuiString& name) override;
};

class CButtonUI : public CLabelUI {
  Q_OBJECT

 public:
  CButtonUI();
  LPCTSTR GetClass() const override { return u"ButtonUI"; }
  void* GetInterface(const CDuiString& name) override;
  // Sends "click"; false when the button is hidden or disabled.
  bool Activate() override;
  void DoEvent(TEventUI& event) override;
  void SetNormalImage(const CDuiString& image);
  void SetHotImage(const CDuiString& image);
  void SetPushedImage(const CDuiString& image);
  void SetDisabledImage(const CDuiString& image);
  void SetHotBkColor(DWORD color);
  void SetHotTextColor(DWORD color);
  void SetPushedTextColor(DWORD color);
};

class COptionUI : public CButtonUI {
  Q_OBJECT

 public:
  COptionUI();
  ~COptionUI() override;
  LPCTSTR GetClass() const override { return u"OptionUI"; }
  void* GetInterface(const CDuiString& name) override;

  CDuiString GetGroup() const { return group_; }
  void SetGroup(const CDuiString& group);
  bool IsSelected() const { return IsSelectedState(); }
  // Changes the state; with bTriggerEvent every option whose state changes
  // sends "selectchanged" once. Selecting a grouped option clears the others.
  virtual void Selected(bool bSelected, bool bTriggerEvent = true);
  // "click" first, then the state changes: a grouped option becomes
  // selected, an ungrouped one toggles.
  bool Activate() override;
  void SetSelectedImage(const CDuiString& image);
  void SetSelectedTextColor(DWORD color);
  void SetSelectedBkColor(DWORD color);

  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  void SetAttribute(const CDuiString& name, const CDuiString& value) override;

 private:
  void Register();
  void Unregister();
  CDuiString group_;
  HWND groupWindow_ = nullptr;
};

class CCheckBoxUI : public COptionUI {
  Q_OBJECT

 public:
  LPCTSTR GetClass() const override { return u"CheckBoxUI"; }
  void* GetInterface(const CDuiString& name) override;
  void SetCheck(bool bCheck, bool bTriggerEvent = true) { Selected(bCheck, bTriggerEvent); }
  bool GetCheck() const { return IsSelected(); }
};

class CProgressUI : public CLabelUI {
  Q_OBJECT

 public:
  CProgressUI();
  LPCTSTR GetClass() const override { return u"ProgressUI"; }
  void* GetInterface(const CDuiString& name) override;
  bool IsHorizontal() const { return horizontal_; }
  void SetHorizontal(bool h) { horizontal_ = h; update(); }
  int GetMinValue() const { return min_; }
  void SetMinValue(int v) { min_ = v; update(); }
  int GetMaxValue() const { return max_; }
  void SetMaxValue(int v) { max_ = v; update(); }
  int GetValue() const { return value_; }
  void SetValue(int v);
  void SetForeImage(const CDuiString& image) { foreImage_ = image; update(); }
  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
  void PaintStatusImage(HDC hDC) override;

 private:
  bool horizontal_ = true;
  int min_ = 0, max_ = 100, value_ = 0;
  CDuiString foreImage_;
};

}  // namespace DuiLib
