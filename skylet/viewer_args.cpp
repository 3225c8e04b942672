/*
 * Builds the viewer's hand-over text and judges it. ReadArgumentHandOver joins the command-line
 * arguments, or hands over to ReadHandOver when there are none; ReadHandOver reads one line from a
 * pipe or socket, or a file whole, up to the bound. HandOverRefusal checks the ending first, then
 * parses the text and requires the four connection fields.
 */
#include "viewer_args.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/viewer_hand_over.h"
#include "json_fields.h"

namespace skylet {
namespace {

// A pipe or a socket: a writer that keeps it open is there; a file is not.
bool IsStream(int fd) {
  struct stat st{};
  return fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

}  // namespace

HandOver ReadHandOver(int inputFd) {
  const bool stream = IsStream(inputFd);
  HandOver handOver;
  std::string& text = handOver.text;
  char chunk[65536];
  // Up to one byte past the bound, which tells a text at the bound from a
  // longer one.
  while (text.size() <= yc::kMaxViewerArgsBytes) {
    const ssize_t got = read(inputFd, chunk, sizeof chunk);
    // A read interrupted by a signal is retried, not taken as the end.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // A stream that ends or fails before a newline was cut mid-line, an empty pipe included; a
      // file's end is normal and stays kWhole.
      if (stream) handOver.ending = HandOver::Ending::kCut;
      break;
    }
    // Only a stream stops at its first newline; anything after it in the same chunk is dropped.
    const char* lineEnd = stream ? static_cast<const char*>(std::memchr(chunk, '\n', size_t(got))) : nullptr;
    text.append(chunk, lineEnd ? size_t(lineEnd - chunk) : size_t(got));
    if (lineEnd) {
      handOver.inputIsLifeline = true;
      break;
    }
  }
  // Example: bound + 1 bytes before the newline leave the loop; the text is cleared and marked
  // kTooLong, and even a seen newline no longer makes the input a lifeline.
  if (text.size() > yc::kMaxViewerArgsBytes) {
    text.clear();
    handOver.ending = HandOver::Ending::kTooLong;
    handOver.inputIsLifeline = false;
  }
  return handOver;
}

HandOver ReadArgumentHandOver(int argc, char** argv, int inputFd) {
  // argc 1 is the program name alone; a terminal is never read, so a viewer started by hand gets
  // an empty text, refused as unreadable, instead of waiting.
  if (argc == 1 && !isatty(inputFd)) return ReadHandOver(inputFd);
  HandOver handOver;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) handOver.text += ' ';
    handOver.text += argv[i];
  }
  if (handOver.text.size() > yc::kMaxViewerArgsBytes) {
    handOver.text.clear();
    handOver.ending = HandOver::Ending::kTooLong;
  }
  return handOver;
}

bool StartedAsSpare(int argc, char** argv) { return argc == 2 && std::strcmp(argv[1], yc::kSpareViewerFlag) == 0; }

std::optional<std::wstring> HandOverRefusal(const HandOver& handOver) {
  if (handOver.ending == HandOver::Ending::kTooLong) return HandOverTooLargeText();
  if (handOver.ending == HandOver::Ending::kCut) return HandOverUnreadableText();
  const Json::Value args = ParseJsonObject(handOver.text);
  const bool connectable = !TextOf(args, "padCode").empty() && !TextOf(args, "controlIp").empty() &&
                           LoginPortOf(args) != 0 && !TextOf(args, "sessionId").empty();
  if (!connectable) return HandOverUnreadableText();
  return std::nullopt;
}

std::wstring HandOverTooLargeText() {
  return L"同步手机过多（超过" + std::to_wstring(yc::kMaxViewerArgsBytes >> 20) + L" MB），无法打开";
}

std::wstring HandOverUnreadableText() { return L"无法读取云手机的连接信息，请在客户端中重新打开云手机。"; }

uint16_t LoginPortOf(const Json::Value& args) {
  int64_t port = IntegerOf(args, "controlPort");
  return port >= 1 && port <= 65535 ? uint16_t(port) : 0;
}

Json::Value SyncListOf(const Json::Value& args) {
  if (!args.isObject() || !args.isMember("sync") || !args["sync"].isArray()) return Json::Value(Json::arrayValue);
  return args["sync"];
}

}  // namespace skylet
