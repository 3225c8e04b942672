#include "viewer_args.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <string>
#include <thread>
#include <vector>

#include "base/viewer_hand_over.h"
#include "json_fields.h"

namespace {

using skylet::IntegerOf;
using skylet::TextOf;

std::optional<std::string> FromPipe(const std::string& input, std::vector<std::string> args) {
  signal(SIGPIPE, SIG_IGN);  // a refused writer outlives the reader
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  std::thread writer([&input, fd = fds[1]] {
    size_t done = 0;
    while (done < input.size()) {
      const ssize_t n = write(fd, input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    close(fd);
  });
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::optional<std::string> text = skylet::ReadArgumentText(int(argv.size()), argv.data(), fds[0]);
  close(fds[0]);
  writer.join();
  return text;
}

TEST(ViewerArgsText, CommandLineWinsAndKeepsBytes) {
  // "云" stays the three UTF-8 bytes it is, never cut to a low byte.
  EXPECT_EQ(FromPipe("{\"ignored\":1}", {"Skylet", "{\"padCode\":\"云A\"}"}), "{\"padCode\":\"云A\"}");
  EXPECT_EQ(FromPipe("", {"Skylet", "{\"a\":", "1}"}), "{\"a\": 1}");
}

TEST(ViewerArgsText, StandardInputWhenTheCommandLineIsEmpty) {
  EXPECT_EQ(FromPipe("{\"padCode\":\"AC1\"}\n", {"Skylet"}), "{\"padCode\":\"AC1\"}\n");
  EXPECT_EQ(FromPipe("", {"Skylet"}), "");
}

// Thousands of phones in step come to megabytes: read whole up to the bound
// the management client keeps to, refused beyond it, never cut.
TEST(ViewerArgsText, StandardInputIsReadWholeUpToTheBoundAndRefusedBeyond) {
  const std::string sync = "{\"sync\":[" + std::string(3 << 20, ' ') + "]}";
  EXPECT_EQ(FromPipe(sync, {"Skylet"}), sync);
  const std::string atBound(yc::kMaxViewerArgsBytes, ' ');
  EXPECT_EQ(FromPipe(atBound, {"Skylet"}), atBound);
  EXPECT_EQ(FromPipe(atBound + " ", {"Skylet"}), std::nullopt);
  EXPECT_EQ(FromPipe(std::string(yc::kMaxViewerArgsBytes * 2, ' '), {"Skylet"}), std::nullopt);
}

TEST(ViewerArgsParse, OnlyAnObjectIsAccepted) {
  const std::string deeplyNested = "{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
  struct Case {
    std::string text;
    bool object;
  } cases[] = {
      {"{\"padCode\":\"AC1\"}", true},
      {"// from the client\n{\"padCode\":\"AC1\"}", true},
      {"[1,2]", false},
      {"\"text\"", false},
      {"42", false},
      {"not json", false},
      {"", false},
      {"{\"padCode\":", false},
      {deeplyNested, false},
  };
  for (const auto& c : cases) EXPECT_EQ(skylet::ParseJsonObject(c.text).isObject(), c.object) << c.text;
}

TEST(ViewerArgsParse, ReadsEveryKindWithoutCrashing) {
  Json::Value args = skylet::ParseJsonObject(
      R"({"padCode":"AC1","userId":123,"sessionId":77,"controlIp":{"a":1},"token":true,"auth":null,)"
      R"("big":12345678901234,"real":1.5,"text":"12","neg":-3})");
  EXPECT_EQ(TextOf(args, "padCode"), "AC1");
  EXPECT_EQ(TextOf(args, "sessionId"), "77");
  EXPECT_EQ(TextOf(args, "controlIp"), "");
  EXPECT_EQ(TextOf(args, "token"), "");
  EXPECT_EQ(TextOf(args, "auth"), "");
  EXPECT_EQ(TextOf(args, "missing"), "");
  EXPECT_EQ(IntegerOf(args, "userId"), 123);
  EXPECT_EQ(IntegerOf(args, "big"), 12345678901234);
  EXPECT_EQ(IntegerOf(args, "real"), 0);
  EXPECT_EQ(IntegerOf(args, "text"), 0);
  EXPECT_EQ(IntegerOf(args, "neg"), -3);
  EXPECT_EQ(IntegerOf(args, "missing"), 0);
  // A holder that is not an object reads as empty.
  EXPECT_EQ(TextOf(Json::Value(5), "padCode"), "");
  EXPECT_EQ(IntegerOf(Json::Value("x"), "userId"), 0);
}

TEST(ViewerArgsParse, PortOutsideTheRangeCannotConnect) {
  struct Case {
    const char* json;
    uint16_t port;
  } cases[] = {
      {R"({"controlPort":7001})", 7001}, {R"({"controlPort":1})", 1},     {R"({"controlPort":65535})", 65535},
      {R"({"controlPort":70000})", 0},   {R"({"controlPort":65536})", 0}, {R"({"controlPort":0})", 0},
      {R"({"controlPort":-1})", 0},      {R"({"controlPort":"7001"})", 0}, {R"({})", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(skylet::LoginPortOf(skylet::ParseJsonObject(c.json)), c.port) << c.json;
}

TEST(ViewerArgsParse, SyncIsUsedOnlyAsAnArray) {
  EXPECT_EQ(skylet::SyncListOf(skylet::ParseJsonObject(R"({"sync":[{"padCode":"B"},{"padCode":"C"}]})")).size(), 2u);
  EXPECT_EQ(skylet::SyncListOf(skylet::ParseJsonObject(R"({"sync":{"padCode":"B"}})")).size(), 0u);
  EXPECT_EQ(skylet::SyncListOf(skylet::ParseJsonObject(R"({"sync":"B"})")).size(), 0u);
  EXPECT_EQ(skylet::SyncListOf(skylet::ParseJsonObject("{}")).size(), 0u);
  EXPECT_TRUE(skylet::SyncListOf(Json::Value()).isArray());
}

}  // namespace
