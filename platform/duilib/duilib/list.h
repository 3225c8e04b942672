// Lists: CListUI (a header and a scrolling body of rows), its header items,
// and the rows: label rows and container rows whose children sit in the
// header's columns. Rows tell their owner (a list or a combo) when chosen.
#pragma once

#include <functional>

#include "duilib/containers.h"
#include "duilib/label.h"

namespace DuiLib {

// Look of the rows, set on the owner with the "item…" attributes.
struct TListInfoUI {
  int nFont = -1;
  UINT uTextStyle = DT_VCENTER | DT_SINGLELINE;
  RECT rcTextPadding;
  DWORD dwTextColor = 0;
  DWORD dwBkColor = 0;
  DWORD dwSelectedTextColor = 0;
  DWORD dwSelectedBkColor = 0;
  DWORD dwHotTextColor = 0;
  DWORD dwHotBkColor = 0;
  DWORD dwDisabledTextColor = 0;
  bool bAlternateBk = false;
};

class IListOwnerUI {
 public:
  virtual ~IListOwnerUI() = default;
  virtual TListInfoUI* GetListInfo() = 0;
  virtual int GetCurSel() const = 0;
  virtual bool SelectItem(int iIndex, bool bTakeFocus = false, bool bTriggerEvent = true) = 0;
  // Header columns in the owner's coordinates (none for combos and trees).
  virtual std::vector<std::pair<int, int>> GetColumns() const { return {}; }
};

// Applies an "item…" attribute to list info; false when it is not one.
bool SetListInfoAttribute(TListInfoUI& info, const QString& name, const QString& value);

class CListElementUI : public CContainerUI {
  Q_OBJECT

 public:
  CListElementUI();
  void* GetInterface(const CDuiString& name) override;
  int GetIndex() const { return index_; }
  void SetIndex(int index) { index_ = index; }
  IListOwnerUI* GetOwner() const { return owner_; }
  void SetOwner(IListOwnerUI* owner) { owner_ = owner; }
  bool IsSelected() const { return IsSelectedState(); }
  virtual bool Select(bool bSelect = true, bool bTriggerEvent = true);
  bool Activate() override;
  void DoEvent(TEventUI& event) override;
  // "selected": the row is chosen (without notification) once it has an owner.
  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
  // Rows fill the list's width whatever fixed width they were given.
  QSize EstimateSize(QSize available) const override;

 protected:
  void PaintBkColor(HDC hDC) override;
  void PaintText(HDC hDC) override;
  IListOwnerUI* owner_ = nullptr;
  int index_ = -1;
};

class CListLabelElementUI : public CListElementUI {
  Q_OBJECT

 public:
  LPCTSTR GetClass() const override { return u"ListLabelElementUI"; }
  void* GetInterface(const CDuiString& name) override;
};

class CListContainerElementUI : public CListElementUI {
  Q_OBJECT

 public:
  CListContainerElementUI();
  LPCTSTR GetClass() const override { return u"ListContainerElementUI"; }
  void* GetInterface(const CDuiString& name) override;
  void Arrange() override;

 protected:
  void PaintText(HDC) override {}
};

class CListHeaderItemUI : public CLabelUI {
  Q_OBJECT

 public:
  CListHeaderItemUI();
  LPCTSTR GetClass() const override { return u"ListHeaderItemUI"; }
  void* GetInterface(const CDuiString& name) override;
};

class CListHeaderUI : public CHorizontalLayoutUI {
  Q_OBJECT

 public:
  LPCTSTR GetClass() const override { return u"ListHeaderUI"; }
  void* GetInterface(const CDuiString& name) override;
  // As tall as its tallest item when no height is given.
  QSize EstimateSize(QSize available) const override;
};

// The scrolling part of a list that holds the rows, top to bottom. A row
// becomes a shown widget (and an item of the core container) once it comes
// into view; rows never seen wait hidden, so a list of many thousand rows is
// built and laid out at the cost of the rows on screen. A deferred row is not
// even made until then (or until GetItemAt asks for it): it is room of a
// given height, and its maker builds it (told the row's index then).
class CListBodyUI : public CVerticalLayoutUI {
  Q_OBJECT

 public:
  using RowMaker = std::function<CControlUI*(int index)>;

  CListBodyUI();
  LPCTSTR GetClass() const override { return u"ListBodyUI"; }

  // Makes a deferred row first.
  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  int GetCount() const override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool bDoNotDestroy = false) override;
  void RemoveAll() override;
  // Null for rows not made yet.
  const std::vector<CControlUI*>& Rows() const { return rows_; }

  bool AddDeferredAt(int index, int height, RowMaker make);
  bool IsMade(int index) const;
  // Shows or hides a row that is not made yet; a made row is shown or
  // hidden as any control.
  void SetDeferredVisible(int index, bool visible);
  // Removes a row, made or not, without making it.
  bool RemoveRowAt(int index, bool bDoNotDestroy = false);

  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  void Arrange() override;
  // Scrolls so that the row is wholly in view.
  void EnsureVisible(int index);

 private:
  struct Deferred {
    RowMaker make;
    int height = 0;
    bool visible = true;
  };
  CControlUI* Make(size_t index);
  void ShowRow(CControlUI* row);
  void HideRow(CControlUI* row);
  // One layout pass over the rows; makes the rows that come into view.
  void ArrangeRows();
  std::vector<CControlUI*> rows_;
  std::vector<Deferred> deferred_;  // parallel to rows_; no maker once made
  std::vector<QRect> rowRects_;  // in content coordinates, from the last layout
  bool arranging_ = false;
  bool remeasure_ = false;
  // Parent of the rows not seen yet (and of hidden ones): hidden, so they
  // cost no show, paint or layout until they scroll in.
  uicore::Element* waiting_;
};

class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
  Q_OBJECT

 public:
  CListUI();
  LPCTSTR GetClass() const override { return u"ListUI"; }
  void* GetInterface(const CDuiString& name) override;

  CListHeaderUI* GetHeader() const { return header_; }
  CListBodyUI* GetList() const { return body_; }

  // Rows go to the body; a header replaces the header.
  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  int GetCount() const override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool bDoNotDestroy = false) override;
  bool RemoveAt(int index, bool bDoNotDestroy = false) override;
  void RemoveAll() override;

  TListInfoUI* GetListInfo() override { return &info_; }
  int GetCurSel() const override { return curSel_; }
  bool SelectItem(int iIndex, bool bTakeFocus = false, bool bTriggerEvent = true) override;
  std::vector<std::pair<int, int>> GetColumns() const override;
  void EnsureVisible(int index);

  void SetAttribute(const CDuiString& name, const CDuiString& value) override;

 protected:
  void Reindex(int from);
  void UpdateHeaderVisibility();
  bool headerHidden_ = false;
  CListHeaderUI* header_;
  CListBodyUI* body_;
  TListInfoUI info_;
  int curSel_ = -1;
};

}  // namespace DuiLib
