/*
 * Implements the combo and its pop-up list. Combo keeps its items as hidden children and shows the
 * selected item's text. A click toggles a ComboDropList, a pop-up Window built from copies of
 * those items. Choosing a row calls back into the combo to select and report the item, then closes
 * the pop-up. The pop-up deletes itself in OnFinalMessage and clears the combo's dropList_ pointer
 * only while the combo's weak flag is still alive.
 */
#include "ui/combo.h"

#include <algorithm>

#include "ui/window_impl_base.h"

namespace ui {

// The open list of a combo: a pop-up window under it with one row per item,
// styled as the item. It closes on a choice or a click elsewhere.
class ComboDropList : public Window {
 public:
  explicit ComboDropList(Combo* combo) : combo_(combo), comboAlive_(combo->GetWeakFlag()) {}

  // Returns false only when the host window cannot be created; the caller then deletes the object.
  bool Open() {
    Window* owner = combo_->GetWindow();
    if (!CreateHost(owner ? owner->GetHWND() : nullptr, QString(), uicore::HostKind::Popup)) return false;
    auto* list = new VBox;
    list->SetColor(uicore::ColorSlot::Bk, QColor(Qt::white));
    list->SetBorderSize(1);
    list->SetColor(uicore::ColorSlot::Border, combo_->Color(uicore::ColorSlot::Border));
    list->SetInset({1, 1, 1, 1});
    // Height starts at 2 for the one-pixel border and inset above and below, and a row with no
    // fixed height counts as 25. For example, three such items give 2 + 3 × 25 = 77. Width starts
    // as the combo's and widens to the widest item estimate plus the 2 border pixels.
    int height = 2, width = combo_->width();
    for (int i = 0; i < combo_->GetCount(); ++i) {
      ListContainerElement* item = combo_->GetItemAt(i);
      auto* row = new ListContainerElement;
      CopyLook(*item, *row);
      row->SetSelectedState(i == combo_->GetCurSel());
      // The row callback is tied to the pop-up through ToWeakCallback, and the index is captured
      // by value.
      row->AttachClick(ToWeakCallback([this, i](EventArgs*) {
        Choose(i);
        return true;
      }));
      list->Add(row);
      const int rowHeight = item->FixedHeight() > 0 ? item->FixedHeight() : 25;
      height += rowHeight;
      width = std::max(width, item->EstimateSize({0, rowHeight}).width() + 2);
    }
    SetRoot(list);
    // The pop-up is placed just below the combo's bottom-left corner, in screen coordinates.
    const QPoint below = combo_->mapToGlobal(QPoint(0, combo_->height()));
    SetInitialSize({width, height});
    MoveTo(below.x(), below.y());
    Show(true, true);
    return true;
  }

 protected:
  void OnFinalMessage() override {
    // The combo may already be destroyed here, since its destructor only asks for a close. The
    // pointer is therefore cleared only while the weak flag is alive.
    if (!comboAlive_.expired()) combo_->dropList_ = nullptr;
    delete this;
  }

 private:
  static void CopyLook(const ListContainerElement& from, ListContainerElement& to) {
    to.Element::SetText(from.Text());
    to.SetFontId(from.FontId());
    to.Element::SetTextPadding(from.TextPadding());
    // Rows are always left-aligned, whatever alignment the item uses.
    to.SetTextStyle(from.GetTextStyle());
    to.MutableTextStyle().halign = uicore::HAlign::Left;
    to.Element::SetFixedHeight(from.FixedHeight() > 0 ? from.FixedHeight() : 25);
    for (auto slot : {uicore::ColorSlot::Bk, uicore::ColorSlot::HotBk, uicore::ColorSlot::PushedBk,
                      uicore::ColorSlot::SelectedBk, uicore::ColorSlot::Text, uicore::ColorSlot::HotText,
                      uicore::ColorSlot::SelectedText})
      if (from.Color(slot).isValid()) to.SetColor(slot, from.Color(slot));
  }

  void Choose(int index) {
    if (!comboAlive_.expired()) combo_->OnItemChosen(index);
    // Selection happens first, then the close with kIdOk, which ends in OnFinalMessage freeing
    // this object.
    Close(kIdOk);
  }

  Combo* combo_;
  std::weak_ptr<const void> comboAlive_;
};

Combo::Combo() {
  SetAcceptsMouse(true);
  AttachClick([this](EventArgs*) {
    if (IsDropListOpen())
      CloseDropList();
    else
      ShowDropList();
    return true;
  });
}

Combo::~Combo() { CloseDropList(); }

bool Combo::Add(ListContainerElement* item) {
  if (!item) return false;
  // Items are kept (and owned) as hidden children; the list shows copies.
  Container::Add(item);
  item->SetVisibleFlag(false);
  items_.push_back(item);
  return true;
}

ListContainerElement* Combo::GetItemAt(int index) const {
  return index >= 0 && index < GetCount() ? items_[size_t(index)] : nullptr;
}

bool Combo::SelectItem(int index, bool fireEvent) {
  if (index < 0 || index >= GetCount()) return false;
  const bool changed = index != curSel_;
  curSel_ = index;
  // The text is refreshed even when the index is unchanged. The event fires only on a real change
  // with fireEvent set, and it carries the index in wParam.
  Element::SetText(items_[size_t(index)]->Text());
  if (changed && fireEvent) {
    EventArgs args;
    args.Type = kEventSelect;
    args.pSender = this;
    args.wParam = index;
    FireEvent(args);
  }
  return true;
}

bool Combo::ShowDropList() {
  // Opening fails when a list is already open or when there are no items.
  if (dropList_ || items_.empty()) return false;
  auto* list = new ComboDropList(this);
  dropList_ = list;
  if (!list->Open()) {
    dropList_ = nullptr;
    delete list;
    return false;
  }
  return true;
}

void Combo::CloseDropList() {
  // The pointer is not cleared here; OnFinalMessage clears it when the pop-up finishes closing.
  if (dropList_) dropList_->Close(kIdCancel);
}

void Combo::OnItemChosen(int index) { SelectItem(index, true); }

}  // namespace ui
