#include "duilib/tree.h"

#include "duilib/paint_manager.h"
#include "uicore/color.h"
#include "uicore/qtext.h"

namespace DuiLib {

using uicore::ToQ;

namespace {

constexpr int kIndentStep = 16;

// The folder button: its state is the node's expansion (selected: collapsed).
class TreeFolderButton : public COptionUI {
 public:
  explicit TreeFolderButton(CTreeNodeUI* node) : node_(node) {}
  void Selected(bool bSelected, bool bTriggerEvent = true) override {
    COptionUI::Selected(bSelected, bTriggerEvent);
    if (CTreeViewUI* tree = node_->GetTreeView()) tree->UpdateVisibility();
  }

 private:
  CTreeNodeUI* node_;
};

}  // namespace

CTreeNodeUI::CTreeNodeUI(CTreeNodeUI* parentNode)
    : parentNode_(parentNode),
      dotted_(new CLabelUI),
      folder_(new TreeFolderButton(this)),
      check_(new CCheckBoxUI),
      itemButton_(new COptionUI) {
  SetAcceptsRightClick(true);
  dotted_->SetFixedWidth(0);
  dotted_->SetVisible(false);
  dotted_->SetMouseEnabled(false);
  folder_->SetFixedWidth(16);
  folder_->SetFixedHeight(16);
  check_->SetFixedWidth(16);
  check_->SetFixedHeight(16);
  check_->SetVisible(false);
  itemButton_->SetAutoWidth(true);
  itemButton_->SetVisible(false);
  itemButton_->SetMouseEnabled(false);
  CListContainerElementUI::AddAt(dotted_, 0);
  CListContainerElementUI::AddAt(folder_, 1);
  CListContainerElementUI::AddAt(check_, 2);
  CListContainerElementUI::AddAt(itemButton_, 3);
  if (parentNode_) parentNode_->AddChildNode(this);
}

CTreeNodeUI::~CTreeNodeUI() = default;

void* CTreeNodeUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"TreeNode") == 0) return this;
  return CListContainerElementUI::GetInterface(name);
}

bool CTreeNodeUI::Add(CControlUI* control) {
  if (!control) return false;
  if (auto* node = static_cast<CTreeNodeUI*>(control->GetInterface(u"TreeNode"))) return AddChildNode(node);
  return CListContainerElementUI::AddAt(control, GetCount());
}

bool CTreeNodeUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  if (auto* node = static_cast<CTreeNodeUI*>(control->GetInterface(u"TreeNode"))) return AddChildNode(node);
  // Own controls always follow the four built-in ones.
  return CListContainerElementUI::AddAt(control, std::max(index, 4));
}

bool CTreeNodeUI::Remove(CControlUI* control, bool bDoNotDestroy) {
  if (auto* node = control ? static_cast<CTreeNodeUI*>(control->GetInterface(u"TreeNode")) : nullptr)
    return RemoveChildNode(node);
  return CListContainerElementUI::Remove(control, bDoNotDestroy);
}

bool CTreeNodeUI::AddChildNode(CTreeNodeUI* node) {
  if (!node || node == this) return false;
  if (std::find(children_.begin(), children_.end(), node) != children_.end()) return false;
  node->parentNode_ = this;
  children_.push_back(node);
  node->UpdateIndent();
  if (tree_) tree_->InsertChild(this, node);
  return true;
}

bool CTreeNodeUI::RemoveChildNode(CTreeNodeUI* node) {
  auto it = std::find(children_.begin(), children_.end(), node);
  if (it == children_.end()) return false;
  children_.erase(it);
  if (tree_) tree_->Remove(node);
  return true;
}

CTreeNodeUI* CTreeNodeUI::GetChildNode(int index) const {
  return index >= 0 && index < GetCountChild() ? children_[static_cast<size_t>(index)] : nullptr;
}

void CTreeNodeUI::SetTreeView(CTreeViewUI* tree) {
  tree_ = tree;
  if (tree) {
    SetVisibleFolderBtn(tree->GetVisibleFolderBtn());
    SetVisibleCheckBtn(tree->GetVisibleCheckBtn());
  }
}

int CTreeNodeUI::GetTreeLevel() const {
  int level = 0;
  for (CTreeNodeUI* p = parentNode_; p; p = p->parentNode_) ++level;
  return level;
}

void CTreeNodeUI::CollectDescendants(std::vector<CTreeNodeUI*>& out) const {
  for (CTreeNodeUI* child : children_) {
    out.push_back(child);
    child->CollectDescendants(out);
  }
}

void CTreeNodeUI::UpdateIndent() {
  const int indent = GetTreeLevel() * kIndentStep;
  dotted_->SetFixedWidth(indent);
  dotted_->SetVisible(indent > 0);
  for (CTreeNodeUI* child : children_) child->UpdateIndent();
}

bool CTreeNodeUI::IsExpanded() const { return !folder_->IsSelected(); }
void CTreeNodeUI::SetExpanded(bool expanded) { folder_->Selected(!expanded, false); }

bool CTreeNodeUI::IsVisibleByParents() const {
  for (CTreeNodeUI* p = parentNode_; p; p = p->parentNode_)
    if (!p->IsExpanded()) return false;
  return true;
}

void CTreeNodeUI::SetVisibleFolderBtn(bool visible) { folder_->SetVisible(visible); }
void CTreeNodeUI::SetVisibleCheckBtn(bool visible) { check_->SetVisible(visible); }
CDuiString CTreeNodeUI::GetItemText() const { return itemButton_->GetText(); }

void CTreeNodeUI::SetItemText(const CDuiString& text) {
  itemButton_->SetText(text);
  itemButton_->SetVisible(!text.IsEmpty());
}

bool CTreeNodeUI::IsCheckBoxSelected() const { return check_->IsSelected(); }
void CTreeNodeUI::SetCheckBoxSelected(bool selected) { check_->Selected(selected); }

void CTreeNodeUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  const QString n = ToQ(name).toLower();
  if (n == "text") {
    SetItemText(value);
  } else if (n == "horizattr") {
    ApplyAttributeList(value);
  } else if (n == "dotlineattr") {
    dotted_->ApplyAttributeList(value);
  } else if (n == "folderattr") {
    folder_->ApplyAttributeList(value);
  } else if (n == "checkboxattr") {
    check_->ApplyAttributeList(value);
  } else if (n == "itemattr") {
    itemButton_->ApplyAttributeList(value);
  } else if (n == "itemtextcolor") {
    itemButton_->SetTextColor(ColorToDword(uicore::ParseColor(ToQ(value))));
  } else if (n == "itemhottextcolor") {
    itemButton_->SetHotTextColor(ColorToDword(uicore::ParseColor(ToQ(value))));
  } else if (n == "selitemtextcolor") {
    itemButton_->SetSelectedTextColor(ColorToDword(uicore::ParseColor(ToQ(value))));
  } else if (n == "selitemhottextcolor") {
    itemButton_->SetColor(uicore::ColorSlot::SelectedText, uicore::ParseColor(ToQ(value)));
  } else {
    CListContainerElementUI::SetAttribute(name, value);
  }
}

void CTreeNodeUI::Arrange() {
  CListContainerElementUI::Arrange();
  // The small buttons sit in the middle of the row.
  for (COptionUI* b : {folder_, check_}) {
    if (b->isHidden()) continue;
    QRect g = b->geometry();
    if (b->Padding().top == 0 && g.height() < height()) b->move(g.left(), (height() - g.height()) / 2);
  }
}

void CTreeNodeUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_RBUTTONUP) {
    if (CPaintManagerUI* pm = GetManager()) pm->SendNotify(this, DUI_MSGTYPE_TREEITEMRCLICK);
    return;
  }
  if (event.Type == UIEVENT_DBLCLICK) {
    if (IsHasChild()) folder_->Selected(!folder_->IsSelected(), false);
    if (CPaintManagerUI* pm = GetManager()) pm->SendNotify(this, DUI_MSGTYPE_TREEITEMDBCLICK);
    return;
  }
  CListContainerElementUI::DoEvent(event);
}

CTreeViewUI::CTreeViewUI() = default;

void* CTreeViewUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"TreeView") == 0) return this;
  return CListUI::GetInterface(name);
}

bool CTreeViewUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CTreeViewUI::AddAt(CControlUI* control, int index) {
  auto* node = control ? static_cast<CTreeNodeUI*>(control->GetInterface(u"TreeNode")) : nullptr;
  if (!node) return CListUI::AddAt(control, index);
  if (!CListUI::AddAt(node, index)) return false;
  node->SetTreeView(this);
  std::vector<CTreeNodeUI*> below;
  node->CollectDescendants(below);
  int at = GetItemIndex(node) + 1;
  for (CTreeNodeUI* child : below) {
    CListUI::AddAt(child, at++);
    child->SetTreeView(this);
    child->UpdateIndent();
    child->SetVisible(child->IsVisibleByParents());
  }
  return true;
}

bool CTreeViewUI::InsertChild(CTreeNodeUI* parent, CTreeNodeUI* child) {
  if (GetItemIndex(parent) < 0) return false;
  // After the parent's last descendant other than the new child itself.
  std::vector<CTreeNodeUI*> below;
  parent->CollectDescendants(below);
  int at = GetItemIndex(parent) + 1;
  for (CTreeNodeUI* n : below)
    if (n != child && GetItemIndex(n) >= at) at = GetItemIndex(n) + 1;
  if (!CListUI::AddAt(child, at)) return false;
  child->SetTreeView(this);
  std::vector<CTreeNodeUI*> grand;
  child->CollectDescendants(grand);
  int next = GetItemIndex(child) + 1;
  for (CTreeNodeUI* g : grand) {
    CListUI::AddAt(g, next++);
    g->SetTreeView(this);
  }
  child->SetVisible(child->IsVisibleByParents());
  for (CTreeNodeUI* g : grand) g->SetVisible(g->IsVisibleByParents());
  return true;
}

bool CTreeViewUI::Remove(CControlUI* control, bool bDoNotDestroy) {
  auto* node = control ? static_cast<CTreeNodeUI*>(control->GetInterface(u"TreeNode")) : nullptr;
  if (!node) return CListUI::Remove(control, bDoNotDestroy);
  std::vector<CTreeNodeUI*> below;
  node->CollectDescendants(below);
  if (CTreeNodeUI* parent = node->GetParentNode()) {
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    node->SetParentNode(nullptr);
  }
  for (CTreeNodeUI* n : below) {
    n->tree_ = nullptr;
    CListUI::Remove(n, bDoNotDestroy);
  }
  node->tree_ = nullptr;
  return CListUI::Remove(node, bDoNotDestroy);
}

void CTreeViewUI::RemoveAll() { CListUI::RemoveAll(); }

void CTreeViewUI::UpdateVisibility() {
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* c = GetItemAt(i);
    if (auto* node = c ? static_cast<CTreeNodeUI*>(c->GetInterface(u"TreeNode")) : nullptr)
      node->SetVisible(node->IsVisibleByParents());
  }
}

void CTreeViewUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  const QString n = ToQ(name).toLower();
  if (n == "visiblefolderbtn")
    SetVisibleFolderBtn(uicore::ParseBool(ToQ(value)));
  else if (n == "visiblecheckbtn")
    SetVisibleCheckBtn(uicore::ParseBool(ToQ(value)));
  else
    CListUI::SetAttribute(name, value);
}

}  // namespace DuiLib
