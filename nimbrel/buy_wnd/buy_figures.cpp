/*
 * Parses the service's and the user's number texts into the buy window's display texts, with no
 * window involved. Each function is a plain computation on its inputs. PayQrCodePath checks the
 * order number before it becomes part of a file name.
 */
#include "buy_figures.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

#include "utilkit.h"
#include "workers/preview_files.h"

namespace buywnd {

int LeadingInteger(const CString& text) {
  const std::u16string& s = text.str();
  size_t i = 0;
  bool negative = false;
  // One sign is read, then digits up to the first non-digit, so "12abc" gives 12 and "abc" gives
  // 0.
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  long long value = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    value = value * 10 + (s[i] - u'0');
    // Clamping at each step keeps value from overflowing; "-99999999999" gives -INT_MAX.
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

CString CorrectedNumberText(const CString& text) {
  const int number = LeadingInteger(text);
  // "250" becomes "200", "0" or "abc" becomes "1", and "7" stays as typed.
  if (number > kMaxOrderNumber) return UK_IntToString(kMaxOrderNumber);
  if (number < 1) return u"1";
  return text;
}

std::optional<double> ReadDecimal(const CString& text) {
  const std::string utf8 = text.ToUtf8();
  double value = 0;
  // from_chars ignores the locale, so "39.90" reads as 39.9 everywhere. A text with no leading
  // number, or one that reads as infinity or NaN, gives none.
  const auto [end, error] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), value);
  if (error != std::errc() || end == utf8.data() || !std::isfinite(value)) return std::nullopt;
  return value;
}

CString PricePerDayText(const CString& price, const CString& days) {
  const std::optional<double> p = ReadDecimal(price);
  const std::optional<double> d = ReadDecimal(days);
  if (!p || !d || *d <= 0) return u"-";
  return UK_DoubleToString(*p / *d, 2) + u"/天";
}

std::optional<CString> AmountText(const CString& price, int number) {
  const std::optional<double> p = ReadDecimal(price);
  if (!p) return std::nullopt;
  // "39.90" times 3 gives "119.70".
  return UK_DoubleToString(*p * number, 2);
}

// Order numbers follow the rule of phone codes before they name a file.
CString PayQrCodePath(const CString& cacheDir, const CString& orderNo) {
  // An empty path makes SubmitOrder stop with the order-failed notice.
  if (!IsSafePadCode(orderNo)) return {};
  return cacheDir + u"PayQRCode_" + orderNo + u".png";
}

}  // namespace buywnd
