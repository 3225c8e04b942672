/*
 * Sets a program up in a folder as if installed, then launches that copy with a filtered
 * environment and its output captured. InstallNimbrel fills the folder first; StartInstalled then
 * spawns the program, and its log lands in the same folder.
 */
#include "installed_programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace yctest {

void InstallNimbrel(const fs::path& dist, const fs::path& folder) {
  for (const fs::directory_entry& entry : fs::directory_iterator(dist)) {
    const std::string name = entry.path().filename().string();
    // Only top-level entries of `dist` are taken. With default options copy_file fails with an
    // exception when the target already exists, so `folder` must not already hold these files.
    if (name == "Nimbrel" || name == "Service.ini" || entry.path().extension() == ".so")
      fs::copy_file(entry.path(), folder / name);
  }
  if (fs::exists(dist / "Skylet" / "Skylet")) {
    fs::create_directories(folder / "Skylet");
    fs::copy_file(dist / "Skylet" / "Skylet", folder / "Skylet" / "Skylet");
  }
}

pid_t StartInstalled(const fs::path& program, const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  // The filter matches by prefix at position 0, so "XDISPLAY=…" is kept and only "DISPLAY=…" is
  // dropped.
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("YC_SYSROOT=", 0) != 0 &&
        entry.rfind("DISPLAY=", 0) != 0)
      env.push_back(entry);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  std::vector<char*> envp;
  // `envp` points into the strings of `env`, so `env` must stay unchanged until posix_spawn has
  // returned.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  const std::string log = (program.parent_path() / "output.log").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // O_TRUNC makes each start replace the previous log. Opening fd 1 before the dup2 is required
  // because fd 2 copies whatever fd 1 is at that point.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawn does no PATH search, so `program` must be a real path.
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace yctest
