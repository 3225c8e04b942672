// Settings files as the profile functions read and rewrite them: any file
// reads without harm, and a write changes only the line it names.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/profile.h"
#include "base/textconv.h"
#include "fuzz_targets.h"

namespace {

const std::string& SettingsFile() {
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("yc-fuzz-settings-" + std::to_string(getpid()) + ".ini"))
                                      .string();
  return path;
}

// The first "[name]" of the text, so that the reads meet a section it holds.
std::u16string FirstSection(const std::string& text) {
  const size_t open = text.find('[');
  const size_t close = open == std::string::npos ? open : text.find(']', open);
  if (close == std::string::npos) return u"Service";
  return yc::FromUtf8(text.substr(open + 1, close - open - 1));
}

}  // namespace

namespace ycfuzz {

int FuzzSettingsIni(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string& file = SettingsFile();
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  } else {
    return 0;
  }
  const std::u16string section = FirstSection(text);
  const auto before = yc::ProfileRead(file, section, u"BaseUrl");
  yc::ProfileGetString(file, section, u"BaseUrl", u"", 16);
  yc::ProfileGetInt(file, section, u"Port", -1);
  yc::ProfileRead(file, u"Storage", u"AccessKeySecret");

  if (yc::ProfileWrite(file, u"FuzzWritten", u"Key", std::u16string_view(u"value"))) {
    Require(yc::ProfileRead(file, u"FuzzWritten", u"Key") == std::u16string(u"value"), "a written value reads back");
    if (section.find_first_of(u"\r\n") == std::u16string::npos && !yc::EqualNoCase(section, u"FuzzWritten"))
      Require(yc::ProfileRead(file, section, u"BaseUrl") == before, "a write leaves other sections alone");
  }
  std::remove(file.c_str());
  return 0;
}

}  // namespace ycfuzz
