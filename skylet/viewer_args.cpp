#include "viewer_args.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/viewer_hand_over.h"
#include "json_fields.h"

namespace skylet {
namespace {

// Up to one byte past the bound, which tells a text at the bound from a
// longer one.
std::string ReadAll(int fd) {
  std::string text;
  char chunk[65536];
  while (text.size() <= yc::kMaxViewerArgsBytes) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(chunk, size_t(got));
  }
  return text;
}

}  // namespace

std::optional<std::string> ReadHandOverText(int inputFd) {
  std::string text = ReadAll(inputFd);
  if (text.size() > yc::kMaxViewerArgsBytes) return std::nullopt;
  return text;
}

std::optional<std::string> ReadArgumentText(int argc, char** argv, int inputFd) {
  if (argc == 1 && !isatty(inputFd)) return ReadHandOverText(inputFd);
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  if (text.size() > yc::kMaxViewerArgsBytes) return std::nullopt;
  return text;
}

bool StartedAsSpare(int argc, char** argv) { return argc == 2 && std::strcmp(argv[1], yc::kSpareViewerFlag) == 0; }

std::wstring HandOverTooLargeText() {
  return L"同步手机过多（超过" + std::to_wstring(yc::kMaxViewerArgsBytes >> 20) + L" MB），无法打开";
}

uint16_t LoginPortOf(const Json::Value& args) {
  int64_t port = IntegerOf(args, "controlPort");
  return port >= 1 && port <= 65535 ? uint16_t(port) : 0;
}

Json::Value SyncListOf(const Json::Value& args) {
  if (!args.isObject() || !args.isMember("sync") || !args["sync"].isArray()) return Json::Value(Json::arrayValue);
  return args["sync"];
}

}  // namespace skylet
