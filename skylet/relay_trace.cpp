/*
 * Turns on libcurl's verbose trace for a handle when SKYLET_VERBOSE is non-empty, and writes it to
 * standard error. Info text gets "* ", received headers "< " and sent headers "> ". Each header
 * block passes through MaskCredentialHeaders first.
 */
#include "relay_trace.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

namespace skylet {
namespace {

// Trailing spaces and tabs before the colon are ignored, and case does not matter. For example,
// "authorization " matches.
bool IsCredentialName(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  for (std::string_view known : {"Access-Token", "Api-Auth", "Authorization"})
    if (name.size() == known.size() && strncasecmp(name.data(), known.data(), known.size()) == 0) return true;
  return false;
}

// Keeps the name and colon and replaces the value with " ***", keeping any CR/LF ending. For
// example, "Api-Auth:AUTH\r\n" becomes "Api-Auth: ***\r\n". A line without a colon passes
// unchanged.
std::string MaskLine(std::string_view line) {
  size_t end = line.size();
  while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n')) --end;
  const size_t colon = line.substr(0, end).find(':');
  if (colon == std::string_view::npos || !IsCredentialName(line.substr(0, colon))) return std::string(line);
  return std::string(line.substr(0, colon + 1)) + " ***" + std::string(line.substr(end));
}

// Prefixes every line, and ends with a newline even when the text lacks one.
void WritePrefixed(const char* prefix, std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t next = text.find('\n', start);
    next = next == std::string_view::npos ? text.size() : next + 1;
    std::fprintf(stderr, "%s%.*s", prefix, int(next - start), text.data() + start);
    start = next;
  }
  if (!text.empty() && text.back() != '\n') std::fputc('\n', stderr);
}

// Data chunks (bodies) fall to default and are dropped. Exceptions are swallowed because they must
// not cross into libcurl's C code.
int TraceCallback(CURL*, curl_infotype type, char* data, size_t size, void*) {
  try {
    const std::string_view text(data, size);
    switch (type) {
      case CURLINFO_TEXT: WritePrefixed("* ", text); break;
      case CURLINFO_HEADER_IN: WritePrefixed("< ", MaskCredentialHeaders(text)); break;
      case CURLINFO_HEADER_OUT: WritePrefixed("> ", MaskCredentialHeaders(text)); break;
      default: break;
    }
  } catch (...) {
  }
  return 0;
}

}  // namespace

std::string MaskCredentialHeaders(std::string_view block) {
  std::string out;
  size_t start = 0;
  while (start < block.size()) {
    size_t next = block.find('\n', start);
    next = next == std::string_view::npos ? block.size() : next + 1;
    out += MaskLine(block.substr(start, next - start));
    start = next;
  }
  return out;
}

void ApplyRelayTrace(CURL* handle) {
  const char* flag = std::getenv("SKYLET_VERBOSE");
  // An empty value counts as unset.
  if (!flag || !*flag) return;
  curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, TraceCallback);
  curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
}

}  // namespace skylet
