// The cloudsim program: its flags, its ports line, and pieces without a server.
#include "answer_faults.h"
#include "cloudsim_harness.h"
#include "fault_book.h"
#include "json_text.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace cloudsim::testing {
namespace {

std::string Program() {
  // YC_DIST_DIR names the directory holding the built program; without it the current directory is
  // used.
  const char* dist = std::getenv("YC_DIST_DIR");
  return std::string(dist ? dist : ".") + "/cloudsim";
}

// Runs the program to its end; its standard output and exit code.
int RunToEnd(const std::string& args, std::string& out) {
  // 2>&1 sends the program's error messages into out as well.
  FILE* p = popen((Program() + " " + args + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  const int status = pclose(p);
  // -1 when popen fails or the program does not end by exiting, for example on a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, HelpExplainsTheFlags) {
  std::string out;
  EXPECT_EQ(RunToEnd("--help", out), 0);
  for (const char* flag : {"--api-port", "--admin-port", "--storage-port", "--seed", "--access-token", "--sms-code", "--phones"})
    EXPECT_NE(out.find(flag), std::string::npos) << flag;
}

TEST(Program, BadArgumentsFailClearly) {
  struct Case {
    const char* args;
    int code;
  } cases[] = {{"--bogus", 2}, {"--api-port", 2}, {"--api-port 70000", 2}, {"--phones -3", 2},
               {"--api-port 0 --admin-port 0 --seed /nonexistent/seed.json", 1}};
  // Exit 2 for usage errors (unknown flag, missing value, port 70000 above 65535, negative phone
  // count) and 1 for the unreadable seed file.
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(RunToEnd(c.args, out), c.code) << c.args;
    // Every failure, whatever its code, names the program in its message.
    EXPECT_NE(out.find("cloudsim: "), std::string::npos) << c.args;
  }
}

TEST(Program, ChildPrintsItsPortsAndServes) {
  // The ports are read from the line the child prints, storage included.
  ChildCloudSim child({"--no-streams"});
  ASSERT_TRUE(child.ok()) << child.error();
  EXPECT_NE(child.storage_port(), 0);
  ApiClient api = child.client();
  ASSERT_TRUE(api.Login());
  EXPECT_EQ(api.Get("api/Index/listPhoneGroup").json["data"]["list"].size(), 3u);
  EXPECT_TRUE(child.admin().State().isObject());
}

TEST(Program, ChildTakesTheAccessTokenAndSmsCodeFlags) {
  ChildCloudSim child({"--no-streams", "--access-token", "AnotherTokenOfThirtyTwoLettersAb", "--sms-code", "1111"});
  ASSERT_TRUE(child.ok()) << child.error();
  // The client is built with the token given on the command line.
  ApiClient api(child.api_port(), "AnotherTokenOfThirtyTwoLettersAb");
  EXPECT_EQ(api.Post("api/Login/loginByVerifyCode", R"({"phone":"13800000001","verifycode":"1111"})").json["code"], 1);
  // Code -1 from child.client() shows the flag's token replaced the one that client sends.
  EXPECT_EQ(child.client().Get("api/PcIndex/listUpgrade").json["code"], -1);
}

// The README's shell commands, run as written against a cloudsim whose
// admin channel stands where they say (the default port, here replaced by
// the test's own).
TEST(Program, TheReadmesShellCommandsRunAsWritten) {
  LocalCloudSim sim;
  ASSERT_TRUE(sim.ok()) << sim.error();
  std::ifstream readme(CLOUDSIM_README);
  ASSERT_TRUE(readme) << CLOUDSIM_README;
  // The README names the admin channel by this address, which each command gets rewritten to the
  // test instance's port.
  const std::string defaultAdmin = "127.0.0.1:18601";
  std::vector<std::string> commands;
  bool inShell = false;
  for (std::string line; std::getline(readme, line);) {
    // Any fence closes a block, and only a fence that is exactly ```sh opens one, so blocks of
    // other languages are skipped.
    if (line.starts_with("```")) inShell = !inShell && line == "```sh";
    else if (inShell && line.starts_with("curl ")) commands.push_back(line);
  }
  ASSERT_FALSE(commands.empty());
  for (std::string command : commands) {
    const std::string written = command;
    const size_t at = command.find(defaultAdmin);
    // Every collected command must name the default admin address.
    ASSERT_NE(at, std::string::npos) << written;
    command.replace(at, defaultAdmin.size(), "127.0.0.1:" + std::to_string(sim.admin_port()));
    // -s silences curl, -o /dev/null drops the body and -w prints only the HTTP status code.
    FILE* p = popen((command + " -s -o /dev/null -w '%{http_code}'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char status[16] = {};
    // Leaves room for the zero byte; three digits are expected.
    const size_t n = fread(status, 1, sizeof status - 1, p);
    pclose(p);
    EXPECT_EQ(std::string(status, n), "200") << written;
  }
}

TEST(PortsLine, ReadsNamedPorts) {
  auto ports = ParsePortsLine("cloudsim: api=18600 admin=18601 storage=18602");
  EXPECT_EQ(ports["api"], 18600);
  EXPECT_EQ(ports["storage"], 18602);
  // A line without the cloudsim prefix yields no ports.
  EXPECT_TRUE(ParsePortsLine("other: api=1").empty());
  // A port above 65535 empties the whole result.
  EXPECT_TRUE(ParsePortsLine("cloudsim: api=99999").empty());
}

TEST(JsonText, CompactRawUtf8WithEscapedSlashes) {
  Json::Value v;
  v["msg"] = "成功";
  v["code"] = 1;
  v["data"]["url"] = "http://h/a.png";
  v["data"]["quote"] = "a\"b\\c";
  // Keys come out in key order, slashes as \/, and Chinese text unescaped.
  EXPECT_EQ(WriteJson(v), R"({"code":1,"data":{"quote":"a\"b\\c","url":"http:\/\/h\/a.png"},"msg":"成功"})");
  Json::Value back;
  ASSERT_TRUE(ParseJson(WriteJson(v), back));
  EXPECT_EQ(back, v);
  // Trailing text and duplicate keys both make parsing fail.
  EXPECT_FALSE(ParseJson(R"({"a":1} x)", back));
  EXPECT_FALSE(ParseJson(R"({"a":1,"a":2})", back));
}

TEST(AnswerFaults, BreakTypesAndInflateCounts) {
  Json::Value data;
  data["count"] = 2;
  data["list"][0]["id"] = 7;
  data["list"][0]["name"] = "x";
  Json::Value broken = data;
  BreakTypes(broken);
  // BreakTypes turns numbers into strings and strings into objects; InflateCounts touches only
  // count.
  EXPECT_EQ(broken["count"], "2");
  EXPECT_EQ(broken["list"][0]["id"], "7");
  EXPECT_TRUE(broken["list"][0]["name"].isObject());
  InflateCounts(data);
  EXPECT_EQ(data["count"], 2147483647);
  EXPECT_EQ(data["list"][0]["id"], 7);
}

TEST(FaultBookTest, CountPathAndActDecideWhoIsHit) {
  FaultBook book;
  Fault f;
  f.kind = FaultKind::NonJson;
  f.path = "api/Vcore/vCore";
  f.act = "command/pad/screenshot";
  // Two hits, then the fault is used up.
  f.remaining = 2;
  book.Arm(f);
  // A matching path with another act misses, and so does another path.
  EXPECT_FALSE(book.Take("/api/Vcore/vCore", "distribute/device/reboot"));
  EXPECT_FALSE(book.Take("/api/Index/listPhones", ""));
  // The book's path lacks the leading slash the request path has, yet it matches.
  EXPECT_TRUE(book.Take("/api/Vcore/vCore", "command/pad/screenshot"));
  EXPECT_TRUE(book.Take("/api/Vcore/vCore", "command/pad/screenshot"));
  EXPECT_FALSE(book.Take("/api/Vcore/vCore", "command/pad/screenshot"));
  // A used-up fault leaves the book's list.
  EXPECT_EQ(book.List().size(), 0u);
}

}  // namespace
}  // namespace cloudsim::testing
