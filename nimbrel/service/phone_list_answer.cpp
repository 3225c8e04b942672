// Any thread.
#include "phone_list_answer.h"

#include <json/value.h>
#include <simdjson.h>

#include <cmath>
#include <iterator>

#include "base/large_buffer.h"
#include "base/textconv.h"

namespace {

// Deeper answers go to jsoncpp, whose own limit decides them.
constexpr size_t kFastMaxDepth = 256;

enum class Outcome { Ok, Fail, Unsure };

// A member read as AnswerReader::Text reads it.
Outcome TextOf(simdjson::dom::element value, CString& out) {
  using Type = simdjson::dom::element_type;
  switch (value.type()) {
    case Type::NULL_VALUE:
      out = CString();
      return Outcome::Ok;
    case Type::STRING: {
      std::u16string text;
      if (!yc::Utf8ToUtf16(value.get_string().value_unsafe(), text)) return Outcome::Fail;
      out = CString(std::move(text));
      return Outcome::Ok;
    }
    case Type::INT64:
      out = CString(Json::Value(Json::Int64(value.get_int64().value_unsafe())).asString());
      return Outcome::Ok;
    case Type::UINT64:
      out = CString(Json::Value(Json::UInt64(value.get_uint64().value_unsafe())).asString());
      return Outcome::Ok;
    case Type::DOUBLE: {
      const double number = value.get_double().value_unsafe();
      // "-0" is an integer to jsoncpp, "-0.0" a fraction: the value alone
      // cannot tell them apart.
      if (number == 0 && std::signbit(number)) return Outcome::Unsure;
      out = CString(Json::Value(number).asString());
      return Outcome::Ok;
    }
    case Type::BOOL:
      out = CString(value.get_bool().value_unsafe() ? "true" : "false");
      return Outcome::Ok;
    default:
      return Outcome::Fail;
  }
}

// The last member named key (jsoncpp keeps the last of duplicates), or a
// null element when there is none.
using Member = std::optional<simdjson::dom::element>;

// Callers checked the kind first.
simdjson::dom::object AsObject(simdjson::dom::element e) {
  simdjson::dom::object object;
  if (e.get(object) != simdjson::SUCCESS) return {};
  return object;
}

simdjson::dom::array AsArray(simdjson::dom::element e) {
  simdjson::dom::array array;
  if (e.get(array) != simdjson::SUCCESS) return {};
  return array;
}

Member LastMember(simdjson::dom::object object, std::string_view key) {
  Member found;
  for (auto field : object)
    if (field.key == key) found = field.value;
  return found;
}

bool IsNull(const Member& e) { return !e || e->is_null(); }

// "phoneAuths[0]" and "authPhone": the object below, null, or a failure.
Outcome ObjectOrNull(const Member& e, simdjson::dom::object& out, bool& present) {
  present = false;
  if (IsNull(e)) return Outcome::Ok;
  if (!e->is_object()) return Outcome::Fail;
  out = AsObject(*e);
  present = true;
  return Outcome::Ok;
}

Outcome MemberText(const Member& object, std::string_view key, CString& out) {
  simdjson::dom::object o;
  bool present = false;
  if (Outcome r = ObjectOrNull(object, o, present); r != Outcome::Ok) return r;
  if (!present) {
    out = CString();
    return Outcome::Ok;
  }
  const Member member = LastMember(o, key);
  if (!member) {
    out = CString();
    return Outcome::Ok;
  }
  return TextOf(*member, out);
}

Outcome ParsePhone(simdjson::dom::element element, tagPhoneInfo& phone) {
  if (element.is_null()) return Outcome::Ok;
  if (!element.is_object()) return Outcome::Fail;
  struct Slot {
    std::string_view key;
    CString tagPhoneInfo::*member;
  };
  static constexpr Slot kSlots[] = {
      {"id", &tagPhoneInfo::id},
      {"padcode", &tagPhoneInfo::padcode},
      {"name", &tagPhoneInfo::name},
      {"order_id", &tagPhoneInfo::order_id},
      {"status", &tagPhoneInfo::status},
      {"create_time", &tagPhoneInfo::create_time},
      {"group_id", &tagPhoneInfo::group_id},
      {"remain_hours", &tagPhoneInfo::remain_hours},
      {"auth_type_id", &tagPhoneInfo::auth_type_id},
      {"user_id", &tagPhoneInfo::user_id},
  };
  // jsoncpp keeps the last of duplicate members: only that one is read.
  Member values[std::size(kSlots)];
  Member phoneAuths;
  Member authPhone;
  for (auto field : AsObject(element)) {
    if (field.key == "phoneAuths") {
      phoneAuths = field.value;
    } else if (field.key == "authPhone") {
      authPhone = field.value;
    } else {
      for (size_t i = 0; i < std::size(kSlots); ++i) {
        if (field.key != kSlots[i].key) continue;
        values[i] = field.value;
        break;
      }
    }
  }
  for (size_t i = 0; i < std::size(kSlots); ++i) {
    if (!values[i]) continue;
    if (Outcome r = TextOf(*values[i], phone.*kSlots[i].member); r != Outcome::Ok) return r;
  }
  if (phone.auth_type_id == u"1") {
    Member first;
    if (!IsNull(phoneAuths)) {
      if (!phoneAuths->is_array()) return Outcome::Fail;
      simdjson::dom::array auths = AsArray(*phoneAuths);
      if (auths.size() > 0) first = auths.at(0).value_unsafe();
    }
    if (Outcome r = MemberText(first, "auth_user_id", phone.auth_user_id); r != Outcome::Ok) return r;
    if (Outcome r = MemberText(first, "auth_code", phone.auth_code); r != Outcome::Ok) return r;
  } else if (phone.auth_type_id == u"2") {
    if (Outcome r = MemberText(authPhone, "auth_user_id", phone.auth_user_id); r != Outcome::Ok) return r;
  }
  return Outcome::Ok;
}

// data.total as ReadPhonesAnswer reads it: an integer that is not negative.
std::optional<size_t> TotalInData(simdjson::dom::object data) {
  const Member total = LastMember(data, "total");
  if (!total) return std::nullopt;
  if (total->is_uint64()) return static_cast<size_t>(total->get_uint64().value_unsafe());
  return std::nullopt;
}

Outcome ParseList(simdjson::dom::element root, std::vector<tagPhoneInfo>& phones, std::optional<size_t>& total) {
  if (root.is_null()) return Outcome::Ok;
  if (!root.is_object()) return Outcome::Fail;
  const Member data = LastMember(AsObject(root), "data");
  if (IsNull(data)) return Outcome::Ok;
  if (!data->is_object()) return Outcome::Fail;
  total = TotalInData(AsObject(*data));
  const Member list = LastMember(AsObject(*data), "list");
  if (IsNull(list)) return Outcome::Ok;
  if (!list->is_array()) return Outcome::Fail;
  simdjson::dom::array elements = AsArray(*list);
  phones.reserve(elements.size());
  yc::PreferLargePages(phones.data(), phones.capacity() * sizeof(tagPhoneInfo));
  for (simdjson::dom::element element : elements) {
    phones.emplace_back();
    if (Outcome r = ParsePhone(element, phones.back()); r != Outcome::Ok) return r;
  }
  return Outcome::Ok;
}

// True unless no value of the text is a negative number: a "-" right after
// a colon, a comma or an opening bracket (blanks allowed between). Only a
// negative number can read as a negative zero ("-0", or one too small to
// hold), the one value TextOf leaves to jsoncpp. Text inside strings may
// match too; that only keeps the text longer.
bool MayHoldNegativeNumber(std::string_view json) {
  for (size_t at = json.find('-'); at != std::string_view::npos; at = json.find('-', at + 1)) {
    size_t before = at;
    while (before > 0 && (json[before - 1] == ' ' || json[before - 1] == '\t' || json[before - 1] == '\n' ||
                          json[before - 1] == '\r'))
      --before;
    if (before > 0 && (json[before - 1] == ':' || json[before - 1] == ',' || json[before - 1] == '[')) return true;
  }
  return false;
}

// The parse fills an index of the text's structure, a tape and the string
// copies, each about as large as the text: for a list of 100,000 phones
// tens of megabytes of fresh memory. The sizes are the least simdjson
// allocates for `capacity` (its own formulas), so the hints stay inside.
void PreferLargePages(const simdjson::dom::parser& parser, const simdjson::dom::document& document,
                      size_t capacity) {
  yc::PreferLargePages(document.tape.get(), (capacity + 3) * sizeof(uint64_t));
  yc::PreferLargePages(document.string_buf.get(), 5 * capacity / 3);
  // The structure index lies behind a member simdjson keeps public for
  // measurements like this one.
  if (parser.implementation) yc::PreferLargePages(parser.implementation->structural_indexes.get(), capacity * 4);
}

}  // namespace

std::optional<BOOL> ReadPhonesAnswerFast(CString& answer, std::vector<tagPhoneInfo>& phones,
                                         std::optional<size_t>& total) {
  phones.clear();
  total.reset();
  const std::u16string_view all(answer.str());
  // As ParseServiceJson: the body is the service's object and nothing else.
  const size_t start = all.find_first_not_of(u" \t\r\n");
  if (start == std::u16string_view::npos || !all.substr(start).starts_with(u"{\"code\"")) return 0;
  std::string utf8;
  // Text that is not UTF-16 fails either way; jsoncpp says so.
  if (!yc::Utf16ToUtf8(all.substr(start), utf8)) return std::nullopt;
  std::u16string().swap(answer.str());
  const auto undecided = [&] {
    answer = CString(utf8);
    return std::nullopt;
  };
  simdjson::dom::document document;
  simdjson::dom::element root;
  {
    // The parser's structure index is not needed once the document is built.
    simdjson::dom::parser parser;
    if (parser.allocate(utf8.size(), kFastMaxDepth) != simdjson::SUCCESS ||
        document.allocate(utf8.size()) != simdjson::SUCCESS)
      return undecided();
    PreferLargePages(parser, document, utf8.size());
    const bool padded = utf8.capacity() - utf8.size() >= simdjson::SIMDJSON_PADDING;
    if (parser.parse_into_document(document, utf8.data(), utf8.size(), !padded).get(root) != simdjson::SUCCESS)
      return undecided();
  }
  // The document holds its own copies of every value; the text is kept only
  // for the one case the records cannot decide.
  if (!MayHoldNegativeNumber(utf8)) std::string().swap(utf8);
  std::vector<tagPhoneInfo> records;
  std::optional<size_t> counted;
  switch (ParseList(root, records, counted)) {
    case Outcome::Ok:
      phones = std::move(records);
      total = counted;
      return 1;
    case Outcome::Fail:
      return 0;
    case Outcome::Unsure:
      break;
  }
  // Without the text nothing is undecided: only a negative zero is.
  if (utf8.empty()) return 0;
  return undecided();
}
