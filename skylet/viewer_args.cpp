#include "viewer_args.h"

#include <unistd.h>

#include <cerrno>

#include "json_fields.h"

namespace skylet {
namespace {

constexpr size_t kMaxInput = 1 << 20;

std::string ReadAll(int fd) {
  std::string text;
  char chunk[4096];
  while (text.size() < kMaxInput) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(chunk, size_t(got));
  }
  if (text.size() > kMaxInput) text.resize(kMaxInput);
  return text;
}

}  // namespace

std::string ReadArgumentText(int argc, char** argv, int inputFd) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  if (argc > 1 || isatty(inputFd)) return text;
  return ReadAll(inputFd);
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
