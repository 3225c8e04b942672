// Stands in for Skylet in the launch tests: writes how many arguments it got
// and what came on its standard input to the file VIEWER_PROBE_OUT names,
// then, when VIEWER_PROBE_HOLD names a file, runs on until that file exists.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char**) {
  const std::string input((std::istreambuf_iterator<char>(std::cin)), {});
  const char* out = std::getenv("VIEWER_PROBE_OUT");
  if (!out) return 1;
  const std::string temp = std::string(out) + ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return 1;
  std::fprintf(f, "%d\n%s", argc, input.c_str());
  std::fclose(f);
  if (std::rename(temp.c_str(), out) != 0) return 1;
  if (const char* hold = std::getenv("VIEWER_PROBE_HOLD"))
    while (!std::filesystem::exists(hold)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return 0;
}
