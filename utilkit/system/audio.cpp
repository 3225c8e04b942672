// One audio file at a time, played by a player program of its own. The
// path only ever reaches the player as one argument, never a command line.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../files/files_core.h"
#include "uk_system.h"

extern char** environ;

namespace {

constexpr const char* kDefaultPlayer = "ffplay -nodisp -autoexit -loglevel quiet";

std::mutex& AudioLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

// The player of the one alias; 0 when none runs.
pid_t g_player = 0;

std::vector<std::string> PlayerCommand() {
  const char* configured = std::getenv("YC_AUDIO_PLAYER");
  std::istringstream words(configured && *configured ? configured : kDefaultPlayer);
  std::vector<std::string> argv;
  for (std::string word; words >> word;) argv.push_back(word);
  return argv;
}

// How long a player gets to end on SIGTERM before it is killed.
constexpr auto kStopGrace = std::chrono::milliseconds(500);

// Under AudioLock: asks the player to end and hands it over for Reap, which
// waits outside the lock, so a player that lingers blocks no other call.
pid_t TakePlayer() {
  const pid_t player = g_player;
  g_player = 0;
  // The player runs in a process group of its own, with whatever it started.
  if (player > 0) kill(-player, SIGTERM);
  return player;
}

void Reap(pid_t player) {
  if (player <= 0) return;
  const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
  while (waitpid(player, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-player, SIGKILL);
      waitpid(player, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool PlayerRunning() {
  if (g_player <= 0) return false;
  if (waitpid(g_player, nullptr, WNOHANG) == 0) return true;
  g_player = 0;
  return false;
}

// Under AudioLock.
int StartPlayer(CString path) {
  std::string file;
  // Quotes are refused: the original put the path into a quoted command.
  if (!uk::NativePath(path, file) || file.empty() || file.find('"') != std::string::npos) return 0;
  std::vector<std::string> argv = PlayerCommand();
  if (argv.empty()) return 0;
  // A path that begins with "-" would read as an option.
  argv.push_back(file[0] == '-' ? "./" + file : file);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed) return 0;
  g_player = pid;
  return 1;
}

}  // namespace

int UK_PlayAudio(CString path) {
  pid_t previous = 0;
  int started = 0;
  {
    std::lock_guard<std::mutex> hold(AudioLock());
    previous = TakePlayer();
    started = StartPlayer(path);
  }
  Reap(previous);
  return started;
}

int UK_StopAudio() {
  pid_t player = 0;
  {
    std::lock_guard<std::mutex> hold(AudioLock());
    player = TakePlayer();
  }
  Reap(player);
  return 1;
}

int UK_IsAudio() {
  std::lock_guard<std::mutex> hold(AudioLock());
  return PlayerRunning() ? 1 : 0;
}
