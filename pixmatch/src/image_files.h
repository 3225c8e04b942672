// Image files as the library reads and writes them: paths arrive as CString
// and reach the file system as UTF-8; a target is replaced only once the whole
// new image has been written.
#pragma once

#include <opencv2/core.hpp>
#include <string>

#include "base/cstring.h"

namespace pixmatch {

// The path as the file system takes it (the suite's convention: read up to a
// NUL, "\\" as "/", UTF-8); false when empty or not valid UTF-16, so a
// damaged name never reaches the file system altered.
bool ToFilePath(const CString& path, std::string& out);

// True when the file can be opened for reading.
bool IsReadableFile(const std::string& path);

// Three 8-bit channels in blue, green, red order; empty when unreadable.
cv::Mat ReadColour(const std::string& path);
// The file's own channels and depth (alpha kept); empty when unreadable.
cv::Mat ReadUnchanged(const std::string& path);

// Encodes the image in the format named by the path's extension and puts it
// in place atomically; false (target untouched) on any failure.
bool WriteImage(const std::string& path, const cv::Mat& image);

}  // namespace pixmatch
