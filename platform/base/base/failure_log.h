// The suite's one small log of failures a user cannot see: a codec that will
// not open, a connection or login that fails, a hand-over that meets a
// closed pipe, a request's status, an exception a task runner caught.
//
// Off unless YC_LOG is set to a value other than "" and "0" (read once, at
// the first line); then each line is appended to
// $XDG_STATE_HOME/yaochuan/yaochuan.log (YC_SYSROOT moves it as it moves the
// other folders), which is moved to yaochuan.log.1 before it would pass
// 1 MiB: the log never holds more than two files of that size. Every
// program and library of the suite writes the same file; lines of several
// threads and processes never mix. Without the variable a call costs one
// test.
//
// A line is written as given, so it must never hold a token, password,
// secret or signed address: callers log statuses, error codes, program names
// and addresses without their query.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace yc {

// Whether the log is on: a caller may skip building a costly line.
bool FailureLogOn();

// One line "<local time> <pid> <program>: <text>", the text printf-formatted,
// cut at 1000 bytes, control characters turned into blanks.
void LogFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Inside a catch block: logs "<where>: exception: <what()>" for a standard
// exception, "<where>: unknown exception" for any other.
void LogCaughtException(const char* where);

// A log file and its one older copy in a folder, each at most `maxBytes`
// (one line longer than that is cut to fit). The process-wide log is one of
// these; tests make their own.
class FailureLogFile {
 public:
  FailureLogFile(std::string folder, size_t maxBytes);
  // Appends `text` and a line end; false when the folder or the file cannot
  // be had (the line is then lost: a log never fails its caller).
  bool Append(std::string_view text) const;
  std::string path() const { return folder_ + kFileName; }

  static constexpr char kFileName[] = "yaochuan.log";
  static constexpr char kOlderFileName[] = "yaochuan.log.1";

 private:
  std::string folder_;
  size_t maxBytes_;
};

// The process-wide log's folder, ending with "/"; "" when the state folder
// cannot be told.
std::string FailureLogFolder();

}  // namespace yc
