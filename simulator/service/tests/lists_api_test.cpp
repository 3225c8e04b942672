// The list and detail answers: shapes, JSON kinds and the seed's content.
#include "api_fixture.h"

#include <set>

namespace cloudsim::testing {
namespace {

class ListsApi : public ApiTest {};

TEST_F(ListsApi, GroupsAndTwelvePhonesOfTheDemoAccount) {
  Json::Value groups = List("api/Index/listPhoneGroup");
  // Three seeded groups, the default group first.
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0]["name"], "默认分组");
  size_t phones = 0;
  for (const auto& g : groups) {
    // Phones asks for size 9999, so each group arrives on one page.
    for (const auto& p : Phones(g["id"].asInt64())) {
      ++phones;
      EXPECT_EQ(p["group_id"], g["id"]);
      // In the listing these fields are strings while ids and the owner are integers; infoPhone
      // below uses numbers for status too.
      for (const char* key : {"padcode", "name", "status", "create_time", "remain_hours", "auth_type_id"})
        EXPECT_TRUE(p[key].isString()) << key;
      for (const char* key : {"id", "order_id", "user_id"}) EXPECT_TRUE(p[key].isIntegral()) << key;
    }
  }
  // The three groups hold twelve phones, the shared-in one included.
  EXPECT_EQ(phones, 12u);
}

TEST_F(ListsApi, AuthorizationFieldsOfEachShareKind) {
  // All four cases, the phone shared in by the friend too, sit in group 1.
  Json::Value group1 = Phones(1);
  struct Case {
    int64_t id;
    const char* type;
    const char* user;  // phoneAuths[0] for "1", authPhone for "2"
    const char* code;
  } cases[] = {
      {1001, "1", "", "K7Q2M9XA"},        // shared by an unused code
      {1002, "1", "10002", "直接授权"},  // shared directly with friend
      {2001, "2", "10001", "直接授权"},  // friend's phone shared with demo
      {1003, "0", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    Json::Value p = ById(group1, c.id);
    ASSERT_FALSE(p.isNull()) << c.id;
    EXPECT_EQ(p["auth_type_id"], c.type) << c.id;
    // auth_type_id is text, so the case type is compared as text: type 1 reads the share in
    // phoneAuths, type 2 the share in authPhone, and any other expects no phoneAuths.
    if (std::string(c.type) == "1") {
      EXPECT_EQ(p["phoneAuths"][0]["auth_user_id"], c.user);
      EXPECT_EQ(p["phoneAuths"][0]["auth_code"], c.code);
    } else if (std::string(c.type) == "2") {
      EXPECT_EQ(p["authPhone"]["auth_user_id"], c.user);
      // A shared-in phone keeps its owner, the friend 10002, as user_id.
      EXPECT_EQ(p["user_id"], 10002);
    } else {
      EXPECT_EQ(p["phoneAuths"].size(), 0u);
    }
  }
}

TEST_F(ListsApi, InfoPhoneCarriesNumbersWhereClientsReadNumbers) {
  ApiAnswer a = api_.Get("api/Index/infoPhone?id=1005");
  ASSERT_TRUE(IsEnvelope(a));
  const Json::Value& d = a.json["data"];
  EXPECT_TRUE(d["id"].isIntegral());
  EXPECT_TRUE(d["order_id"].isIntegral());
  EXPECT_TRUE(d["status"].isIntegral());
  EXPECT_EQ(d["padcode"], "AC21010010005");
  const Json::Value& info = d["response"]["resultInfo"];
  const Json::Value& control = info["controlList"][0]["controlInfoList"][0];
  EXPECT_EQ(control["controlIp"], "127.0.0.1");
  // A number here, where the wrong_types fault puts a string.
  EXPECT_TRUE(control["controlPort"].isIntegral());
  EXPECT_TRUE(info["sessionId"].isString());
  EXPECT_TRUE(info["userId"].isIntegral());
  // A phone shared with the account opens too; another account's phone does not.
  EXPECT_EQ(api_.Get("api/Index/infoPhone?id=2001").json["code"], 1);
  // 2003 belongs to another account and is not shared, so code 0.
  EXPECT_EQ(api_.Get("api/Index/infoPhone?id=2003").json["code"], 0);
  // A non-numeric id also gets code 0.
  EXPECT_EQ(api_.Get("api/Index/infoPhone?id=abc").json["code"], 0);
}

TEST_F(ListsApi, MessagesOfThreeKindsAndReadingMarksThem) {
  ApiAnswer a = api_.Get("api/Index/listMessage");
  EXPECT_NE(a.body.find("\"msg\":\"操作成功\""), std::string::npos);
  Json::Value list = a.json["data"]["list"];
  ASSERT_EQ(list.size(), 5u);
  std::set<int> kinds;
  // group_id tells the message kind; the five messages cover kinds 1 to 3.
  for (const auto& m : list) kinds.insert(m["group_id"].asInt());
  EXPECT_EQ(kinds, (std::set<int>{1, 2, 3}));
  EXPECT_EQ(ById(list, 303)["is_read"], "0");
  // Opening 303 marks it read, "0" becoming "1", while 301 stays unread; is_read is text.
  api_.Get("api/Index/infoMessage?id=303");
  EXPECT_EQ(ById(List("api/Index/listMessage"), 303)["is_read"], "1");
  EXPECT_EQ(ById(List("api/Index/listMessage"), 301)["is_read"], "0");
}

TEST_F(ListsApi, CombosOrdersAndDeviceTypes) {
  ApiAnswer combos = api_.Get("api/Index/listCombo");
  EXPECT_NE(combos.body.find("\"msg\":\"操作成功\""), std::string::npos);
  // The price stays text with two decimals; days is an integer.
  EXPECT_EQ(ById(combos.json["data"]["list"], 1)["price"], "39.90");
  EXPECT_EQ(ById(combos.json["data"]["list"], 1)["days"], 30);

  Json::Value orders = List("api/Index/listOrder");
  ASSERT_EQ(orders.size(), 3u);  // friend's order is not listed
  // Order status is an integer, 0 for this order.
  EXPECT_EQ(ById(orders, 503)["status"], 0);
  EXPECT_EQ(ById(orders, 503)["order_no"], "YC202612010003");

  ApiAnswer types = api_.Get("api/Index/phoneTypes");
  EXPECT_NE(types.body.find("\"msg\":\"操作成功\""), std::string::npos);
  // count equals the list size here, unlike under the huge_counts fault.
  EXPECT_EQ(types.json["data"]["count"], 4);
  ASSERT_EQ(types.json["data"]["list"].size(), 4u);
  EXPECT_EQ(types.json["data"]["list"][0]["brand"], "samsung");
}

TEST_F(ListsApi, PhoneAuthListsTheShareOrNothing) {
  ApiAnswer code = api_.Get("api/Index/listPhoneAuth?phone_id=1001");
  EXPECT_EQ(code.json["code"], 1);
  const Json::Value& first = code.json["data"]["list"][0];
  EXPECT_EQ(first["auth_code"], "K7Q2M9XA");
  // auth_phone_id is 0 for a code not yet used.
  EXPECT_EQ(first["auth_phone_id"], 0);
  for (const char* key : {"id", "phone_id", "auth_phone_id", "days"}) EXPECT_TRUE(first[key].isIntegral()) << key;
  EXPECT_EQ(List("api/Index/listPhoneAuth?phone_id=1002")[0]["auth_code"], "直接授权");
  // An unshared phone gives an empty list with success.
  EXPECT_EQ(List("api/Index/listPhoneAuth?phone_id=1005").size(), 0u);
  EXPECT_EQ(api_.Get("api/Index/listPhoneAuth?phone_id=2001").json["code"], 0);  // not demo's own phone
}

TEST(BulkPhones, TenThousandPhonesInAHundredGroups) {
  ServiceSettings settings = TestSettings();
  // 10000 phones over 100 groups gives 100 per group.
  settings.bulk_phones = 10000;
  settings.bulk_groups = 100;
  LocalCloudSim sim(settings);
  ASSERT_TRUE(sim.ok());
  ApiClient api = sim.client();
  ASSERT_TRUE(api.Login());
  Json::Value groups = api.Get("api/Index/listPhoneGroup").json["data"]["list"];
  // The 3 seeded groups plus the 100 bulk ones.
  ASSERT_EQ(groups.size(), 103u);
  // Index 50 falls among the bulk groups, each holding 10000 / 100 = 100 phones.
  Json::Value one = api.Get("api/Index/listPhones?group_id=" + groups[50]["id"].asString() + "&size=9999").json;
  EXPECT_EQ(one["data"]["list"].size(), 100u);
  // The page size bounds the answer.
  Json::Value page = api.Get("api/Index/listPhones?group_id=" + groups[50]["id"].asString() + "&size=7").json;
  EXPECT_EQ(page["data"]["list"].size(), 7u);
}

}  // namespace
}  // namespace cloudsim::testing
