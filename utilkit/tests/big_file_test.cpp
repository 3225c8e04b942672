// A sparse file just above 4 GiB: its digest must cover every byte, which a
// 32-bit size would cut to one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "temp_dir.h"
#include "utilkit.h"

namespace {

TEST(UtilkitMd5, HashesFilesAboveFourGiB) {
  yctest::TempDir dir;
  const std::string path = dir.file("sparse");
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  if (ftruncate(fd, (off_t{1} << 32) + 1) != 0) {
    close(fd);
    GTEST_SKIP() << "the temp file system cannot hold a 4 GiB sparse file";
  }
  close(fd);
  // md5 of 4 GiB + 1 zero bytes.
  EXPECT_EQ(UK_FileMD5Hex(CString(path)), u"f18c798ff5d450dfe4d3acdc12b621ff");
}

}  // namespace
