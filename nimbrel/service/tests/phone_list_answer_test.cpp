// The simdjson reader of phone lists against the jsoncpp reader that defines
// the values: whatever the fast reader decides must be exactly what jsoncpp
// gives, and it must decide every ordinary answer itself.
#include "service/phone_list_answer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {


// The records as one text per phone, for readable comparisons.
std::vector<std::string> Lines(const std::vector<tagPhoneInfo>& phones) {
  // Each record becomes its twelve fields in UTF-8, each followed by "|", so a failed comparison
  // shows which phone and which field differ.
  std::vector<std::string> lines;
  for (const tagPhoneInfo& p : phones) {
    std::string line;
    for (const CString* field : {&p.id, &p.padcode, &p.name, &p.order_id, &p.status, &p.create_time, &p.group_id,
                                 &p.remain_hours, &p.auth_user_id, &p.auth_code, &p.auth_type_id, &p.user_id})
      line += field->ToUtf8() + "|";
    lines.push_back(line);
  }
  return lines;
}

// Results from both readers on one answer. fast stays empty when the fast reader declines to
// decide, and a total stays empty when no total was read.
struct Reads {
  BOOL reference = 0;
  std::vector<std::string> referenceRecords;
  std::optional<size_t> referenceTotal;
  std::optional<BOOL> fast;
  std::vector<std::string> fastRecords;
  std::optional<size_t> fastTotal;
};

// The vectors start with one and then two blank records, so the records compared are only right if
// each reader replaces what it is handed.
Reads ReadBoth(const CString& answer) {
  Reads r;
  std::vector<tagPhoneInfo> phones(1);
  r.reference = ReadPhonesAnswer(answer, phones, r.referenceTotal);
  r.referenceRecords = Lines(phones);
  phones.assign(2, tagPhoneInfo());
  CString handed = answer;
  r.fast = ReadPhonesAnswerFast(handed, phones, r.fastTotal);
  r.fastRecords = Lines(phones);
  if (!r.fast) {
    // What it leaves for jsoncpp reads as the whole answer does.
    std::vector<tagPhoneInfo> again;
    std::optional<size_t> total;
    EXPECT_EQ(ReadPhonesAnswer(handed, again, total), r.reference);
    EXPECT_EQ(Lines(again), r.referenceRecords);
    EXPECT_EQ(total, r.referenceTotal);
  }
  return r;
}

// When fastMustDecide is set, the fast reader must give a verdict. If it declines, it must leave
// no records. If it decides, its verdict, records and total must equal what jsoncpp gives.
void ExpectSame(const CString& answer, bool fastMustDecide, const std::string& label) {
  const Reads r = ReadBoth(answer);
  if (fastMustDecide) {
    EXPECT_TRUE(r.fast.has_value()) << label;
  }
  if (!r.fast) {
    EXPECT_TRUE(r.fastRecords.empty()) << label;
    return;
  }
  EXPECT_EQ(*r.fast, r.reference) << label;
  EXPECT_EQ(r.fastRecords, r.referenceRecords) << label;
  EXPECT_EQ(r.fastTotal, r.referenceTotal) << label;
}

const char* kOrdinary =
    R"({"code":1,"msg":"操作成功","data":{"total":4,"list":[)"
    R"({"id":101,"padcode":"AC22030001","name":"云手机一","order_id":7,"status":"1","create_time":"2024-05-01 12:00:00",)"
    R"("group_id":3,"remain_hours":"719.5","auth_type_id":"0","user_id":"15","phoneAuths":[],"authPhone":null},)"
    R"({"id":"102","padcode":"AC22030002","name":"\u4e91\ud83d\ude00 \"q\"\n","order_id":7.5,"status":1,)"
    R"("group_id":-3,"remain_hours":1e2,"auth_type_id":"1","user_id":true,)"
    R"("phoneAuths":[{"auth_user_id":21,"auth_code":"K7Q2X9"},{"auth_user_id":22}],"authPhone":"ignored"},)"
    R"({"id":103,"auth_type_id":"2","authPhone":{"auth_user_id":"31","auth_user_id":"32"},"phoneAuths":5,)"
    R"("remain_hours":0.1,"order_id":18446744073709551615,"group_id":-9223372036854775808,"extra":{"x":[1,2]}},)"
    R"(null]}})";

// The fast reader must decide every one of these itself. The cases cover blanks and HTTP headers
// around the JSON, missing or null parts, members of the wrong kind, and duplicate keys where
// jsoncpp keeps the last value.
TEST(PhoneListAnswerTest, OrdinaryAndOddValuesReadAsJsoncppReadsThem) {
  const struct {
    const char* name;
    std::string answer;
  } cases[] = {
      {"ordinary", kOrdinary},
      {"blanks around", std::string("\r\n ") + kOrdinary + "\n"},
      {"headers before", "HTTP/1.1 200 OK\r\n\r\n" + std::string(kOrdinary)},
      {"empty list", R"({"code":1,"data":{"list":[]}})"},
      {"no data", R"({"code":1,"msg":"x"})"},
      {"null data", R"({"code":1,"data":null})"},
      {"null list", R"({"code":1,"data":{"list":null}})"},
      {"duplicate data, last wins", R"({"code":1,"data":{"list":[{"id":1}]},"data":{"list":[{"id":2}]}})"},
      {"duplicate member, last wins", R"({"code":1,"data":{"list":[{"id":{},"id":5,"name":"a","name":"b"}]}})"},
      {"wrong kinds unread", R"({"code":1,"data":{"list":[{"auth_type_id":"0","phoneAuths":"x","authPhone":7}]}})"},
      {"phoneAuths empty", R"({"code":1,"data":{"list":[{"auth_type_id":"1","phoneAuths":[]}]}})"},
      {"phoneAuths null first", R"({"code":1,"data":{"list":[{"auth_type_id":"1","phoneAuths":[null]}]}})"},
      {"object member", R"({"code":1,"data":{"list":[{"id":{"a":1}}]}})"},
      {"array member", R"({"code":1,"data":{"list":[{"name":[1]}]}})"},
      {"element not an object", R"({"code":1,"data":{"list":[{"id":1},3]}})"},
      {"list not an array", R"({"code":1,"data":{"list":{"id":1}}})"},
      {"data not an object", R"({"code":1,"data":[1]})"},
      {"phoneAuths not an array", R"({"code":1,"data":{"list":[{"auth_type_id":"1","phoneAuths":{}}]}})"},
      {"phoneAuths first not an object", R"({"code":1,"data":{"list":[{"auth_type_id":"1","phoneAuths":[1]}]}})"},
      {"authPhone not an object", R"({"code":1,"data":{"list":[{"auth_type_id":"2","authPhone":[]}]}})"},
      {"auth type as a number", R"({"code":1,"data":{"list":[{"auth_type_id":1,"phoneAuths":[{"auth_code":"c"}]}]}})"},
      {"fractions", R"({"code":1,"data":{"list":[{"id":0.30000000000000004,"name":1.5e300,"status":-2.5e-7}]}})"},
      {"escaped NUL", R"({"code":1,"data":{"list":[{"name":"a\u0000b"}]}})"},
      {"key with escapes", R"({"code":1,"data":{"list":[{"n\u0061me":"esc"}]}})"},
      {"root not an object", R"([1,{"id":2}])"},
      {"root null", "null"},
      {"code not first", R"({"data":{"list":[{"id":1}]},"code":1})"},
  };
  for (const auto& c : cases) ExpectSame(CString(c.answer), true, c.name);
}

// The group's count beside the page: an integer that is not negative, or none.
TEST(PhoneListAnswerTest, TheTotalIsReadAlikeOrNotAtAll) {
  // Only a non-negative integer that fits in size_t is read as a total. For -1, 9999.0, quoted
  // text, null and an object, no total is read, but the answer still succeeds with its list.
  const struct {
    const char* total;
    std::optional<size_t> read;
  } cases[] = {{"9999", 9999}, {"0", 0},       {"18446744073709551615", SIZE_MAX}, {"-1", std::nullopt},
               {"9999.0", std::nullopt}, {"\"9999\"", std::nullopt}, {"null", std::nullopt}, {"{}", std::nullopt}};
  for (const auto& c : cases) {
    // The total sits after the list inside data, so the reader has to find it wherever it appears.
    const std::string answer = std::string(R"({"code":1,"data":{"list":[{"id":1}],"total":)") + c.total + "}}";
    ExpectSame(CString(answer), true, c.total);
    std::vector<tagPhoneInfo> phones;
    std::optional<size_t> total;
    EXPECT_EQ(ReadPhonesAnswer(CString(answer), phones, total), 1) << c.total;
    EXPECT_EQ(total, c.read) << c.total;
  }
}

// For these answers the fast reader is allowed to hand the work back to jsoncpp, since
// fastMustDecide is false. They include comments, trailing text, minus zero, values out of range,
// lone surrogates, a raw tab, markup, empty text and 300 levels of nesting.
TEST(PhoneListAnswerTest, AnswersOnlyJsoncppReadsAreLeftToIt) {
  const struct {
    const char* name;
    std::string answer;
  } cases[] = {
      {"comment", R"({"code":1,/* c */"data":{"list":[{"id":1}]}})"},
      {"trailing text", R"({"code":1,"data":{"list":[{"id":1}]}} trailing)"},
      {"minus zero", R"({"code":1,"data":{"list":[{"id":-0}]}})"},
      {"minus zero fraction", R"({"code":1,"data":{"list":[{"id":-0.0}]}})"},
      {"negative number too small to hold", R"({"code":1,"data":{"list":[{"id":-1e-400}]}})"},
      {"minus zero after blanks", "{\"code\":1,\"data\":{\"list\":[{\"id\" : \r\n\t-0}]}}"},
      {"integer beyond 64 bits", R"({"code":1,"data":{"list":[{"id":123456789012345678901234567890}]}})"},
      {"huge exponent", R"({"code":1,"data":{"list":[{"id":1e999}]}})"},
      {"lone surrogate", R"({"code":1,"data":{"list":[{"name":"\ud800"}]}})"},
      {"lone low surrogate", R"({"code":1,"data":{"list":[{"name":"\udc00x"}]}})"},
      {"raw control character", "{\"code\":1,\"data\":{\"list\":[{\"name\":\"a\tb\"}]}}"},
      {"not JSON", "<html>502</html>"},
      {"empty", ""},
      {"deep", R"({"code":1,"data":{"list":[{"x":)" + std::string(300, '[') + std::string(300, ']') + "}]}}"},
  };
  for (const auto& c : cases) ExpectSame(CString(c.answer), false, c.name);
}

// Every prefix of kOrdinary, and every single byte replaced by each of seven characters. The fast
// reader may decline any of them, but when it decides it must agree with jsoncpp.
TEST(PhoneListAnswerTest, EveryCutAndDamagedByteReadsAsJsoncppReadsIt) {
  const std::string whole = kOrdinary;
  for (size_t cut = 0; cut < whole.size(); ++cut)
    ExpectSame(CString(whole.substr(0, cut)), false, "cut at " + std::to_string(cut));
  for (size_t at = 0; at < whole.size(); ++at) {
    for (char replacement : {'"', '}', ',', '0', 'x', '\\', ' '}) {
      std::string damaged = whole;
      damaged[at] = replacement;
      ExpectSame(CString(damaged), false, "byte " + std::to_string(at) + " as " + replacement);
    }
  }
}

}  // namespace
