/*
 * Builds the display texts for an order's state and a plan, and looks a plan up by id from either
 * end of the list when ids may repeat.
 */
#include "order_texts.h"

// Only exactly "0" reads as unpaid; an empty status reads as assigned.
CString OrderStatusText(const CString& status) { return status == CString(u"0") ? u"未支付" : u"购买分配成功"; }

CString ComboTitle(const ComboInfo& combo) { return combo.name + u" " + combo.days + u"天"; }

const ComboInfo* FirstComboWithId(const std::vector<ComboInfo>& combos, const CString& id) {
  for (const ComboInfo& combo : combos)
    if (combo.id == id) return &combo;
  return nullptr;
}

const ComboInfo* LastComboWithId(const std::vector<ComboInfo>& combos, const CString& id) {
  for (auto it = combos.rbegin(); it != combos.rend(); ++it)
    if (it->id == id) return &*it;
  return nullptr;
}
