// The service's answer body, as every request of the management client
// reads it: the input reaches the request layer as a whole answer with
// status 200, through a stand-in for the Netfetch requests the layer makes.
#include <string>
#include <vector>

#include "base/textconv.h"
#include "fuzz_targets.h"
#include "netfetch.h"
#include "service/account_api.h"
#include "service/list_api.h"
#include "service/order_api.h"
#include "service/phone_group_api.h"
#include "service/relay_api.h"
#include "service/service_session.h"

namespace {

// The current input, stored before any request is made; every replaced request answers with it, so
// each call in one run reads the same body.
std::string g_answer;

// Gives every request a complete answer with status 200 and a body read from the input as UTF-8,
// and returns 1 as a sent request.
int Answer(tagHttpAnswer& answer) {
  answer.nStatus = 200;
  answer.body = CString(yc::FromUtf8(g_answer));
  return 1;
}

// True when the line holds neither a carriage return nor a line feed, either of which would split
// one header line into two.
bool IsHeaderSafe(const CString& text) { return text.str().find_first_of(u"\r\n") == std::u16string::npos; }

}  // namespace

// These take the place of the network calls: they ignore the address, payload, headers and size
// and hand back the same answer.
int NF_CURL_SendRequest(CString, CString, tagHttpAnswer& answer, std::vector<CString>, size_t) {
  return Answer(answer);
}
int NF_CURL_GetRequest(CString, tagHttpAnswer& answer, std::vector<CString>, size_t) { return Answer(answer); }

namespace ycfuzz {

int FuzzServiceAnswer(const uint8_t* data, size_t size) {
  g_answer.assign(reinterpret_cast<const char*>(data), size);
  InitRequestHeaders();

  // A login accepted from the answer must leave a token, and the header lines it leaves must not
  // be broken by text from the answer.
  if (ApiLoginByPassword(CString(u"demo"), CString(u"demo123"))) {
    Require(!ApiAuthToken().IsEmpty(), "a login yields a token");
    for (const CString& line : RequestHeaders()) Require(IsHeaderSafe(line), "header lines hold no line break");
  }
  ApiLoginByVerifyCode(CString(u"13800000000"), CString(u"1234"));
  ApiGetWxPcState(CString(u"state"));
  CString qrUrl, state;
  if (ApiGetWxPcQr(qrUrl, state)) Require(qrUrl.str().find(u'\\') == std::u16string::npos, "the QR address holds no backslash");
  ApiSendVerifyCode(CString(u"13800000000"));
  AccountInfo account;
  ApiGetUserInfo(account);

  std::vector<PhoneGroupInfo> groups;
  RequestOutcome outcome;
  // The returned count and the outcome's ok() must agree: nonzero exactly when ok.
  Require((ApiListPhoneGroup(groups, outcome) != 0) == outcome.ok(), "the result and the outcome agree");
  std::vector<tagPhoneInfo> phones;
  size_t groupTotal = 0;
  // When the listing succeeds, the group's reported total cannot be smaller than the phones
  // returned.
  if (ApiListPhones(phones, CString(u"1"), groupTotal))
    Require(groupTotal >= phones.size(), "a group holds at least the phones listed");
  PhoneConnectInfo connect;
  ApiInfoPhone(connect, CString(u"1"));
  std::vector<MessageInfo> messages;
  ApiListMessage(messages);
  std::vector<ComboInfo> combos;
  ApiListCombo(combos);
  std::vector<OrderInfo> orders;
  ApiListOrder(orders);
  PhoneAuthInfo auth;
  ApiListPhoneAuth(auth, CString(u"1"));
  std::vector<DeviceModelInfo> models;
  ApiPhoneTypes(models);
  // Each model must come from at least one byte of the answer.
  Require(models.size() <= size, "no more device models than the answer could describe");

  CString orderNo;
  // qrUrl, filled from the answer above, is sent again here, so answer text reaches a request.
  ApiAddOrder(qrUrl, orderNo, CString(u"1"), CString(u"2"), CString(u"1"), CString(u"19.9"), CString(u"1001"),
              CString(u"1"));
  ApiCancelPhoneAuthCode(CString(u"code"));
  ApiCancelPhoneAuth(CString(u"1"));
  ApiListUpgrade();
  bool numberTaken = false;
  ApiBindPhone(CString(u"13800000000"), CString(u"1234"), numberTaken);
  const RequestOutcome redeemed = ApiApplyPhoneAuthCode(CString(u"code"));
  // A successful or otherwise failed redemption must leave the message empty.
  Require(redeemed.message.IsEmpty() || redeemed.failure == RequestFailure::kRefused,
          "only a refusal carries the service's message");
  ApiRenamePhone(CString(u"1"), CString(u"名字"));
  ApiInfoMessage(CString(u"1"));

  // The screenshot and file relays wait for the phone between their two
  // requests, too slow to fuzz; their answers are read as these are.
  ApiRebootDevice(CString(u"AC21010010001"));
  // ApiNewPad gets at most the first four models read above.
  if (models.size() > 4) models.resize(4);
  ApiNewPad(models);
  return 0;
}

}  // namespace ycfuzz
