// Starting programs and opening documents without a shell: arguments go to
// the program exactly as given, so no text can change what is run. And the
// processes that run.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace yc {

// Splits a Windows-style command line into its arguments: blanks separate,
// double quotes group, and backslashes are literal unless they precede a
// quote (2n backslashes + quote: n backslashes and a grouping quote; 2n+1:
// n backslashes and a literal quote).
std::vector<std::string> SplitCommandLine(std::string_view line);

// Starts argv[0] (looked up in PATH when it holds no "/") with `argv`, in
// `workDir` when that is not empty. Returns the child's pid, or -1. The
// caller waits for the child.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& workDir = {});

// Like Spawn, but the child is reaped in the background: for programs that
// run on their own.
bool SpawnDetached(const std::vector<std::string>& argv, const std::string& workDir = {});

// Like SpawnDetached, with `input` written to the child's standard input,
// which then ends: for hand-overs that must not show on a command line.
// `onExit`, when given, runs on the reaping thread once the child has ended
// (not at all when the start failed). `childPid`, when given, receives the
// child's id before the reaping starts.
bool SpawnDetachedWithInput(const std::vector<std::string>& argv, std::string input,
                            const std::string& workDir = {}, std::function<void()> onExit = {},
                            pid_t* childPid = nullptr);

// Opens a file, folder or URL with the desktop's handler: xdg-open, or the
// program that YC_OPENER names. `target` is passed as one argument.
bool OpenWithDesktop(const std::string& target, const std::string& workDir = {});

// The ids of the processes running now, in rising order, from /proc; this
// process's own among them.
std::vector<pid_t> RunningProcessIds();

}  // namespace yc
