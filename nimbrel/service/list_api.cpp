#include "list_api.h"

#include <json/value.h>

#include <algorithm>
#include <functional>

#include "service_fetch.h"
#include "service_fragments.h"
#include "service_json.h"
#include "service_transport.h"

namespace {

// Builds one record per element of data.list; the output is replaced only
// when every element was read.
template <typename Record>
BOOL ReadList(const CString& pathAndQuery, const char16_t* successText, std::vector<Record>& out,
              const std::function<Record(AnswerReader&)>& readRecord) {
  out.clear();
  Json::Value root;
  if (!FetchJson(pathAndQuery, successText, root)) return 0;
  AnswerReader read(root);
  const Json::Value& list = read.Array("data.list");
  std::vector<Record> records;
  records.reserve(list.size());
  for (Json::ArrayIndex i = 0; i < list.size() && read.ok(); ++i) {
    AnswerReader element(list[i]);
    records.push_back(readRecord(element));
    if (!element.ok()) return 0;
  }
  if (!read.ok()) return 0;
  out = std::move(records);
  return 1;
}

tagPhoneInfo ReadPhone(AnswerReader& read) {
  tagPhoneInfo phone;
  phone.id = read.Text("id");
  phone.padcode = read.Text("padcode");
  phone.name = read.Text("name");
  phone.order_id = read.Text("order_id");
  phone.status = read.Text("status");
  phone.create_time = read.Text("create_time");
  phone.group_id = read.Text("group_id");
  phone.remain_hours = read.Text("remain_hours");
  phone.auth_type_id = read.Text("auth_type_id");
  phone.user_id = read.Text("user_id");
  // "1": shared by code, "2": shared directly to another account.
  if (phone.auth_type_id == u"1") {
    phone.auth_user_id = read.Text("phoneAuths[0].auth_user_id");
    phone.auth_code = read.Text("phoneAuths[0].auth_code");
  } else if (phone.auth_type_id == u"2") {
    phone.auth_user_id = read.Text("authPhone.auth_user_id");
  }
  return phone;
}

}  // namespace

BOOL ApiListPhoneGroup(std::vector<PhoneGroupInfo>& groups) {
  return ReadList<PhoneGroupInfo>(u"api/Index/listPhoneGroup", nullptr, groups, [](AnswerReader& read) {
    return PhoneGroupInfo{read.Text("id"), read.Text("name")};
  });
}

BOOL ApiListPhones(std::vector<tagPhoneInfo>& phones, CString groupId) {
  return ReadList<tagPhoneInfo>(u"api/Index/listPhones?group_id=" + QueryEscape(groupId) + u"&size=9999", nullptr,
                                phones, ReadPhone);
}

BOOL ApiInfoPhone(PhoneConnectInfo& phone, CString phoneId) {
  phone = PhoneConnectInfo();
  return FetchRecord<PhoneConnectInfo>(u"api/Index/infoPhone?id=" + QueryEscape(phoneId), nullptr, phone,
                                       [](AnswerReader& read) {
    PhoneConnectInfo fetched;
    fetched.id = read.Number("data.id");
    fetched.padcode = read.Text("data.padcode");
    fetched.name = read.Text("data.name");
    fetched.order_id = read.Number("data.order_id");
    fetched.status = read.Number("data.status");
    fetched.controlIp = read.Text("data.response.resultInfo.controlList[0].controlInfoList[0].controlIp");
    fetched.controlPort = read.Number("data.response.resultInfo.controlList[0].controlInfoList[0].controlPort");
    fetched.sessionId = read.Text("data.response.resultInfo.sessionId");
    fetched.userId = read.Number("data.response.resultInfo.userId");
    return fetched;
  });
}

BOOL ApiListMessage(std::vector<MessageInfo>& messages) {
  return ReadList<MessageInfo>(u"api/Index/listMessage", kMsgDone, messages, [](AnswerReader& read) {
    return MessageInfo{read.Text("id"),       read.Text("title"),       read.Text("content"), read.Text("status"),
                       read.Text("group_id"), read.Text("create_time"), read.Text("is_read")};
  });
}

BOOL ApiListCombo(std::vector<ComboInfo>& combos) {
  return ReadList<ComboInfo>(u"api/Index/listCombo", kMsgDone, combos, [](AnswerReader& read) {
    return ComboInfo{read.Text("id"), read.Text("name"), read.Text("price"), read.Text("days"), read.Text("status")};
  });
}

BOOL ApiListOrder(std::vector<OrderInfo>& orders) {
  return ReadList<OrderInfo>(u"api/Index/listOrder", nullptr, orders, [](AnswerReader& read) {
    return OrderInfo{read.Text("id"),        read.Text("order_no"),    read.Text("type_id"),
                     read.Text("combo_id"),  read.Text("num"),         read.Text("pay_money"),
                     read.Text("pay_type_id"), read.Text("status"),    read.Text("create_time")};
  });
}

BOOL ApiListPhoneAuth(PhoneAuthInfo& auth, CString phoneId) {
  return FetchRecord<PhoneAuthInfo>(u"api/Index/listPhoneAuth?phone_id=" + QueryEscape(phoneId), nullptr, auth,
                                    [](AnswerReader& read) -> std::optional<PhoneAuthInfo> {
    if (read.Int("code") != 1 || !read.ok()) return std::nullopt;
    PhoneAuthInfo fetched;
    fetched.id = read.Number("data.list[0].id");
    fetched.auth_code = read.Text("data.list[0].auth_code");
    fetched.phone_id = read.Number("data.list[0].phone_id");
    fetched.auth_phone_id = read.Number("data.list[0].auth_phone_id");
    fetched.days = read.Number("data.list[0].days");
    fetched.create_time = read.Text("data.list[0].create_time");
    fetched.auth_user_id = read.Text("data.list[0].auth_user_id");
    return fetched;
  });
}

// Reads as many identities as the service counts, but never past the end of
// the array it sent.
BOOL ApiPhoneTypes(std::vector<DeviceModelInfo>& models) {
  models.clear();
  Json::Value root;
  if (!FetchJson(u"api/Index/phoneTypes", kMsgDone, root)) return 0;
  AnswerReader read(root);
  const int count = read.Int("data.count");
  const Json::Value& list = read.Array("data.list");
  if (!read.ok()) return 0;
  const Json::ArrayIndex n = count <= 0 ? 0 : std::min(static_cast<Json::ArrayIndex>(count), list.size());
  std::vector<DeviceModelInfo> fetched;
  fetched.reserve(n);
  for (Json::ArrayIndex i = 0; i < n; ++i) {
    AnswerReader element(list[i]);
    DeviceModelInfo model;
    model.imei = element.Text("imei");
    model.serialno = element.Text("serialno");
    model.wifimac = element.Text("wifimac");
    model.androidid = element.Text("androidid");
    model.model = element.Text("model");
    model.brand = element.Text("brand");
    model.manufacturer = element.Text("manufacturer");
    if (!element.ok()) return 0;
    fetched.push_back(model);
  }
  models = std::move(fetched);
  return 1;
}
