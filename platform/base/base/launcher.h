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

// Like SpawnDetached, with the child's standard input a pipe that stays open
// for a hand-over later: for a program started ahead of time that waits for
// what it is to do, and for one that is to live only as long as the caller
// keeps the pipe open. `*inputFd` receives the pipe's write end
// (close-on-exec, so no other child keeps it open), which the caller writes
// with HandOverInput and closes when the child is to see its input end.
// `onExit`, when given, runs on the reaping thread with the child's id once
// it has ended.
bool SpawnDetachedWaiting(const std::vector<std::string>& argv, const std::string& workDir,
                          std::function<void(pid_t)> onExit, pid_t* childPid, int* inputFd);

// Writes `input` to a waiting child's input (SpawnDetachedWaiting) and leaves
// the descriptor open for the caller. What the pipe cannot take at once goes
// on a thread of its own, through a copy of the descriptor, so the caller
// never waits for the child to read. False, with the descriptor closed and
// nothing delivered, when nobody reads the pipe any more (the child ended):
// never a SIGPIPE.
bool HandOverInput(int inputFd, std::string input);

// Opens a file, folder or URL with the desktop's handler: xdg-open, or the
// program that YC_OPENER names. `target` is passed as one argument.
bool OpenWithDesktop(const std::string& target, const std::string& workDir = {});

// The ids of the processes running now, in rising order, from /proc; this
// process's own among them.
std::vector<pid_t> RunningProcessIds();

}  // namespace yc
