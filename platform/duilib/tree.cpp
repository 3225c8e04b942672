/*
 * Builds a tree on top of the list. Each CTreeNodeUI is one list row that holds lazily built
 * pieces (indent line, folder button, check box, item button) ahead of its own controls, and it
 * keeps parent and child links. CTreeViewUI keeps each node's subtree in the rows directly after
 * it. Public item indices always reserve the first kPieces slots for the pieces, which are built
 * on first request, while the underlying container holds only those already made. Children can be
 * deferred: the list holds placeholder rows, and a child node is made by a maker only when its row
 * is first asked for.
 */
#include "duilib/tree.h"

#include "duilib/paint_manager.h"
#include "uicore/color.h"
#include "uicore/qtext.h"

namespace DuiLib {

using uicore::ToQ;

namespace {

// Indent per tree level in pixels: level 2 gives 32.
constexpr int kIndentStep = 16;

// The folder button: its state is the node's expansion (selected: collapsed).
class TreeFolderButton : public COptionUI {
 public:
  explicit TreeFolderButton(CTreeNodeUI* node) : node_(node) {}
  // Any change of state, with or without an event, makes the owning tree recompute which rows are
  // shown; selected means collapsed.
  void Selected(bool bSelected, bool bTriggerEvent = true) override {
    COptionUI::Selected(bSelected, bTriggerEvent);
    if (CTreeViewUI* tree = node_->GetTreeView()) tree->UpdateVisibility();
  }

 private:
  CTreeNodeUI* node_;
};

}  // namespace

// A given parent takes the new node as its child at once, so the node gets its indent and, if the
// parent is in a tree, its row.
CTreeNodeUI::CTreeNodeUI(CTreeNodeUI* parentNode) : parentNode_(parentNode) {
  SetAcceptsRightClick(true);
  if (parentNode_) parentNode_->AddChildNode(this);
}

CTreeNodeUI::~CTreeNodeUI() = default;

void* CTreeNodeUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"TreeNode") == 0) return this;
  return CListContainerElementUI::GetInterface(name);
}

// Returns the piece's widget if made, else null; any value not matched falls to the item button.
CControlUI* CTreeNodeUI::Existing(Piece piece) const {
  switch (piece) {
    case kDotted: return dotted_;
    case kFolder: return folder_;
    case kCheck: return check_;
    default: return itemButton_;
  }
}

// Counts made pieces with a lower Piece value. Built uses this as the insertion index, so made
// pieces stay in Piece order whatever order they are built in. Example: with only the pieces of
// values 0 and 2 made, the piece of value 3 goes in at 2.
int CTreeNodeUI::ExistingPieces(int before) const {
  int n = 0;
  for (int p = 0; p < before; ++p) n += Existing(static_cast<Piece>(p)) ? 1 : 0;
  return n;
}

// Makes the piece on its first request, even from const getters, inserts it among the made pieces,
// and drops the inset room that stood in for it.
CControlUI* CTreeNodeUI::Built(Piece piece) const {
  if (CControlUI* c = Existing(piece)) return c;
  auto* self = const_cast<CTreeNodeUI*>(this);
  CControlUI* made = nullptr;
  switch (piece) {
    case kDotted:
      dotted_ = new CLabelUI;
      // The indent line starts at the node's current indent and is hidden at level 0.
      dotted_->SetFixedWidth(indent_);
      dotted_->SetVisible(indent_ > 0);
      dotted_->SetMouseEnabled(false);
      made = dotted_;
      break;
    case kFolder:
      folder_ = new TreeFolderButton(self);
      folder_->SetFixedWidth(16);
      folder_->SetFixedHeight(16);
      folder_->SetVisible(folderShown_);
      made = folder_;
      break;
    case kCheck:
      check_ = new CCheckBoxUI;
      check_->SetFixedWidth(16);
      check_->SetFixedHeight(16);
      check_->SetVisible(checkShown_);
      made = check_;
      break;
    default:
      itemButton_ = new COptionUI;
      itemButton_->SetAutoWidth(true);
      // Hidden until SetItemText gives it non-empty text.
      itemButton_->SetVisible(false);
      itemButton_->SetMouseEnabled(false);
      made = itemButton_;
      break;
  }
  // Added through the base class, which bypasses this class's AddAt, since that AddAt places
  // controls after the pieces.
  self->CListContainerElementUI::AddAt(made, ExistingPieces(piece));
  if (piece == kItem) {
    // Colours set before the button existed are replayed now; itemButton_ is already set, so
    // SetItemLook applies them instead of queueing them again.
    for (const auto& [name, value] : std::vector(itemLook_)) self->SetItemLook(name, value);
    self->itemLook_.clear();
  }
  // The new widget now takes its own width, so the inset room reserved for it must go.
  self->UpdateLeadRoom();
  return made;
}

COptionUI* CTreeNodeUI::GetFolderButton() const { return static_cast<COptionUI*>(Built(kFolder)); }
COptionUI* CTreeNodeUI::GetCheckBox() const { return static_cast<COptionUI*>(Built(kCheck)); }
COptionUI* CTreeNodeUI::GetItemButton() const { return static_cast<COptionUI*>(Built(kItem)); }
CLabelUI* CTreeNodeUI::GetDottedLine() const { return static_cast<CLabelUI*>(Built(kDotted)); }

void CTreeNodeUI::UpdateLeadRoom() {
  // The indent and a shown folder button that are no widgets yet, each with
  // the row's child padding after it as the widget would have.
  int room = 0;
  if (!dotted_ && indent_ > 0) room += indent_ + ChildPadding();
  if (!folder_ && folderShown_) room += 16 + ChildPadding();
  // The caller's inset_ is kept apart, and the room is added to its left. Example: indent 32, an
  // unbuilt shown folder, child padding 4 and inset left 2 give 2 + 36 + 20 = 58.
  uicore::Container::SetInset({inset_.left + room, inset_.top, inset_.right, inset_.bottom});
}

// Reports the inset as set, without the room added for unbuilt pieces.
RECT CTreeNodeUI::GetInset() const { return inset_; }

void CTreeNodeUI::SetInset(RECT rc) {
  inset_ = rc;
  UpdateLeadRoom();
}

// Indices below kPieces name pieces and build them. Later indices are shifted to where own
// controls start in the container: if they start at container index 1, index kPieces maps to 1.
CControlUI* CTreeNodeUI::GetItemAt(int index) const {
  if (index < 0) return nullptr;
  if (index < kPieces) return Built(static_cast<Piece>(index));
  return CListContainerElementUI::GetItemAt(index - kPieces + FirstOwnItem());
}

// Own controls map back by the inverse of GetItemAt's shift; a control that is not found gives -1.
int CTreeNodeUI::GetItemIndex(CControlUI* control) const {
  for (int p = 0; p < kPieces; ++p)
    if (control && control == Existing(static_cast<Piece>(p))) return p;
  const int at = IndexOf(control);
  return at < 0 ? -1 : at - FirstOwnItem() + kPieces;
}

bool CTreeNodeUI::SetItemIndex(CControlUI* control, int index) {
  // Pieces keep their place. Moving a piece, moving a control that is not found (-1), or moving
  // anything into a piece slot is refused.
  if (GetItemIndex(control) < kPieces || index < kPieces) return false;
  return uicore::Container::SetItemIndex(control, index - kPieces + FirstOwnItem());
}

// Counts every piece, made or not, plus the own controls, to match the index space of GetItemAt.
int CTreeNodeUI::GetCount() const { return Count() - FirstOwnItem() + kPieces; }

bool CTreeNodeUI::Add(CControlUI* control) {
  if (!control) return false;
  // Child nodes never go inside the row; they become tree children with rows of their own in the
  // list.
  if (auto* node = qobject_cast<CTreeNodeUI*>(control)) return AddChildNode(node);
  return CListContainerElementUI::AddAt(control, Count());
}

bool CTreeNodeUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  if (auto* node = qobject_cast<CTreeNodeUI*>(control)) return AddChildNode(node);
  // Own controls always follow the four built-in ones.
  return CListContainerElementUI::AddAt(control, std::max(index, int{kPieces}) - kPieces + FirstOwnItem());
}

// Child nodes go through RemoveChildNode, which does not use bDoNotDestroy.
bool CTreeNodeUI::Remove(CControlUI* control, bool bDoNotDestroy) {
  if (auto* node = control ? qobject_cast<CTreeNodeUI*>(control) : nullptr)
    return RemoveChildNode(node);
  return CListContainerElementUI::Remove(control, bDoNotDestroy);
}

bool CTreeNodeUI::AddChildNode(CTreeNodeUI* node) {
  // Refused for null, for itself, for a node with deferred children, and for a child of a deferred
  // parent, because deferred children must stay consecutive rows right after their parent with
  // nothing under them. A node already among the children is also refused.
  if (!node || node == this || makeChild_ || (parentNode_ && parentNode_->makeChild_)) return false;
  if (std::find(children_.begin(), children_.end(), node) != children_.end()) return false;
  // A node with children needs its folder button to open and close.
  Built(kFolder);
  node->parentNode_ = this;
  children_.push_back(node);
  // The indent follows the new level for the node and its whole made subtree.
  node->UpdateIndent();
  // Only a parent already in a tree gives the child a row now; otherwise the rows come when the
  // parent is added to the list.
  if (tree_) tree_->InsertChild(this, node);
  return true;
}

// Gives a childless node count children that make supplies on demand, with rows height high until
// made. Refused if children exist, count is not positive, make is empty, or this node is itself
// the child of a deferred parent.
bool CTreeNodeUI::SetDeferredChildren(int count, int height, ChildMaker make) {
  if (!children_.empty() || count <= 0 || !make || (parentNode_ && parentNode_->makeChild_)) return false;
  Built(kFolder);
  // Null slots mark children not made yet.
  children_.assign(static_cast<size_t>(count), nullptr);
  makeChild_ = std::move(make);
  deferredHeight_ = height;
  if (tree_) tree_->AddDeferredRows(this);
  return true;
}

// True only for an index in range whose child has been made.
bool CTreeNodeUI::IsChildMade(int index) const {
  return index >= 0 && index < GetCountChild() && children_[static_cast<size_t>(index)];
}

// Calls the maker at most once per made child and caches the result; a null result leaves the slot
// empty, so a later call asks again.
CTreeNodeUI* CTreeNodeUI::MakeChild(int index) {
  if (index < 0 || index >= GetCountChild()) return nullptr;
  CTreeNodeUI*& child = children_[static_cast<size_t>(index)];
  if (child) return child;
  CTreeNodeUI* made = makeChild_(index);
  if (!made) return nullptr;
  child = made;
  made->parentNode_ = this;
  made->UpdateIndent();
  // A child made after its row exists takes the tree's button settings and is hidden if any
  // ancestor is collapsed.
  if (tree_) made->SetTreeView(tree_);
  made->SetVisible(made->IsVisibleByParents());
  return made;
}

// Only direct children are removed; in a tree, their row and their subtree's rows go too.
bool CTreeNodeUI::RemoveChildNode(CTreeNodeUI* node) {
  auto it = std::find(children_.begin(), children_.end(), node);
  if (it == children_.end()) return false;
  children_.erase(it);
  if (tree_) tree_->Remove(node);
  return true;
}

CTreeNodeUI* CTreeNodeUI::GetChildNode(int index) const {
  if (index < 0 || index >= GetCountChild()) return nullptr;
  if (CTreeNodeUI* child = children_[static_cast<size_t>(index)]) return child;
  auto* self = const_cast<CTreeNodeUI*>(this);
  // In a tree the list makes the row, so that it takes its place there.
  const int at = tree_ ? tree_->GetItemIndex(self) : -1;
  // Deferred children sit in consecutive rows after the parent, so child index maps to row at + 1
  // + index: with the parent at row 10, child 2 is row 13. Asking the list for that row runs the
  // maker that AddDeferredRows set up, so the row takes its place there.
  if (at >= 0) tree_->GetItemAt(at + 1 + index);
  else self->MakeChild(index);
  // Still null if the maker returned nothing.
  return children_[static_cast<size_t>(index)];
}

// A node taken into a tree adopts the tree's folder and check button visibility.
void CTreeNodeUI::SetTreeView(CTreeViewUI* tree) {
  tree_ = tree;
  if (tree) {
    SetVisibleFolderBtn(tree->GetVisibleFolderBtn());
    SetVisibleCheckBtn(tree->GetVisibleCheckBtn());
  }
}

// Counts ancestors: a root is 0 and its child is 1.
int CTreeNodeUI::GetTreeLevel() const {
  int level = 0;
  for (CTreeNodeUI* p = parentNode_; p; p = p->parentNode_) ++level;
  return level;
}

// Appends made descendants depth first, each before its own subtree, so the order matches their
// rows; unmade deferred slots are skipped.
void CTreeNodeUI::CollectDescendants(std::vector<CTreeNodeUI*>& out) const {
  for (CTreeNodeUI* child : children_) {
    if (!child) continue;
    out.push_back(child);
    child->CollectDescendants(out);
  }
}

// Example: a node at level 3 gets indent 48.
void CTreeNodeUI::UpdateIndent() {
  indent_ = GetTreeLevel() * kIndentStep;
  if (dotted_) {
    dotted_->SetFixedWidth(indent_);
    dotted_->SetVisible(indent_ > 0);
  }
  UpdateLeadRoom();
  // Children follow, since their level depends on this one.
  for (CTreeNodeUI* child : children_)
    if (child) child->UpdateIndent();
}

// A node without a folder button counts as expanded, since nothing can have collapsed it.
bool CTreeNodeUI::IsExpanded() const { return !folder_ || !folder_->IsSelected(); }

void CTreeNodeUI::SetExpanded(bool expanded) {
  // Expanding without a folder button needs nothing, while collapsing builds the button. No event
  // is triggered, but TreeFolderButton still refreshes the tree's visibility.
  if (expanded && !folder_) return;
  GetFolderButton()->Selected(!expanded, false);
}

// Hidden if any ancestor is collapsed, however far up.
bool CTreeNodeUI::IsVisibleByParents() const {
  for (CTreeNodeUI* p = parentNode_; p; p = p->parentNode_)
    if (!p->IsExpanded()) return false;
  return true;
}

// While the button is unbuilt, its width is reserved as inset room when shown, so UpdateLeadRoom
// runs either way.
void CTreeNodeUI::SetVisibleFolderBtn(bool visible) {
  folderShown_ = visible;
  if (folder_) folder_->SetVisible(visible);
  UpdateLeadRoom();
}

void CTreeNodeUI::SetVisibleCheckBtn(bool visible) {
  checkShown_ = visible;
  // The check box is built only to show it; hiding one that does not exist just records the choice
  // for when it is built.
  if (visible || check_) GetCheckBox()->SetVisible(visible);
}

CDuiString CTreeNodeUI::GetItemText() const { return itemButton_ ? itemButton_->GetText() : CDuiString(); }

void CTreeNodeUI::SetItemText(const CDuiString& text) {
  // Empty text on a node without an item button builds nothing; otherwise the button shows only
  // while its text is non-empty.
  if (text.IsEmpty() && !itemButton_) return;
  GetItemButton()->SetText(text);
  itemButton_->SetVisible(!text.IsEmpty());
}

bool CTreeNodeUI::IsCheckBoxSelected() const { return check_ && check_->IsSelected(); }

void CTreeNodeUI::SetCheckBoxSelected(bool selected) {
  if (selected || check_) GetCheckBox()->Selected(selected);
}

void CTreeNodeUI::SetItemLook(const CDuiString& name, const CDuiString& value) {
  if (!itemButton_) {
    // Queued until the item button is built; Built then replays the queue in order.
    itemLook_.emplace_back(name, value);
    return;
  }
  const QColor color = uicore::ParseColor(ToQ(value));
  // Both sel names fall to the last branch and set the same SelectedText slot.
  if (name == u"itemtextcolor") itemButton_->SetTextColor(ColorToDword(color));
  else if (name == u"itemhottextcolor") itemButton_->SetHotTextColor(ColorToDword(color));
  else itemButton_->SetColor(uicore::ColorSlot::SelectedText, color);
}

void CTreeNodeUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  // Names are compared lowercased. horizattr applies its list to the row itself, and each piece
  // attribute builds its piece first.
  const QString n = ToQ(name).toLower();
  if (n == "text") {
    SetItemText(value);
  } else if (n == "horizattr") {
    ApplyAttributeList(value);
  } else if (n == "dotlineattr") {
    GetDottedLine()->ApplyAttributeList(value);
  } else if (n == "folderattr") {
    GetFolderButton()->ApplyAttributeList(value);
  } else if (n == "checkboxattr") {
    GetCheckBox()->ApplyAttributeList(value);
  } else if (n == "itemattr") {
    GetItemButton()->ApplyAttributeList(value);
  } else if (n == "itemtextcolor" || n == "itemhottextcolor" || n == "selitemtextcolor" || n == "selitemhottextcolor") {
    // Passed lowercased, so SetItemLook matches whatever case the attribute used.
    SetItemLook(uicore::FromQ(n), value);
  } else {
    CListContainerElementUI::SetAttribute(name, value);
  }
}

void CTreeNodeUI::Arrange() {
  CListContainerElementUI::Arrange();
  // The small buttons sit in the middle of the row.
  for (COptionUI* b : {folder_, check_}) {
    if (!b || b->isHidden()) continue;
    QRect g = b->geometry();
    // Centred only with no top padding and a shorter button: a row of 24 and a button of 16 put it
    // at y 4.
    if (b->Padding().top == 0 && g.height() < height()) b->move(g.left(), (height() - g.height()) / 2);
  }
}

void CTreeNodeUI::DoEvent(TEventUI& event) {
  // The right click is consumed here as a notify and does not reach the base.
  if (event.Type == UIEVENT_RBUTTONUP) {
    if (CPaintManagerUI* pm = GetManager()) pm->SendNotify(this, DUI_MSGTYPE_TREEITEMRCLICK);
    return;
  }
  if (event.Type == UIEVENT_DBLCLICK) {
    // Toggles the collapse without an event; TreeFolderButton still updates the tree's visibility.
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

// Non-node controls go in as plain rows; a node is followed at once by the rows of its whole
// subtree.
bool CTreeViewUI::AddAt(CControlUI* control, int index) {
  auto* node = control ? qobject_cast<CTreeNodeUI*>(control) : nullptr;
  if (!node) return CListUI::AddAt(control, index);
  if (!CListUI::AddAt(node, index)) return false;
  node->SetTreeView(this);
  AddDescendantRows(node, GetItemIndex(node) + 1);
  return true;
}

// Inserts the rows of node's subtree from row at in depth-first order and returns the row after
// the last one. A deferred node adds one row per child slot and returns at plus that count.
int CTreeViewUI::AddDescendantRows(CTreeNodeUI* node, int at) {
  if (node->makeChild_) {
    AddDeferredRows(node);
    return at + node->GetCountChild();
  }
  for (CTreeNodeUI* child : node->children_) {
    // Each child gets its row before its own subtree, so the subtree's rows come directly after
    // it.
    CListUI::AddAt(child, at++);
    child->SetTreeView(this);
    child->UpdateIndent();
    child->SetVisible(child->IsVisibleByParents());
    at = AddDescendantRows(child, at);
  }
  return at;
}

// Fills the rows directly after the node. Made children become real rows; unmade ones become
// placeholder rows of the deferred height that run the maker when first asked for. A node that is
// not in the list gives first 0, and nothing happens.
void CTreeViewUI::AddDeferredRows(CTreeNodeUI* node) {
  const int first = GetItemIndex(node) + 1;
  if (first <= 0) return;
  // Placeholders show only if the node itself is shown and expanded.
  const bool shown = node->IsVisibleByParents() && node->IsExpanded();
  for (int i = 0; i < node->GetCountChild(); ++i) {
    if (CTreeNodeUI* child = node->children_[static_cast<size_t>(i)]) {
      CListUI::AddAt(child, first + i);
      child->SetTreeView(this);
      child->SetVisible(child->IsVisibleByParents());
      continue;
    }
    // The maker learns its child's place from where the row is then, as
    // rows before it may come and go meanwhile.
    body_->AddDeferredAt(first + i, node->deferredHeight_, [node, this](int row) -> CControlUI* {
      // Example: with the node at row 10, the placeholder at row 13 makes child 2.
      return node->MakeChild(row - GetItemIndex(node) - 1);
    });
    body_->SetDeferredVisible(first + i, shown);
  }
  Reindex(first);
}

bool CTreeViewUI::InsertChild(CTreeNodeUI* parent, CTreeNodeUI* child) {
  // Refused when the parent has no row.
  if (GetItemIndex(parent) < 0) return false;
  // After the parent's last descendant other than the new child itself.
  std::vector<CTreeNodeUI*> below;
  parent->CollectDescendants(below);
  int at = GetItemIndex(parent) + 1;
  for (CTreeNodeUI* n : below)
    if (n != child && GetItemIndex(n) >= at) at = GetItemIndex(n) + 1;
  if (!CListUI::AddAt(child, at)) return false;
  child->SetTreeView(this);
  child->SetVisible(child->IsVisibleByParents());
  // The child's own subtree follows it.
  AddDescendantRows(child, GetItemIndex(child) + 1);
  return true;
}

// The node leaves its parent's child list, and the rows of its whole subtree leave the list with
// it.
bool CTreeViewUI::Remove(CControlUI* control, bool bDoNotDestroy) {
  auto* node = control ? qobject_cast<CTreeNodeUI*>(control) : nullptr;
  if (!node) return CListUI::Remove(control, bDoNotDestroy);
  if (CTreeNodeUI* parent = node->GetParentNode()) {
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    node->SetParentNode(nullptr);
  }
  RemoveDescendantRows(node, bDoNotDestroy);
  // Cleared before the base removal so the node no longer counts as in a tree.
  node->tree_ = nullptr;
  return CListUI::Remove(node, bDoNotDestroy);
}

void CTreeViewUI::RemoveDescendantRows(CTreeNodeUI* node, bool bDoNotDestroy) {
  // Walks the children from the last, so a placeholder's row, computed from the node's own row, is
  // not shifted by removals before it.
  for (int i = node->GetCountChild() - 1; i >= 0; --i) {
    CTreeNodeUI* child = node->children_[static_cast<size_t>(i)];
    if (!child) {
      // Deferred children have no child nodes: the row is the i-th after the node.
      const int row = GetItemIndex(node) + 1 + i;
      body_->RemoveRowAt(row);
      Reindex(row);
      continue;
    }
    // A made child's subtree goes before the child's own row.
    RemoveDescendantRows(child, bDoNotDestroy);
    child->tree_ = nullptr;
    CListUI::Remove(child, bDoNotDestroy);
  }
}

void CTreeViewUI::RemoveAll() { CListUI::RemoveAll(); }

void CTreeViewUI::UpdateVisibility() {
  // Through the rows as they are: asking for deferred ones would make them.
  const std::vector<CControlUI*>& rows = body_->Rows();
  // A null entry is a placeholder not made yet and is skipped.
  for (size_t i = 0; i < rows.size(); ++i) {
    auto* node = rows[i] ? qobject_cast<CTreeNodeUI*>(rows[i]) : nullptr;
    if (!node) continue;
    node->SetVisible(node->IsVisibleByParents());
    if (!node->makeChild_) continue;
    // A deferred node's placeholders sit at rows i + 1 + k. Made deferred children are nodes
    // themselves and are set by the outer loop.
    const bool shown = node->IsVisibleByParents() && node->IsExpanded();
    for (int k = 0; k < node->GetCountChild(); ++k)
      if (!node->children_[static_cast<size_t>(k)]) body_->SetDeferredVisible(static_cast<int>(i) + 1 + k, shown);
  }
}

void CTreeViewUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  const QString n = ToQ(name).toLower();
  // Both button flags are parsed as booleans; any other name goes to the list.
  if (n == "visiblefolderbtn")
    SetVisibleFolderBtn(uicore::ParseBool(ToQ(value)));
  else if (n == "visiblecheckbtn")
    SetVisibleCheckBtn(uicore::ParseBool(ToQ(value)));
  else
    CListUI::SetAttribute(name, value);
}

}  // namespace DuiLib
