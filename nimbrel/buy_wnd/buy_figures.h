// What the buy window computes from the service's texts and the user's
// typing, apart from the window.
#pragma once

#include <optional>

#include "base/cstring.h"

namespace buywnd {

// The most phones one order may hold.
inline constexpr int kMaxOrderNumber = 200;

// The text's leading whole number with its sign, 0 when it has none;
// beyond the int range it stays at the range's end.
int LeadingInteger(const CString& text);

// What the number field shows once checked: the same text for 1..200,
// "200" above, "1" for anything else.
CString CorrectedNumberText(const CString& text);

// A decimal number as the service writes it ("39.90"), whatever the locale.
std::optional<double> ReadDecimal(const CString& text);

// "1.00/天" for 30 over 30 days; "-" when either is no number or days <= 0.
CString PricePerDayText(const CString& price, const CString& days);

// The amount with two decimals: the plan's price times the number; none
// when the price is no number.
std::optional<CString> AmountText(const CString& price, int number);

// cacheDir + "PayQRCode_<orderNo>.png": each order its own picture; empty
// when the number is not a safe file name.
CString PayQrCodePath(const CString& cacheDir, const CString& orderNo);

}  // namespace buywnd
