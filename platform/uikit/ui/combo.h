// Combo: shows the text of its selected item; a click opens the list of
// items under it, and choosing one selects it and reports kEventSelect.
#pragma once

#include <vector>

#include "ui/label.h"

namespace ui {

class Window;

class Combo : public Label {
 public:
  Combo();
  ~Combo() override;
  std::wstring GetType() const override { return L"Combo"; }

  // Takes ownership.
  bool Add(ListContainerElement* item);
  int GetCount() const { return int(items_.size()); }
  ListContainerElement* GetItemAt(int index) const;
  // -1 when nothing is selected.
  int GetCurSel() const { return curSel_; }
  // Selects the item (an index outside the list selects nothing) and
  // reports kEventSelect to the attached callbacks when the choice changed.
  bool SelectItem(int index, bool fireEvent = true);
  void AttachSelect(EventCallback callback) { AttachEvent(kEventSelect, std::move(callback)); }

  // Opens the list; true when it is shown.
  bool ShowDropList();
  bool IsDropListOpen() const { return dropList_ != nullptr; }
  void CloseDropList();

 private:
  friend class ComboDropList;
  void OnItemChosen(int index);

  std::vector<ListContainerElement*> items_;
  int curSel_ = -1;
  Window* dropList_ = nullptr;
};

}  // namespace ui
