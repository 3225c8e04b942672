#include "order_api.h"

#include <json/value.h>

#include "service_fragments.h"
#include "service_json.h"
#include "service_transport.h"

namespace {

// The amount is the one value written into the order without quotes, so it
// must be a JSON number and nothing more.
bool IsJsonNumber(const std::u16string& s) {
  size_t i = 0;
  auto digits = [&] {
    const size_t start = i;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i;
    return i - start;
  };
  if (i < s.size() && s[i] == u'-') ++i;
  if (i < s.size() && s[i] == u'0') {
    ++i;
  } else if (digits() == 0) {
    return false;
  }
  if (i < s.size() && s[i] == u'.') {
    ++i;
    if (digits() == 0) return false;
  }
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

// "code":-25 itself, not a longer number that starts with it (-250, -25.5).
bool HasNotEnoughDevicesCode(const CString& answer) {
  const CString code(kCodeNotEnoughDevices);
  for (int at = answer.Find(code); at >= 0; at = answer.Find(code, at + 1)) {
    const int next = at + code.GetLength();
    if (next >= answer.GetLength()) return true;
    const char16_t c = answer[next];
    if (!(c >= u'0' && c <= u'9') && c != u'.' && c != u'e' && c != u'E') return true;
  }
  return false;
}

}  // namespace

int ApiAddOrder(CString& qrUrl, CString& orderNo, CString typeId, CString comboId, CString num, CString payMoney,
                CString phoneIds, CString payTypeId) {
  if (!IsJsonNumber(payMoney.str())) return kOrderFailed;
  const CString body = u"{\"type_id\":\"" + JsonEscape(typeId) + u"\",\"combo_id\":\"" + JsonEscape(comboId) +
                       u"\",\"num\":\"" + JsonEscape(num) + u"\",\"pay_money\":" + payMoney + u",\"phone_ids\":\"" +
                       JsonEscape(phoneIds) + u"\",\"pay_type_id\":\"" + JsonEscape(payTypeId) + u"\"}";
  const CString answer = PostService(u"api/Index/addOrder", body);
  if (HasNotEnoughDevicesCode(answer)) return kOrderNotEnoughDevices;
  bool read = false;
  if (Contains(answer, kMsgDone)) {
    read = ReadRawPair(answer, u"qrUrl", qrUrl, u"order_no", orderNo);
  } else if (Contains(answer, kMsgSuccess)) {
    read = ReadRawPair(answer, u"out_trade_no", orderNo, u"qrUrl", qrUrl);
  }
  if (!read) return kOrderFailed;
  qrUrl = WithoutBackslashes(qrUrl);
  return kOrderPlaced;
}

BOOL ApiCancelPhoneAuthCode(CString authCode) {
  const CString body = u"{\"auth_code\":\"" + JsonEscape(authCode) + u"\"}";
  return Contains(PostService(u"api/Index/cancelPhoneAuthCode", body), kMsgSuccess) ? 1 : 0;
}

BOOL ApiCancelPhoneAuth(CString authPhoneId) {
  const CString body = u"{\"auth_phone_id\":\"" + JsonEscape(authPhoneId) + u"\"}";
  return Contains(PostService(u"api/Index/cancelPhoneAuth", body), kMsgSuccess) ? 1 : 0;
}

CString ApiListUpgrade() {
  Json::Value root;
  if (!ParseServiceJson(GetService(u"api/PcIndex/listUpgrade"), root)) return CString();
  AnswerReader read(root);
  const CString version = read.Text("data.pc_version");
  return read.ok() ? version : CString();
}
