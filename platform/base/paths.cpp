/*
 * Turns UTF-16 paths into native slash-separated UTF-8, and finds the running program's folder
 * from the /proc/self/exe link.
 */
#include "base/paths.h"

#include <unistd.h>

#include <vector>

#include "base/textconv.h"

namespace yc {

bool ToNativePath(std::u16string_view path, std::string& out) {
  if (!Utf16ToUtf8(UntilNul(path), out)) return false;
  for (char& c : out)
    if (c == '\\') c = '/';
  return true;
}

std::string ApplicationDir() {
  std::vector<char> buf(4096);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buf.size()) return std::string(DirOf(std::string_view(buf.data(), static_cast<size_t>(n))));
    // A link that fills the whole buffer may have been cut short, so the buffer doubles until one
    // read leaves room to spare.
    buf.resize(buf.size() * 2);
  }
}

std::string_view DirOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  // The trailing slash is kept, so "/opt/app/run" gives "/opt/app/"; a name without any slash
  // gives an empty view.
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

}  // namespace yc
