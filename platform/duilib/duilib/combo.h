// CComboUI: a drop-down choice. Its rows are list elements kept inside the
// combo but shown only in the drop-down window; the combo shows the chosen
// row's text, or its own text while nothing is chosen.
#pragma once

#include "duilib/list.h"

namespace DuiLib {

class CComboUI : public CContainerUI, public IListOwnerUI {
  Q_OBJECT

 public:
  CComboUI();
  ~CComboUI() override;
  LPCTSTR GetClass() const override { return u"ComboUI"; }
  void* GetInterface(const CDuiString& name) override;

  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool bDoNotDestroy = false) override;
  bool RemoveAt(int index, bool bDoNotDestroy = false) override;
  void RemoveAll() override;

  CDuiString GetText() const override;
  TListInfoUI* GetListInfo() override { return &info_; }
  int GetCurSel() const override { return curSel_; }
  // Sends "itemselect" (wParam new index, lParam old) when the choice changes.
  bool SelectItem(int iIndex, bool bTakeFocus = false, bool bTriggerEvent = true) override;
  SIZE GetDropBoxSize() const { return dropSize_; }
  void SetDropBoxSize(SIZE size) { dropSize_ = size; }
  // Opens the drop-down under the combo.
  bool Activate() override;
  void DoEvent(TEventUI& event) override;
  bool IsDropped() const;
  void CloseDropDown();

  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
  void Arrange() override;

 protected:
  void PaintText(HDC hDC) override;

 private:
  void Reindex();
  TListInfoUI info_;
  int curSel_ = -1;
  SIZE dropSize_{0, 150};
  HWND drop_ = nullptr;
};

}  // namespace DuiLib
