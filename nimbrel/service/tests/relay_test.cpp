// Relay acts: bodies, the vendor's answers and the "-info" follow-ups.
#include <gtest/gtest.h>

#include "canned_service.h"
#include "service/relay_api.h"

namespace {

using servicetest::CannedService;
using servicetest::JsonOf;
using servicetest::ReceivedRequest;

// Wraps vendor data in the service's success envelope with code 1, so the vendor's own code sits
// at data.code.
std::string Vendor(const std::string& data) {
  return R"({"code":1,"msg":"操作成功","data":)" + data + "}";
}

class RelayTest : public ::testing::Test {
 protected:
  // Keeps only the POSTs to the relay path, which is where every act is sent.
  std::vector<ReceivedRequest> Relayed() {
    std::vector<ReceivedRequest> relayed;
    for (const auto& r : service.Requests())
      if (r.path == "/api/Vcore/vCore" && r.method == "POST") relayed.push_back(r);
    return relayed;
  }
  CannedService service;
};

// 9007199254740993 is 2^53+1, which a double cannot hold exactly, so the follow-up must carry the
// task id's exact digits as a string. params is JSON text nested as a string inside the body, and
// screenshot acts use auth_ver 3.
TEST_F(RelayTest, ScreenshotAcceptedSendsTheInfoRequest) {
  service.AnswerAct("command/pad/screenshot", Vendor(R"({"code":0,"data":[{"taskId":9007199254740993}]})"));
  service.AnswerAct("command/pad/screenshot-info",
                    Vendor(R"({"code":0,"data":[{"url":"http:\/\/127.0.0.1:18080\/shot\/AC001.png"}]})"));
  CString url;
  ASSERT_EQ(ApiPadScreenshot(CString("AC001"), url), 1);
  EXPECT_EQ(url, CString("http://127.0.0.1:18080/shot/AC001.png"));
  const auto relayed = Relayed();
  ASSERT_EQ(relayed.size(), 2u);
  EXPECT_EQ(relayed[0].body,
            R"({"act":"command/pad/screenshot","auth_ver":3,"params":"{\"padCodes\":[\"AC001\"]}"})");
  EXPECT_EQ(relayed[1].body,
            R"({"act":"command/pad/screenshot-info","auth_ver":3,"params":"{\"taskIds\":[\"9007199254740993\"]}"})");
}

// Each case gets its own CannedService, so request counts start at zero. The url stays "kept" on
// any failure. The follow-up is sent only when data.code is the number 0 and data.data is an array
// whose first entry has no taskId or a numeric one. A missing taskId sends "0". A non-zero
// follow-up code fails, an empty url succeeds with an empty url, and a numeric url comes back as
// "1".
TEST(RelayAnswers, Screenshot) {
  const struct {
    std::string first;
    std::string info;
    BOOL result;
    const char* url;
    size_t requests;
    const char* infoParams;
  } cases[] = {
      {Vendor(R"({"code":1,"data":[]})"), "", 0, "kept", 1, ""},                       // refused
      {Vendor(R"({"data":[{"taskId":5}]})"), "", 0, "kept", 1, ""},                    // no data.code
      {Vendor(R"({"code":"0","data":[{"taskId":5}]})"), "", 0, "kept", 1, ""},         // code as text
      {Vendor(R"("")"), "", 0, "kept", 1, ""},                                         // data not an object
      {Vendor(R"({"code":0,"data":{"taskId":5}})"), "", 0, "kept", 1, ""},             // results not an array
      {Vendor(R"({"code":0,"data":[{"taskId":"5"}]})"), "", 0, "kept", 1, ""},         // task id as text
      {"HTTP/1.1 oops", "", 0, "kept", 1, ""},                                         // not JSON
      {Vendor(R"({"code":0,"data":[{}]})"), Vendor(R"({"code":0,"data":[{"url":""}]})"), 1, "", 2,
       R"({"taskIds":["0"]})"},                                                        // no task id; not ready
      {Vendor(R"({"code":0,"data":[{"taskId":7}]})"), Vendor(R"({"code":2,"data":[]})"), 0, "kept", 2,
       R"({"taskIds":["7"]})"},                                                        // info refused
      {Vendor(R"({"code":0,"data":[{"taskId":7}]})"), Vendor(R"({"code":0,"data":[{"url":1}]})"), 1, "1", 2,
       R"({"taskIds":["7"]})"},
  };
  for (const auto& c : cases) {
    CannedService fresh;
    fresh.AnswerAct("command/pad/screenshot", c.first);
    fresh.AnswerAct("command/pad/screenshot-info", c.info);
    CString url("kept");
    EXPECT_EQ(ApiPadScreenshot(CString("AC001"), url), c.result) << c.first;
    EXPECT_EQ(url, CString(c.url)) << c.first;
    const auto requests = fresh.Requests();
    ASSERT_EQ(requests.size(), c.requests) << c.first;
    if (c.requests == 2) {
      EXPECT_EQ(requests[1].params, c.infoParams) << c.first;
    }
  }
}

// A pad code with quotes and backslashes must come through both the params string and the body
// string unchanged. The screenshot refusal means no follow-up, so exactly two relayed requests
// remain, and the reboot params keep padCode as their only member.
TEST_F(RelayTest, PhoneCodesSurviveBothLevelsOfEscaping) {
  service.AnswerAct("command/pad/screenshot", Vendor(R"({"code":1})"));
  service.AnswerAct("distribute/device/reboot", Vendor(R"({"code":0})"));
  const std::string code = "A\"B\\C\",\"x\":\"";
  CString url;
  ApiPadScreenshot(CString(code), url);
  ApiRebootDevice(CString(code));
  const auto relayed = Relayed();
  ASSERT_EQ(relayed.size(), 2u);
  EXPECT_EQ(JsonOf(relayed[0].params)["padCodes"][0].asString(), code);
  EXPECT_EQ(JsonOf(relayed[1].params)["padCode"].asString(), code);
  EXPECT_EQ(JsonOf(relayed[1].params).size(), 1u);
}

// A vendor code of 0 is accepted with or without data. A non-zero vendor code is a refusal
// carrying the vendor's msg. Data with no code is a bad answer. An outer code of 0 is a refusal
// with the service's msg, and an empty answer is a bad answer. Reboot uses auth_ver 2.
TEST_F(RelayTest, RebootReportsWhetherTheVendorAccepted) {
  const struct {
    std::string answer;
    BOOL result;
    RequestFailure failure;
    const char* message;
  } cases[] = {{Vendor(R"({"code":0,"data":[]})"), 1, RequestFailure::kNone, ""},
               {Vendor(R"({"code":0})"), 1, RequestFailure::kNone, ""},
               // The vendor's refusal, in its own words.
               {Vendor(R"({"code":110,"msg":"设备离线","data":[]})"), 0, RequestFailure::kRefused, "设备离线"},
               {Vendor("{}"), 0, RequestFailure::kBadAnswer, ""},
               {R"({"code":0,"msg":"无权操作"})", 0, RequestFailure::kRefused, "无权操作"},
               {"", 0, RequestFailure::kBadAnswer, ""}};
  for (const auto& c : cases) {
    service.AnswerAct("distribute/device/reboot", c.answer);
    RequestOutcome outcome;
    EXPECT_EQ(ApiRebootDevice(CString("AC001"), outcome), c.result) << c.answer;
    EXPECT_EQ(outcome.failure, c.failure) << c.answer;
    EXPECT_EQ(outcome.message, CString(c.message)) << c.answer;
  }
  EXPECT_EQ(Relayed().back().body,
            R"({"act":"distribute/device/reboot","auth_ver":2,"params":"{\"padCode\":\"AC001\"}"})");

  // Pointing at port 1 on loopback gets no reply, which the outcome reports as kNoAnswer and not
  // as a bad answer.
  servicetest::PointServiceAt("http://127.0.0.1:1/");
  RequestOutcome outcome;
  EXPECT_EQ(ApiRebootDevice(CString("AC001"), outcome), 0);
  EXPECT_EQ(outcome.failure, RequestFailure::kNoAnswer);
}

// fileName is the last path segment of the URL, and autoInstall is 1. A follow-up code of 5 still
// gives 1, so success depends on the follow-up being readable rather than on its code.
TEST_F(RelayTest, FileUpload) {
  service.AnswerAct("command/pad/fileupload", Vendor(R"({"code":0,"data":[{"taskId":31}]})"));
  service.AnswerAct("command/pad/fileupload-info", Vendor(R"({"code":5,"data":"whatever"})"));
  const CString fileUrl("http://127.0.0.1:18600/yaochuan/PaaS/game.apk");
  ASSERT_EQ(ApiPadFileUpload(CString("AC001"), fileUrl), 1);
  auto relayed = Relayed();
  ASSERT_EQ(relayed.size(), 2u);
  EXPECT_EQ(relayed[0].body,
            R"({"act":"command/pad/fileupload","auth_ver":3,"params":"{\"padCodes\":[\"AC001\"], )"
            R"(\"fileUrl\":\"http://127.0.0.1:18600/yaochuan/PaaS/game.apk\", \"fileName\":\"game.apk\",)"
            R"(\"autoInstall\":1}"})");
  EXPECT_EQ(relayed[1].body,
            R"({"act":"command/pad/fileupload-info","auth_ver":3,"params":"{\"taskIds\":[\"31\"]}"})");

  // A follow-up that is not JSON makes the upload fail.
  service.AnswerAct("command/pad/fileupload-info", "<html>");
  EXPECT_EQ(ApiPadFileUpload(CString("AC001"), fileUrl), 0);
  // A refused upload gives 0 and sends only the one upload request, with no follow-up.
  service.AnswerAct("command/pad/fileupload", Vendor(R"({"code":3,"data":[]})"));
  const size_t before = Relayed().size();
  EXPECT_EQ(ApiPadFileUpload(CString("AC001"), fileUrl), 0);
  EXPECT_EQ(Relayed().size(), before + 1);
}

// An empty list gives 0 and sends nothing.
TEST_F(RelayTest, NewPadBody) {
  service.AnswerAct("distribute/pad/new-pad", R"({"code":1,"msg":"ok","data":{"code":0}})");
  EXPECT_EQ(ApiNewPad({}), 0);
  EXPECT_TRUE(Relayed().empty());

  DeviceModelInfo first;
  first.padCode = CString("AC001");
  first.imei = CString("861");
  DeviceModelInfo second{CString("AC002"), CString("862"), CString("S2"), CString("aa:bb"), CString("A2"),
                         CString("M\"2"),  CString("B\\2"), CString("华为")};
  ASSERT_EQ(ApiNewPad({first, second}), 1);
  const auto relayed = Relayed();
  ASSERT_EQ(relayed.size(), 1u);
  EXPECT_EQ(relayed[0].act, "distribute/pad/new-pad");
  // The first model holds only the fields that were set, written with " : " between key and value.
  // The prefix is the 14 characters of {"padModels":[ plus that object and a comma.
  const std::string expectedFirst = R"({"imei" : "861","padCode" : "AC001"})";
  EXPECT_EQ(relayed[0].params.substr(0, 15 + expectedFirst.size()), "{\"padModels\":[" + expectedFirst + ",");
  EXPECT_TRUE(relayed[0].body.starts_with(
      R"({"act":"distribute/pad/new-pad","auth_ver":3,"params":"{\"padModels\":[{\"imei\" : \"861\",)"))
      << relayed[0].body;

  const Json::Value models = JsonOf(relayed[0].params)["padModels"];
  ASSERT_EQ(models.size(), 2u);
  EXPECT_EQ(models[1]["model"].asString(), "M\"2");
  EXPECT_EQ(models[1]["brand"].asString(), "B\\2");
  EXPECT_EQ(models[1]["manufacturer"].asString(), "华为");
  // Keys come out in alphabetical order, and quotes, backslashes and Chinese text survive
  // escaping.
  EXPECT_EQ(models[1].getMemberNames(),
            (std::vector<std::string>{"androidid", "brand", "imei", "manufacturer", "model", "padCode", "serialno",
                                      "wifimac"}));

  // A record with no field set still stands for its phone: models stay in step.
  ASSERT_EQ(ApiNewPad({DeviceModelInfo(), first}), 1);
  const Json::Value withBlank = JsonOf(Relayed().back().params)["padModels"];
  ASSERT_EQ(withBlank.size(), 2u);
  EXPECT_TRUE(withBlank[0].isObject());
  EXPECT_EQ(withBlank[1]["padCode"].asString(), "AC001");

  // A blank after the colon in msg makes the answer not count as success, just as with the cancel
  // answers.
  service.AnswerAct("distribute/pad/new-pad", R"({"code":1,"msg": "ok","data":{"code":0}})");
  EXPECT_EQ(ApiNewPad({first}), 0);
}

}  // namespace
