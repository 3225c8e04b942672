/*
 * Opt-in verbose tracing of libcurl transfers to standard error. ApplyVerboseTrace installs
 * TraceCallback, which prints libcurl's info text line by line with "* ", and received and sent
 * headers with "< " and "> ". Header blocks first pass through MaskCredentialHeaders, which splits
 * them at each newline and lets MaskLine blank the values of credential headers.
 */
#include "curl_trace.h"

#include <stdio.h>
#include <stdlib.h>

#include <array>
#include <cctype>

namespace netfetch {
namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool IsCredentialName(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  static constexpr std::array<std::string_view, 3> kNames{"Access-Token", "Api-Auth", "Authorization"};
  for (std::string_view known : kNames)
    if (SameNameIgnoringCase(name, known)) return true;
  return false;
}

std::string MaskLine(std::string_view line) {
  size_t end = line.size();
  while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n')) --end;
  size_t colon = line.substr(0, end).find(':');
  // The line ending is kept apart so the masked line keeps it: "authorization: Bearer x\r\n"
  // becomes "authorization: ***\r\n". A line with no colon is copied unchanged.
  if (colon == std::string_view::npos || !IsCredentialName(line.substr(0, colon))) return std::string(line);
  std::string masked(line.substr(0, colon + 1));
  masked += " ***";
  masked += line.substr(end);
  return masked;
}

void WritePrefixed(const char* prefix, std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t next = text.find('\n', start);
    next = next == std::string_view::npos ? text.size() : next + 1;
    fprintf(stderr, "%s%.*s", prefix, static_cast<int>(next - start), text.data() + start);
    start = next;
  }
  // A final line without its newline still ends the output line.
  if (!text.empty() && text.back() != '\n') fputc('\n', stderr);
}

int TraceCallback(CURL*, curl_infotype type, char* data, size_t size, void*) {
  try {
    std::string_view text(data, size);
    switch (type) {
      case CURLINFO_TEXT: WritePrefixed("* ", text); break;
      case CURLINFO_HEADER_IN: WritePrefixed("< ", MaskCredentialHeaders(text)); break;
      case CURLINFO_HEADER_OUT: WritePrefixed("> ", MaskCredentialHeaders(text)); break;
      default: break;  // bodies may hold passwords: never traced
    }
  } catch (...) {
  }
  // Exceptions are swallowed so that none unwinds through libcurl, and 0 is what libcurl expects
  // back from a debug callback.
  return 0;
}

}  // namespace

std::string MaskCredentialHeaders(std::string_view block) {
  std::string out;
  out.reserve(block.size());
  size_t start = 0;
  while (start < block.size()) {
    size_t next = block.find('\n', start);
    next = next == std::string_view::npos ? block.size() : next + 1;
    out += MaskLine(block.substr(start, next - start));
    start = next;
  }
  return out;
}

void ApplyVerboseTrace(CURL* handle, const char* switchVariable) {
  // An unset or empty variable leaves the handle untouched.
  const char* flag = getenv(switchVariable);
  if (!flag || !*flag) return;
  curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, TraceCallback);
  curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
}

}  // namespace netfetch
