// Faults armed through the admin channel, and the request log.
#include "api_fixture.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>

namespace cloudsim::testing {
namespace {

// One raw HTTP exchange, the whole response as received.
std::string RawExchange(uint16_t port, const std::string& request) {
  // Uses a bare socket so an interim 100 Continue stays in the text; the loop reads until the
  // server closes, which the Connection: close header of the callers' request asks for.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  // When nothing accepts, no bytes are sent and the answer stays empty.
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[4096];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, size_t(n));
  }
  close(fd);
  return answer;
}

// Reports only whether a TCP connect to the loopback port succeeds, which is how the refuse fault
// is observed below.
bool Connects(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// Leaving out path arms a fault that is not tied to one path, as the continue and refuse tests do.
Json::Value FaultJson(const char* kind, const char* path = nullptr) {
  Json::Value f;
  f["kind"] = kind;
  if (path) f["path"] = path;
  return f;
}

class Faults : public ApiTest {};

TEST_F(Faults, DelayOutlastsAShortClientTimeout) {
  Json::Value f = FaultJson("delay", "api/Index/listCombo");
  // 1500 ms against the 500 ms read timeout set below, and count 1 so only the first call is
  // delayed.
  f["ms"] = 1500;
  f["count"] = 1;
  ASSERT_TRUE(sim_.admin().ArmFault(f));
  httplib::Client c("127.0.0.1", sim_.api_port());
  // 0 s plus 500000 µs, that is half a second.
  c.set_read_timeout(0, 500000);
  // Session headers of the logged-in fixture, given by hand because this client is built
  // separately.
  httplib::Headers h{{"Access-Token", sim_.access_token()}, {"Api-Auth", api_.api_auth()}};
  EXPECT_FALSE(c.Get("/api/Index/listCombo", h));
  // Used up: the next one answers at once.
  EXPECT_TRUE(c.Get("/api/Index/listCombo", h));
}

TEST_F(Faults, NonJsonAndDropAffectOnlyTheirPath) {
  // This path has no leading slash and the drop below has one; both forms must match the request
  // path.
  ASSERT_TRUE(sim_.admin().ArmFault(FaultJson("non_json", "api/Index/listOrder")));
  ApiAnswer html = api_.Get("api/Index/listOrder");
  EXPECT_EQ(html.body.find("{\"code\""), std::string::npos);
  EXPECT_TRUE(html.json.isNull());
  EXPECT_TRUE(IsEnvelope(api_.Get("api/Index/listCombo")));

  ASSERT_TRUE(sim_.admin().ArmFault(FaultJson("drop", "/api/Index/listMessage")));
  // A dropped answer reaches the client as status 0, with no HTTP reply.
  EXPECT_EQ(api_.Get("api/Index/listMessage").status, 0);
  ASSERT_TRUE(sim_.admin().ClearFaults());
  EXPECT_TRUE(IsEnvelope(api_.Get("api/Index/listMessage")));
}

TEST_F(Faults, ContinueComesBeforeTheAnswer) {
  ASSERT_TRUE(sim_.admin().ArmFault(FaultJson("continue")));
  const std::string raw = RawExchange(sim_.api_port(),
                                      "GET /api/PcIndex/listUpgrade HTTP/1.1\r\nHost: x\r\nAccess-Token: " +
                                          sim_.access_token() + "\r\nConnection: close\r\n\r\n");
  // Offset 0 requires the interim response to be the very first bytes, followed directly by the
  // final status line.
  EXPECT_EQ(raw.rfind("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n", 0), 0u) << raw;
  EXPECT_NE(raw.find("\r\n\r\n{\"code\":1"), std::string::npos);
}

TEST_F(Faults, WrongTypesKeepTheEnvelopeButBreakTheData) {
  ASSERT_TRUE(sim_.admin().ArmFault(FaultJson("wrong_types", "api/Index/infoPhone")));
  ApiAnswer a = api_.Get("api/Index/infoPhone?id=1001");
  // The envelope and its msg survive; only the kinds inside data change, down to the nested
  // control port.
  EXPECT_NE(a.body.find("\"msg\":\"操作成功\""), std::string::npos);
  EXPECT_TRUE(a.json["data"]["id"].isString());
  EXPECT_TRUE(a.json["data"]["padcode"].isObject());
  EXPECT_TRUE(a.json["data"]["response"]["resultInfo"]["controlList"][0]["controlInfoList"][0]["controlPort"].isString());
}

TEST_F(Faults, HugeCountsOutnumberTheList) {
  ASSERT_TRUE(sim_.admin().ArmFault(FaultJson("huge_counts", "api/Index/phoneTypes")));
  ApiAnswer a = api_.Get("api/Index/phoneTypes");
  // count is inflated to INT_MAX while the list still holds its four types.
  EXPECT_EQ(a.json["data"]["count"], INT_MAX);
  EXPECT_EQ(a.json["data"]["list"].size(), 4u);
}

// Answers that look like a success to a careless reader: data without what
// it should hold, the service's words under an error status, and the
// service's words in a header beside an empty body.
TEST_F(Faults, BareSuccessStatusAndHeaderNote) {
  ASSERT_TRUE(sim_.admin().ArmFault(FaultJson("bare_success", "api/Index/infoPhone")));
  ApiAnswer bare = api_.Get("api/Index/infoPhone?id=1001");
  EXPECT_EQ(bare.status, 200);
  EXPECT_EQ(bare.json["code"], 1);
  EXPECT_EQ(bare.json["msg"], "操作成功");
  // Success code and msg, but data is an empty object.
  EXPECT_EQ(bare.json["data"], Json::Value(Json::objectValue));

  Json::Value status = FaultJson("status", "api/Index/listCombo");
  status["status"] = 401;
  ASSERT_TRUE(sim_.admin().ArmFault(status));
  ApiAnswer unauthorized = api_.Get("api/Index/listCombo");
  // An error status with the success body still inside.
  EXPECT_EQ(unauthorized.status, 401);
  EXPECT_EQ(unauthorized.json["msg"], "操作成功");

  ASSERT_TRUE(sim_.admin().ArmFault(FaultJson("header_note", "api/Login/getUserInfo")));
  httplib::Client c("127.0.0.1", sim_.api_port());
  auto noted = c.Get("/api/Login/getUserInfo",
                     httplib::Headers{{"Access-Token", sim_.access_token()}, {"Api-Auth", api_.api_auth()}});
  ASSERT_TRUE(noted);
  // The body is an empty object and the envelope text travels in the X-Note header.
  EXPECT_EQ(noted->body, "{}");
  EXPECT_NE(noted->get_header_value("X-Note").find("\"msg\":\"操作成功\""), std::string::npos);
}

TEST_F(Faults, ActFilterOnTheRelayPath) {
  Json::Value f = FaultJson("non_json", "api/Vcore/vCore");
  // The act narrows the fault to screenshot-info requests; a screenshot on the same path still
  // answers normally.
  f["act"] = "command/pad/screenshot-info";
  ASSERT_TRUE(sim_.admin().ArmFault(f));
  ApiAnswer shot =
      api_.Post("api/Vcore/vCore", R"({"act":"command/pad/screenshot","auth_ver":3, "params":"{\"padCodes\":[\"AC21010010001\"]}"})");
  EXPECT_TRUE(IsEnvelope(shot));
  ApiAnswer info =
      api_.Post("api/Vcore/vCore", R"({"act":"command/pad/screenshot-info","auth_ver":3, "params":"{\"taskIds\":[\"1\"]}"})");
  EXPECT_TRUE(info.json.isNull());
}

TEST_F(Faults, RefusedConnectionsUntilCleared) {
  ASSERT_TRUE(sim_.admin().ArmFault(FaultJson("refuse")));
  EXPECT_FALSE(Connects(sim_.api_port()));
  // While refused, the client gets no answer at all.
  EXPECT_EQ(api_.Get("api/Index/listCombo").status, 0);
  ASSERT_TRUE(sim_.admin().ClearFaults());
  // Waits up to 200 × 10 ms = 2 s for the listener to accept again.
  for (int i = 0; i < 200 && !Connects(sim_.api_port()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(IsEnvelope(api_.Get("api/Index/listCombo")));  // same port, state kept
  // The login made in SetUp still holds after the port reopens.
  EXPECT_EQ(api_.Get("api/Login/getUserInfo").json["data"]["id"], 10001);
}

TEST_F(Faults, BadFaultSpecsAreRejected) {
  // An unknown kind, a negative ms, a zero count, a status below 100, a missing kind and a
  // non-JSON body must each get 400.
  for (const char* spec : {R"({"kind":"explode"})", R"({"kind":"delay","ms":-1})", R"({"kind":"delay","count":0})",
                           R"({"kind":"status","status":99})", R"({"path":"x"})", "not json"}) {
    httplib::Client c("127.0.0.1", sim_.admin_port());
    auto res = c.Post("/admin/faults", spec, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << spec;
  }
  // The admin channel still answers after all the rejections.
  EXPECT_EQ(sim_.admin().State().isObject(), true);
}

TEST_F(Faults, RequestLogKeepsMethodPathQueryHeadersAndBody) {
  // Emptied first so the log holds only the two requests below.
  sim_.admin().ClearLog();
  api_.Get("api/Index/listPhones?group_id=2&size=9999");
  api_.Post("api/Index/renamePhone", R"({"id":"1005","name":"名"})");
  Json::Value log = sim_.admin().Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0]["method"], "GET");
  EXPECT_EQ(log[0]["path"], "/api/Index/listPhones");
  // The query is kept apart from the path, without its question mark.
  EXPECT_EQ(log[0]["query"], "group_id=2&size=9999");
  // The body is logged byte for byte, UTF-8 included.
  EXPECT_EQ(log[1]["body"], R"({"id":"1005","name":"名"})");
  // Headers are logged as name-value pairs; Api-Auth must appear exactly once with the session's
  // value.
  int api_auth_lines = 0;
  for (const auto& h : log[1]["headers"])
    if (h[0] == "Api-Auth" && h[1] == api_.api_auth()) ++api_auth_lines;
  EXPECT_EQ(api_auth_lines, 1);
  // Given the first entry's seq, the log answers one entry rather than both.
  EXPECT_EQ(sim_.admin().Log(log[0]["seq"].asUInt64()).size(), 1u);
}

}  // namespace
}  // namespace cloudsim::testing
