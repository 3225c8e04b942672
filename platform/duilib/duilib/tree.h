// Trees: CTreeViewUI is a list whose rows are CTreeNodeUI. A node row holds
// an indent, a folder button (expands and collapses its child nodes), a
// check button, an item button with the node's text, then any controls
// added to it; child nodes follow their parent in the list, indented.
// A right click anywhere on a row sends "treeitemrclick" from the node.
#pragma once

#include "duilib/list.h"

namespace DuiLib {

class CTreeViewUI;

class CTreeNodeUI : public CListContainerElementUI {
  Q_OBJECT

 public:
  explicit CTreeNodeUI(CTreeNodeUI* parentNode = nullptr);
  ~CTreeNodeUI() override;
  LPCTSTR GetClass() const override { return u"TreeNodeUI"; }
  void* GetInterface(const CDuiString& name) override;

  // A node becomes a child node; any other control joins the row.
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool bDoNotDestroy = false) override;
  bool AddChildNode(CTreeNodeUI* node);
  bool RemoveChildNode(CTreeNodeUI* node);
  int GetCountChild() const { return static_cast<int>(children_.size()); }
  CTreeNodeUI* GetChildNode(int index) const;
  CTreeNodeUI* GetParentNode() const { return parentNode_; }
  CTreeViewUI* GetTreeView() const { return tree_; }
  void SetTreeView(CTreeViewUI* tree);
  bool IsHasChild() const { return !children_.empty(); }
  int GetTreeLevel() const;
  // Every node below this one, depth first.
  void CollectDescendants(std::vector<CTreeNodeUI*>& out) const;

  bool IsExpanded() const;
  void SetExpanded(bool expanded);
  bool IsVisibleByParents() const;

  COptionUI* GetFolderButton() const { return folder_; }
  COptionUI* GetCheckBox() const { return check_; }
  COptionUI* GetItemButton() const { return itemButton_; }
  CLabelUI* GetDottedLine() const { return dotted_; }
  void SetVisibleFolderBtn(bool visible);
  void SetVisibleCheckBtn(bool visible);
  CDuiString GetItemText() const;
  void SetItemText(const CDuiString& text);
  CDuiString GetText() const override { return GetItemText(); }
  void SetText(const CDuiString& text) override { SetItemText(text); }
  bool IsCheckBoxSelected() const;
  void SetCheckBoxSelected(bool selected);

  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
  void DoEvent(TEventUI& event) override;
  void Arrange() override;
  void UpdateIndent();
  void SetParentNode(CTreeNodeUI* parent) { parentNode_ = parent; }

 private:
  friend class CTreeViewUI;
  CTreeViewUI* tree_ = nullptr;
  CTreeNodeUI* parentNode_ = nullptr;
  std::vector<CTreeNodeUI*> children_;
  CLabelUI* dotted_;
  COptionUI* folder_;
  COptionUI* check_;
  COptionUI* itemButton_;
  DWORD selItemTextColor_ = 0;
};

class CTreeViewUI : public CListUI {
  Q_OBJECT

 public:
  CTreeViewUI();
  LPCTSTR GetClass() const override { return u"TreeViewUI"; }
  void* GetInterface(const CDuiString& name) override;

  // Adds a node with its child nodes (at the top level).
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool bDoNotDestroy = false) override;
  void RemoveAll() override;
  // Places a child node after its parent's last descendant.
  bool InsertChild(CTreeNodeUI* parent, CTreeNodeUI* child);
  // Shows or hides the rows below collapsed nodes.
  void UpdateVisibility();

  void SetVisibleFolderBtn(bool visible) { folderVisible_ = visible; }
  bool GetVisibleFolderBtn() const { return folderVisible_; }
  void SetVisibleCheckBtn(bool visible) { checkVisible_ = visible; }
  bool GetVisibleCheckBtn() const { return checkVisible_; }
  void SetAttribute(const CDuiString& name, const CDuiString& value) override;

 private:
  bool folderVisible_ = true;
  bool checkVisible_ = false;
};

}  // namespace DuiLib
