/*
 * Builds the text of a Desktop Entry launcher and writes it to a file with mode 0755. Each Exec
 * argument has its percent signs doubled and is quoted when it holds reserved characters; the
 * finished value, like the other string keys, then gets the general backslash escapes.
 */
#include "base/desktop_entry.h"

#include <sys/stat.h>

#include "base/atomic_file.h"

namespace yc {
namespace {

// The general escapes of string values.
std::string EscapeString(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string QuoteArgument(std::string_view arg) {
  // Any of these characters, or an empty argument, forces the argument into double quotes.
  constexpr std::string_view kReserved = " \t\n\r\"'\\><~|&;$*?#()`=";
  std::string text;
  for (char c : arg) {
    if (c == '%') text += "%%";
    else text += c;
  }
  // An empty argument is quoted so that "" still stands for a word.
  if (!arg.empty() && arg.find_first_of(kReserved) == std::string_view::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // Inside double quotes only these four characters need a backslash.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string DesktopExecValue(const std::vector<std::string>& argv) {
  // A program path containing '%' is run through /usr/bin/env, which becomes the first word and
  // the path its first argument.
  std::string line = !argv.empty() && argv[0].find('%') != std::string::npos ? "/usr/bin/env" : "";
  for (const std::string& arg : argv) {
    if (!line.empty()) line += ' ';
    line += QuoteArgument(arg);
  }
  // Escaping comes last, so a backslash added while quoting becomes two in the file.
  return EscapeString(line);
}

std::string DesktopEntryText(const DesktopEntry& entry) {
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  text += "Name=" + EscapeString(entry.name) + "\n";
  text += "Exec=" + DesktopExecValue(entry.exec) + "\n";
  if (!entry.workDir.empty()) text += "Path=" + EscapeString(entry.workDir) + "\n";
  if (!entry.icon.empty()) text += "Icon=" + EscapeString(entry.icon) + "\n";
  if (!entry.startupWmClass.empty()) text += "StartupWMClass=" + EscapeString(entry.startupWmClass) + "\n";
  text += "Terminal=false\n";
  return text;
}

bool WriteDesktopEntry(const std::string& path, const DesktopEntry& entry) {
  if (!ReplaceFile(path, DesktopEntryText(entry), 0755)) return false;
  return chmod(path.c_str(), 0755) == 0;
}

}  // namespace yc
