#include "image_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "base/image_header.h"
#include "base/paths.h"

namespace pixmatch {
namespace {

cv::Mat Read(const std::string& path, int flags) {
  // OpenCV warns on standard error about files it cannot open; a missing
  // input is an ordinary failure here. A picture whose header declares more
  // pixels than may be decoded is refused before OpenCV allocates them.
  if (!IsReadableFile(path) || !yc::IsDecodableImageFile(path)) return {};
  return cv::imread(path, flags);
}

bool WriteAll(int fd, const std::vector<uchar>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// A fresh file beside the target; its name is unique within this process and
// O_EXCL keeps it from ever being someone else's file.
int CreateSibling(const std::filesystem::path& target, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path sibling = target;
    sibling.replace_filename("." + target.filename().string() + "." + std::to_string(getpid()) + "." +
                             std::to_string(counter.fetch_add(1)) + ".tmp");
    int fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      name = sibling.string();
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

bool ToFilePath(const CString& path, std::string& out) {
  return yc::ToNativePath(path.str(), out) && !out.empty();
}

bool IsReadableFile(const std::string& path) {
  FILE* f = fopen(path.c_str(), "r");
  if (!f) return false;
  fclose(f);
  return true;
}

cv::Mat ReadColour(const std::string& path) { return Read(path, cv::IMREAD_COLOR); }

cv::Mat ReadUnchanged(const std::string& path) { return Read(path, cv::IMREAD_UNCHANGED); }

bool WriteImage(const std::string& path, const cv::Mat& image) {
  std::filesystem::path target(path);
  std::string extension = target.extension().string();
  if (extension.empty() || image.empty()) return false;
  std::vector<uchar> bytes;
  if (!cv::imencode(extension, image, bytes)) return false;

  std::string temp;
  int fd = CreateSibling(target, temp);
  if (fd < 0) return false;
  bool written = WriteAll(fd, bytes);
  written = (::close(fd) == 0) && written;
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace pixmatch
