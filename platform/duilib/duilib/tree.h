// Trees: CTreeViewUI is a list whose rows are CTreeNodeUI. A node row holds
// an indent, a folder button (expands and collapses its child nodes), a
// check button, an item button with the node's text, then any controls
// added to it; child nodes follow their parent in the list, indented.
// The four built-in pieces are items 0 to 3 of the node, but become widgets
// only once they are asked for or have something to show, so a tree of
// many thousand plain rows carries no empty buttons; until then the indent
// and a shown folder button are room kept at the row's left.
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

  // A node becomes a child node; any other control joins the row, after
  // the four built-in pieces.
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool bDoNotDestroy = false) override;
  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  int GetCount() const override;
  RECT GetInset() const override;
  void SetInset(RECT rc) override;
  bool AddChildNode(CTreeNodeUI* node);
  // Child nodes made only when they come into view or are asked for
  // (GetChildNode): `count` rows of `height` pixels, the i-th built by
  // make(i). For a node without child nodes; the deferred ones get none.
  using ChildMaker = std::function<CTreeNodeUI*(int)>;
  bool SetDeferredChildren(int count, int height, ChildMaker make);
  bool IsChildMade(int index) const;
  bool RemoveChildNode(CTreeNodeUI* node);
  int GetCountChild() const { return static_cast<int>(children_.size()); }
  CTreeNodeUI* GetChildNode(int index) const;
  CTreeNodeUI* GetParentNode() const { return parentNode_; }
  CTreeViewUI* GetTreeView() const { return tree_; }
  void SetTreeView(CTreeViewUI* tree);
  bool IsHasChild() const { return !children_.empty(); }
  int GetTreeLevel() const;
  // Every node below this one that is made, depth first.
  void CollectDescendants(std::vector<CTreeNodeUI*>& out) const;

  bool IsExpanded() const;
  void SetExpanded(bool expanded);
  bool IsVisibleByParents() const;

  COptionUI* GetFolderButton() const;
  COptionUI* GetCheckBox() const;
  COptionUI* GetItemButton() const;
  CLabelUI* GetDottedLine() const;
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
  enum Piece { kDotted, kFolder, kCheck, kItem, kPieces };
  // The built-in piece, made on first need (hence callable when const).
  CControlUI* Built(Piece piece) const;
  CControlUI* Existing(Piece piece) const;
  // How many of the pieces before `before` are widgets already.
  int ExistingPieces(int before = kPieces) const;
  // Item index in the core container of the first control added to the row.
  int FirstOwnItem() const { return ExistingPieces(); }
  // Look of the item button kept until it exists.
  void SetItemLook(const CDuiString& name, const CDuiString& value);
  void UpdateLeadRoom();
  CTreeNodeUI* MakeChild(int index);

  CTreeViewUI* tree_ = nullptr;
  CTreeNodeUI* parentNode_ = nullptr;
  std::vector<CTreeNodeUI*> children_;  // null: deferred, not made yet
  ChildMaker makeChild_;
  int deferredHeight_ = 0;
  mutable CLabelUI* dotted_ = nullptr;
  mutable COptionUI* folder_ = nullptr;
  mutable COptionUI* check_ = nullptr;
  mutable COptionUI* itemButton_ = nullptr;
  std::vector<std::pair<CDuiString, CDuiString>> itemLook_;
  int indent_ = 0;
  bool folderShown_ = true;
  bool checkShown_ = false;
  RECT inset_{};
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
  // Rows for the deferred children of a node in the tree.
  void AddDeferredRows(CTreeNodeUI* node);

  void SetVisibleFolderBtn(bool visible) { folderVisible_ = visible; }
  bool GetVisibleFolderBtn() const { return folderVisible_; }
  void SetVisibleCheckBtn(bool visible) { checkVisible_ = visible; }
  bool GetVisibleCheckBtn() const { return checkVisible_; }
  void SetAttribute(const CDuiString& name, const CDuiString& value) override;

 private:
  // Adds the rows of a node's descendants from `at`; returns the index after them.
  int AddDescendantRows(CTreeNodeUI* node, int at);
  void RemoveDescendantRows(CTreeNodeUI* node, bool bDoNotDestroy);
  bool folderVisible_ = true;
  bool checkVisible_ = false;
};

}  // namespace DuiLib
