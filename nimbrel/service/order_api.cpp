/*
 * Posts orders and share requests as JSON bodies built by JsonBody, and reads the few answer
 * values the windows need. ApiAddOrder first checks the amount's syntax, then posts. It then sorts
 * the answer by a not-enough-devices code and by one of two success texts, each of which places
 * the QR address and order number under different members. The other requests hand their body and
 * success text to PostAction. ApiListUpgrade reads one version text with GET.
 */
#include "order_api.h"

#include <json/value.h>

#include "json_body.h"
#include "service_fetch.h"
#include "service_fragments.h"
#include "service_json.h"
#include "service_transport.h"

namespace {

// "code":-25 itself, not a longer number that starts with it (-250, -25.5).
bool HasNotEnoughDevicesCode(const CString& answer) {
  const CString code(kCodeNotEnoughDevices);
  // The next search starts at at + 1, so a match followed by more number characters is skipped and
  // the next one is tried. For "code":-25} the following "}" gives true, and text ending right
  // after the code also gives true.
  for (int at = answer.Find(code); at >= 0; at = answer.Find(code, at + 1)) {
    const int next = at + code.GetLength();
    if (next >= answer.GetLength()) return true;
    const char16_t c = answer[next];
    if (!(c >= u'0' && c <= u'9') && c != u'.' && c != u'e' && c != u'E') return true;
  }
  return false;
}

// The payment QR's address and the order's number, in the order the answer
// form names them: a value read before a missing one is kept.
bool ReadOrder(const CString& body, const char* firstPath, CString& first, const char* secondPath, CString& second) {
  Json::Value root;
  if (!ParseServiceJson(body, root)) return false;
  AnswerReader read(root);
  const CString firstValue = read.Text(firstPath);
  // Has turns a missing member into a failure rather than an empty text. The output is assigned
  // only after both checks pass.
  if (!read.ok() || !read.Has(firstPath)) return false;
  first = firstValue;
  const CString secondValue = read.Text(secondPath);
  if (!read.ok() || !read.Has(secondPath)) return false;
  second = secondValue;
  return true;
}

}  // namespace

int ApiAddOrder(CString& qrUrl, CString& orderNo, CString typeId, CString comboId, CString num, CString payMoney,
                CString phoneIds, CString payTypeId) {
  RequestOutcome outcome;
  return ApiAddOrder(qrUrl, orderNo, std::move(typeId), std::move(comboId), std::move(num), std::move(payMoney),
                     std::move(phoneIds), std::move(payTypeId), outcome);
}

int ApiAddOrder(CString& qrUrl, CString& orderNo, CString typeId, CString comboId, CString num, CString payMoney,
                CString phoneIds, CString payTypeId, RequestOutcome& outcome) {
  // The amount is the one value written into the order without quotes:
  // another text sends nothing, and the order fails as refused.
  if (!IsJsonNumber(payMoney)) {
    outcome = {RequestFailure::kRefused, {}};
    return kOrderFailed;
  }
  const CString body =
      JsonBody({{u"type_id", typeId}, {u"combo_id", comboId}, {u"num", num}, {u"pay_money", JsonNumber{payMoney}},
                {u"phone_ids", phoneIds}, {u"pay_type_id", payTypeId}});
  const ServiceAnswer answer = PostService(u"api/Index/addOrder", body);
  // This is checked before the success texts, so such an answer reports kOrderNotEnoughDevices
  // with an empty outcome whatever message it carries.
  if (HasNotEnoughDevicesCode(answer.body)) {
    outcome = {};
    return kOrderNotEnoughDevices;
  }
  bool read = false;
  // A done answer names qrUrl then order_no; a success answer names out_trade_no then qrUrl. The
  // argument order follows each form.
  if (Contains(answer.body, kMsgDone)) {
    read = ReadOrder(answer.body, "data.qrUrl", qrUrl, "data.order_no", orderNo);
  } else if (Contains(answer.body, kMsgSuccess)) {
    read = ReadOrder(answer.body, "data.out_trade_no", orderNo, "data.qrUrl", qrUrl);
  }
  // When neither text matched, read stays false and OutcomeOf receives a failed read.
  outcome = OutcomeOf(answer, read);
  if (!read) return kOrderFailed;
  // The QR address is cleaned only after both values were read.
  qrUrl = WithoutBackslashes(qrUrl);
  return kOrderPlaced;
}

BOOL ApiCancelPhoneAuthCode(CString authCode) {
  RequestOutcome outcome;
  return ApiCancelPhoneAuthCode(std::move(authCode), outcome);
}

BOOL ApiCancelPhoneAuthCode(CString authCode, RequestOutcome& outcome) {
  return Reported(PostAction(u"api/Index/cancelPhoneAuthCode", JsonBody({{u"auth_code", authCode}}), kMsgSuccess),
                  outcome);
}

BOOL ApiCancelPhoneAuth(CString authPhoneId) {
  RequestOutcome outcome;
  return ApiCancelPhoneAuth(std::move(authPhoneId), outcome);
}

BOOL ApiCancelPhoneAuth(CString authPhoneId, RequestOutcome& outcome) {
  return Reported(
      PostAction(u"api/Index/cancelPhoneAuth", JsonBody({{u"auth_phone_id", authPhoneId}}), kMsgSuccess), outcome);
}

RequestOutcome ApiApplyPhoneAuth(CString phoneId, CString days, CString accountId) {
  return PostAction(u"api/Index/applyPhoneAuth", JsonBody({{u"phone_id", phoneId}, {u"days", days}, {u"id", accountId}}),
                    kMsgSuccess);
}

RequestOutcome ApiAddPhoneAuthCode(CString phoneId, CString days) {
  return PostAction(u"api/Index/addPhoneAuthCode", JsonBody({{u"phone_id", phoneId}, {u"days", days}}), kMsgSuccess);
}

RequestOutcome ApiApplyPhoneAuthCode(CString authCode) {
  return PostAction(u"api/Index/applyPhoneAuthCode", JsonBody({{u"auth_code", authCode}}), kMsgSuccess);
}

CString ApiListUpgrade() {
  Json::Value root;
  // A parse failure or an unreadable version member both give an empty text.
  if (!ParseServiceJson(GetService(u"api/PcIndex/listUpgrade").body, root)) return CString();
  AnswerReader read(root);
  const CString version = read.Text("data.pc_version");
  return read.ok() ? version : CString();
}
