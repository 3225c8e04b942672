// The service's answer, whole (status line, headers, body), as every request
// of the management client reads it: the answer reaches the request layer
// through a stand-in for Netfetch's two request calls.
#include <string>
#include <vector>

#include "base/textconv.h"
#include "fuzz_targets.h"
#include "netfetch.h"
#include "service/account_api.h"
#include "service/list_api.h"
#include "service/order_api.h"
#include "service/relay_api.h"
#include "service/service_session.h"

namespace {

std::string g_answer;

int Answer(CString& response) {
  response = CString(yc::FromUtf8(g_answer));
  return 1;
}

bool IsHeaderSafe(const CString& text) { return text.str().find_first_of(u"\r\n") == std::u16string::npos; }

}  // namespace

int NF_CURL_SendRequest(CString, CString, CString& response) { return Answer(response); }
int NF_CURL_SendRequest(CString, CString, CString& response, std::vector<CString>) { return Answer(response); }
int NF_CURL_GetRequest(CString, CString& response) { return Answer(response); }
int NF_CURL_GetRequest(CString, CString& response, std::vector<CString>) { return Answer(response); }

namespace ycfuzz {

int FuzzServiceAnswer(const uint8_t* data, size_t size) {
  g_answer.assign(reinterpret_cast<const char*>(data), size);
  InitRequestHeaders();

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
  ApiListPhoneGroup(groups);
  std::vector<tagPhoneInfo> phones;
  ApiListPhones(phones, CString(u"1"));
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
  Require(models.size() <= size, "no more device models than the answer could describe");

  CString orderNo;
  ApiAddOrder(qrUrl, orderNo, CString(u"1"), CString(u"2"), CString(u"1"), CString(u"19.9"), CString(u"1001"),
              CString(u"1"));
  ApiCancelPhoneAuthCode(CString(u"code"));
  ApiCancelPhoneAuth(CString(u"1"));
  ApiListUpgrade();

  // The screenshot and file relays wait for the phone between their two
  // requests, too slow to fuzz; their answers are read as these are.
  ApiRebootDevice(CString(u"AC21010010001"));
  if (models.size() > 4) models.resize(4);
  ApiNewPad(models);
  return 0;
}

}  // namespace ycfuzz
