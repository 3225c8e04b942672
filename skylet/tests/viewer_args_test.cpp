#include "viewer_args.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <string>
#include <thread>
#include <vector>

#include "base/viewer_hand_over.h"
#include "json_fields.h"
#include "temp_dir.h"

namespace {

using skylet::IntegerOf;
using skylet::TextOf;

// The hand-over of a viewer started with `args` whose input is a pipe that
// brings `input`; the writer closes the pipe once the viewer has read, as a
// client keeps it open for the viewer's life, or at once with `thenEnd`.
skylet::HandOver FromPipe(const std::string& input, std::vector<std::string> args, bool thenEnd = true) {
  signal(SIGPIPE, SIG_IGN);  // a refused writer outlives the reader
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  std::thread writer([&input, thenEnd, fd = fds[1]] {
    size_t done = 0;
    while (done < input.size()) {
      const ssize_t n = write(fd, input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    if (thenEnd) close(fd);
  });
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  skylet::HandOver handOver = skylet::ReadArgumentHandOver(int(argv.size()), argv.data(), fds[0]);
  close(fds[0]);
  writer.join();
  if (!thenEnd) close(fds[1]);
  return handOver;
}

using Ending = skylet::HandOver::Ending;

TEST(ViewerHandOver, CommandLineWinsAndKeepsBytes) {
  // "云" stays the three UTF-8 bytes it is, never cut to a low byte.
  const skylet::HandOver args = FromPipe("{\"ignored\":1}", {"Skylet", "{\"padCode\":\"云A\"}"});
  EXPECT_EQ(args.text, "{\"padCode\":\"云A\"}");
  EXPECT_EQ(args.ending, Ending::kWhole);
  EXPECT_FALSE(args.inputIsLifeline);
  EXPECT_EQ(FromPipe("", {"Skylet", "{\"a\":", "1}"}).text, "{\"a\": 1}");
}

// On a pipe the hand-over is one line, read without waiting for the pipe's
// end, which then is the client's; a line the writer did not finish was cut.
TEST(ViewerHandOver, OnAPipeOneLineAndThePipeIsTheLifeline) {
  const skylet::HandOver line = FromPipe("{\"padCode\":\"AC1\"}\n", {"Skylet"}, false);
  EXPECT_EQ(line.text, "{\"padCode\":\"AC1\"}");
  EXPECT_EQ(line.ending, Ending::kWhole);
  EXPECT_TRUE(line.inputIsLifeline);

  for (const std::string& cut : {std::string("{\"padCode\":"), std::string("{\"padCode\":\"AC1\"}"), std::string()}) {
    const skylet::HandOver handOver = FromPipe(cut, {"Skylet"});
    EXPECT_EQ(handOver.ending, Ending::kCut) << cut;
    EXPECT_EQ(handOver.text, cut);
    EXPECT_FALSE(handOver.inputIsLifeline);
  }
}

// A file on the input is read whole: its end is no client's.
TEST(ViewerHandOver, AFileIsReadWhole) {
  yctest::TempDir dir;
  const std::string path = dir.file("args.json");
  yctest::WriteFile(path, "{\n  \"padCode\": \"AC1\"\n}");
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const skylet::HandOver handOver = skylet::ReadHandOver(fd);
  close(fd);
  EXPECT_EQ(handOver.text, "{\n  \"padCode\": \"AC1\"\n}");
  EXPECT_EQ(handOver.ending, Ending::kWhole);
  EXPECT_FALSE(handOver.inputIsLifeline);
}

// Thousands of phones in step come to megabytes: read whole up to the bound
// the management client keeps to, refused beyond it, never cut.
TEST(ViewerHandOver, ReadWholeUpToTheBoundAndRefusedBeyond) {
  const std::string sync = "{\"sync\":[" + std::string(3 << 20, ' ') + "]}";
  EXPECT_EQ(FromPipe(sync + "\n", {"Skylet"}).text, sync);
  const std::string atBound(yc::kMaxViewerArgsBytes, ' ');
  const skylet::HandOver whole = FromPipe(atBound + "\n", {"Skylet"});
  EXPECT_EQ(whole.ending, Ending::kWhole);
  EXPECT_EQ(whole.text.size(), atBound.size());
  for (const std::string& longer : {atBound + " \n", std::string(yc::kMaxViewerArgsBytes * 2, ' ')}) {
    const skylet::HandOver refused = FromPipe(longer, {"Skylet"});
    EXPECT_EQ(refused.ending, Ending::kTooLong);
    EXPECT_TRUE(refused.text.empty());
  }
  EXPECT_EQ(FromPipe("", {"Skylet", atBound + " "}).ending, Ending::kTooLong);
}

// Nothing is played without the main phone's connection: the viewer says
// it could not read what it was handed.
TEST(ViewerHandOver, RefusedWithoutTheMainPhonesConnection) {
  const std::string connect = R"("controlIp":"10.0.0.1","controlPort":7001,"padCode":"AC1","sessionId":"S")";
  const std::wstring unreadable = skylet::HandOverUnreadableText();
  struct Case {
    skylet::HandOver handOver;
    std::optional<std::wstring> refusal;
  } cases[] = {
      {{"{" + connect + "}"}, std::nullopt},
      {{"{" + connect + R"(,"sync":"x","userId":0})"}, std::nullopt},
      {{"{" + connect + "}", Ending::kCut}, unreadable},
      {{"", Ending::kTooLong}, skylet::HandOverTooLargeText()},
      {{"not json"}, unreadable},
      {{"[1]"}, unreadable},
      {{""}, unreadable},
      {{R"({"controlPort":7001,"padCode":"AC1","sessionId":"S"})"}, unreadable},
      {{R"({"controlIp":"10.0.0.1","controlPort":0,"padCode":"AC1","sessionId":"S"})"}, unreadable},
      {{R"({"controlIp":"10.0.0.1","controlPort":"7001","padCode":"AC1","sessionId":"S"})"}, unreadable},
      {{R"({"controlIp":"10.0.0.1","controlPort":7001,"sessionId":"S"})"}, unreadable},
      {{R"({"controlIp":"10.0.0.1","controlPort":7001,"padCode":"AC1"})"}, unreadable},
  };
  for (const auto& c : cases) EXPECT_EQ(skylet::HandOverRefusal(c.handOver), c.refusal) << c.handOver.text;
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
