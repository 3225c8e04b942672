/*
 * Requests lists and single records from the service and turns the JSON answers into record
 * structs. List requests go through ReadList, which fetches with FetchJson and then builds one
 * record per element of data.list with ReadListFrom. Single records go through FetchRecord with a
 * lambda that may reject the answer. Each form without an outcome makes a local RequestOutcome and
 * calls the form with one. ApiListPhones tries the simdjson reader first and falls back to the
 * jsoncpp reader when the first cannot decide.
 */
#include "list_api.h"

#include <json/value.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "phone_list_answer.h"
#include "service_fetch.h"
#include "service_fragments.h"
#include "service_json.h"
#include "service_transport.h"

namespace {

// Builds one record per element of data.list; the output is replaced only
// when every element was read. With `countPath`, as many elements as the
// service counts there are read, but never past the end of the array.
template <typename Record>
BOOL ReadListFrom(const Json::Value& root, std::vector<Record>& out,
                  const std::function<Record(AnswerReader&)>& readRecord, std::string_view countPath = {}) {
  // Clearing first means a failed read leaves the output empty. Records build in a local vector
  // that replaces the output only at the end.
  out.clear();
  AnswerReader read(root);
  const Json::Value& list = read.Array("data.list");
  Json::ArrayIndex n = list.size();
  if (!countPath.empty()) {
    const int count = read.Int(countPath);
    // A count of zero or less reads nothing. A count of 5 over a 3-element array reads 3. A failed
    // Int read makes read.ok() false, so the loop is skipped and the function returns 0.
    n = count <= 0 ? 0 : std::min(static_cast<Json::ArrayIndex>(count), n);
  }
  std::vector<Record> records;
  records.reserve(n);
  for (Json::ArrayIndex i = 0; i < n && read.ok(); ++i) {
    AnswerReader element(list[i]);
    records.push_back(readRecord(element));
    // One unreadable element fails the whole list at once, and the output stays empty.
    if (!element.ok()) return 0;
  }
  if (!read.ok()) return 0;
  out = std::move(records);
  return 1;
}

template <typename Record>
RequestOutcome ReadList(const CString& pathAndQuery, const char16_t* successText, std::vector<Record>& out,
                        const std::function<Record(AnswerReader&)>& readRecord, std::string_view countPath = {}) {
  out.clear();
  Json::Value root;
  if (RequestOutcome fetched = FetchJson(pathAndQuery, successText, root); !fetched.ok()) return fetched;
  // A fetch that succeeded but whose list cannot be read counts as a bad answer.
  if (!ReadListFrom(root, out, readRecord, countPath)) return {RequestFailure::kBadAnswer, {}};
  return {};
}

// data.total when it is an integer that is not negative (as simdjson reads
// it in ReadPhonesAnswerFast: a fraction is none).
std::optional<size_t> TotalOf(const Json::Value& root) {
  // A root or data that is not an object gives no total.
  if (!root.isObject() || !root["data"].isObject()) return std::nullopt;
  const Json::Value& total = root["data"]["total"];
  // An unsigned value counts, and a signed one only when not negative: 7 gives 7, and -1 gives
  // none. A fraction such as 7.5 is neither type, so it gives none.
  if (total.type() == Json::uintValue || (total.type() == Json::intValue && total.asLargestInt() >= 0))
    return static_cast<size_t>(total.asLargestUInt());
  return std::nullopt;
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
  RequestOutcome outcome;
  return ApiListPhoneGroup(groups, outcome);
}

BOOL ApiListPhoneGroup(std::vector<PhoneGroupInfo>& groups, RequestOutcome& outcome) {
  return Reported(ReadList<PhoneGroupInfo>(u"api/Index/listPhoneGroup", nullptr, groups, [](AnswerReader& read) {
    return PhoneGroupInfo{read.Text("id"), read.Text("name")};
  }), outcome);
}

// Both outputs are reset first. The total is set only after the whole list was read, so a failure
// leaves no total.
BOOL ReadPhonesAnswer(const CString& answer, std::vector<tagPhoneInfo>& phones, std::optional<size_t>& total) {
  phones.clear();
  total.reset();
  Json::Value root;
  if (!ParseServiceJson(answer, root) || !ReadListFrom<tagPhoneInfo>(root, phones, ReadPhone)) return 0;
  total = TotalOf(root);
  return 1;
}

BOOL ApiListPhones(std::vector<tagPhoneInfo>& phones, CString groupId) {
  size_t groupTotal = 0;
  return ApiListPhones(phones, std::move(groupId), groupTotal);
}

BOOL ApiListPhones(std::vector<tagPhoneInfo>& phones, CString groupId, size_t& groupTotal) {
  phones.clear();
  groupTotal = 0;
  ServiceAnswer answer = GetService(u"api/Index/listPhones?group_id=" + QueryEscape(groupId) +
                                        u"&size=" + CString(std::to_string(kPhonesPerList)),
                                    kPhoneListAnswerBytes);
  if (answer.failure != RequestFailure::kNone) return 0;
  std::optional<size_t> total;
  // The fast reader answers nullopt when it cannot decide. In that case it has put the body back
  // as text, so the jsoncpp reader parses the same answer.
  std::optional<BOOL> read = ReadPhonesAnswerFast(answer.body, phones, total);
  if (!read) read = ReadPhonesAnswer(answer.body, phones, total);
  if (!*read) return 0;
  // The larger of the two counts: total 12000 with 9999 phones gives 12000, no total with 40
  // phones gives 40, and total 30 with 40 phones gives 40.
  groupTotal = std::max(total.value_or(0), phones.size());
  return 1;
}

BOOL ApiInfoPhone(PhoneConnectInfo& phone, CString phoneId) {
  RequestOutcome outcome;
  return ApiInfoPhone(phone, std::move(phoneId), outcome);
}

BOOL ApiInfoPhone(PhoneConnectInfo& phone, CString phoneId, RequestOutcome& outcome) {
  // The record is emptied before the request so that any failure leaves it empty.
  phone = PhoneConnectInfo();
  return Reported(FetchRecord<PhoneConnectInfo>(u"api/Index/infoPhone?id=" + QueryEscape(phoneId), nullptr, phone,
                                                [](AnswerReader& read) -> std::optional<PhoneConnectInfo> {
    constexpr const char* kControl = "data.response.resultInfo.controlList[0].controlInfoList[0]";
    PhoneConnectInfo fetched;
    fetched.id = read.Number("data.id");
    fetched.padcode = read.Text("data.padcode");
    fetched.name = read.Text("data.name");
    fetched.order_id = read.Number("data.order_id");
    fetched.status = read.Number("data.status");
    fetched.controlIp = read.Text(std::string(kControl) + ".controlIp");
    fetched.controlPort = read.Number(std::string(kControl) + ".controlPort");
    fetched.sessionId = read.Text("data.response.resultInfo.sessionId");
    fetched.userId = read.Number("data.response.resultInfo.userId");
    // The viewer needs every one of these to reach the phone.
    const int port = read.Int(std::string(kControl) + ".controlPort");
    // Returning nullopt turns an incomplete answer into a failure rather than a record with gaps.
    if (fetched.padcode.IsEmpty() || fetched.controlIp.IsEmpty() || port < 1 || port > 65535 ||
        fetched.sessionId.IsEmpty() || !read.Has("data.response.resultInfo.userId"))
      return std::nullopt;
    return fetched;
  }), outcome);
}

BOOL ApiListMessage(std::vector<MessageInfo>& messages) {
  RequestOutcome outcome;
  return ApiListMessage(messages, outcome);
}

BOOL ApiListMessage(std::vector<MessageInfo>& messages, RequestOutcome& outcome) {
  return Reported(ReadList<MessageInfo>(u"api/Index/listMessage", kMsgDone, messages, [](AnswerReader& read) {
    return MessageInfo{read.Text("id"),       read.Text("title"),       read.Text("content"), read.Text("status"),
                       read.Text("group_id"), read.Text("create_time"), read.Text("is_read")};
  }), outcome);
}

RequestOutcome ApiInfoMessage(CString messageId) {
  // Only the outcome matters here; the parsed answer is dropped.
  Json::Value root;
  return FetchJson(u"api/Index/infoMessage?id=" + QueryEscape(messageId), nullptr, root);
}

BOOL ApiListCombo(std::vector<ComboInfo>& combos) {
  RequestOutcome outcome;
  return ApiListCombo(combos, outcome);
}

BOOL ApiListCombo(std::vector<ComboInfo>& combos, RequestOutcome& outcome) {
  return Reported(ReadList<ComboInfo>(u"api/Index/listCombo", kMsgDone, combos, [](AnswerReader& read) {
    return ComboInfo{read.Text("id"), read.Text("name"), read.Text("price"), read.Text("days"), read.Text("status")};
  }), outcome);
}

BOOL ApiListOrder(std::vector<OrderInfo>& orders) {
  RequestOutcome outcome;
  return ApiListOrder(orders, outcome);
}

BOOL ApiListOrder(std::vector<OrderInfo>& orders, RequestOutcome& outcome) {
  return Reported(ReadList<OrderInfo>(u"api/Index/listOrder", nullptr, orders, [](AnswerReader& read) {
    return OrderInfo{read.Text("id"),        read.Text("order_no"),    read.Text("type_id"),
                     read.Text("combo_id"),  read.Text("num"),         read.Text("pay_money"),
                     read.Text("pay_type_id"), read.Text("status"),    read.Text("create_time")};
  }), outcome);
}

BOOL ApiListPhoneAuth(PhoneAuthInfo& auth, CString phoneId) {
  RequestOutcome outcome;
  return ApiListPhoneAuth(auth, std::move(phoneId), outcome);
}

BOOL ApiListPhoneAuth(PhoneAuthInfo& auth, CString phoneId, RequestOutcome& outcome) {
  return Reported(FetchRecord<PhoneAuthInfo>(u"api/Index/listPhoneAuth?phone_id=" + QueryEscape(phoneId), nullptr,
                                             auth, [](AnswerReader& read) -> std::optional<PhoneAuthInfo> {
    // An answer whose code is not 1, or whose code cannot be read, yields no record.
    if (read.Int("code") != 1 || !read.ok()) return std::nullopt;
    PhoneAuthInfo fetched;
    // Only the first element of data.list is read.
    fetched.id = read.Number("data.list[0].id");
    fetched.auth_code = read.Text("data.list[0].auth_code");
    fetched.phone_id = read.Number("data.list[0].phone_id");
    fetched.auth_phone_id = read.Number("data.list[0].auth_phone_id");
    fetched.days = read.Number("data.list[0].days");
    fetched.create_time = read.Text("data.list[0].create_time");
    fetched.auth_user_id = read.Text("data.list[0].auth_user_id");
    return fetched;
  }), outcome);
}

BOOL ApiPhoneTypes(std::vector<DeviceModelInfo>& models) {
  RequestOutcome outcome;
  return ApiPhoneTypes(models, outcome);
}

BOOL ApiPhoneTypes(std::vector<DeviceModelInfo>& models, RequestOutcome& outcome) {
  return Reported(ReadList<DeviceModelInfo>(u"api/Index/phoneTypes", kMsgDone, models, [](AnswerReader& read) {
    DeviceModelInfo model;
    model.imei = read.Text("imei");
    model.serialno = read.Text("serialno");
    model.wifimac = read.Text("wifimac");
    model.androidid = read.Text("androidid");
    model.model = read.Text("model");
    model.brand = read.Text("brand");
    model.manufacturer = read.Text("manufacturer");
    return model;
  }, "data.count"), outcome);
}
