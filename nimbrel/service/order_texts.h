// How the windows name an order's plan and state.
#pragma once

#include <vector>

#include "base/cstring.h"
#include "service_records.h"

// "未支付" for status "0", "购买分配成功" for any other.
CString OrderStatusText(const CString& status);

// The plan's name and days: "VIP月卡 30天".
CString ComboTitle(const ComboInfo& combo);

// The first or the last plan with the id; null when none has it.
const ComboInfo* FirstComboWithId(const std::vector<ComboInfo>& combos, const CString& id);
const ComboInfo* LastComboWithId(const std::vector<ComboInfo>& combos, const CString& id);
