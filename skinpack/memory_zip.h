// Opens a zip archive held in memory with minizip, without copying it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <unzip.h>

namespace skinpack {

class MemoryZip {
 public:
  MemoryZip(const unsigned char* data, size_t size);
  ~MemoryZip();
  MemoryZip(const MemoryZip&) = delete;
  MemoryZip& operator=(const MemoryZip&) = delete;

  bool IsOpen() const { return zip_ != nullptr; }
  // Reads one entry by its exact name; false when it is absent or unreadable.
  bool Read(const std::string& name, std::string& bytes);
  // Calls `visit` with the name of every entry, in archive order.
  void ForEachName(const std::function<void(const std::string&)>& visit);

  // Read position over the bytes; minizip's file functions work on it.
  struct Cursor {
    const unsigned char* data;
    size_t size;
    size_t offset;
  };

 private:
  Cursor cursor_;
  unzFile zip_ = nullptr;
};

}  // namespace skinpack
