// Sample files for the worker tests.
#pragma once

#include <fstream>
#include <string>

// Writes size bytes cycling through 'a' to 'z', so byte i is 'a' + i % 26; returns the path,
// letting fields initialise from it.
inline std::string WriteSample(const std::string& path, size_t size) {
  std::ofstream out(path, std::ios::binary);
  for (size_t i = 0; i < size; ++i) out.put(static_cast<char>('a' + i % 26));
  return path;
}

inline std::string ReadAllOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
