/*
 * Reads machine identifiers from file system roots given by the caller, so that the exports at the
 * end pass "/sys" and "/run/udev/data" while tests pass a tree of their own. The MAC address comes
 * from the first adapter, by interface index, whose device reaches a PCI device and has a
 * well-formed address. The disk serial comes from the first non-virtual block device by name, read
 * from sysfs or else from its udev record. The CPU text comes from CPUID leaf 1, the user name
 * from the user database and the core count from sysconf.
 */
#include <pwd.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "machine_core.h"
#include "uk_machine.h"

namespace fs = std::filesystem;

namespace uk {
namespace {

// Keeps at most 4096 bytes; an empty file gives true and an empty text, and false comes only when
// the file cannot be opened or a read error occurs.
bool ReadSmallFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  out = bytes.str();
  if (out.size() > 4096) out.resize(4096);
  return !in.bad();
}

// A target of "../../../bus/pci" gives "pci"; a missing link gives the empty text.
std::string LinkName(const fs::path& link) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(link, ec);
  return ec ? std::string() : target.filename().string();
}

// "aa:bb:cc:dd:ee:ff" -> "AA-BB-CC-DD-EE-FF"; empty when it is not six bytes.
std::string FormatAddress(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  unsigned bytes[6];
  char tail = 0;
  // A trailing character becomes a seventh conversion, so "aa:bb:cc:dd:ee:ff:00" is rejected;
  // "%2x" also accepts one-digit bytes.
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4],
                  &bytes[5], &tail) != 6)
    return {};
  // Seventeen characters and the terminating NUL.
  char formatted[18];
  std::snprintf(formatted, sizeof formatted, "%02X-%02X-%02X-%02X-%02X-%02X", bytes[0], bytes[1], bytes[2], bytes[3],
                bytes[4], bytes[5]);
  return formatted;
}

int IfIndex(const fs::path& adapter) {
  std::string text;
  // An unreadable index gives 0, so that adapter sorts first.
  return ReadSmallFile(adapter / "ifindex", text) ? std::atoi(text.c_str()) : 0;
}

// A device on the PCI bus, or one that a transport such as virtio puts on a
// PCI device (every KVM/QEMU network card); USB and other buses do not count.
bool OnPciBus(const fs::path& sys, const fs::path& device) {
  std::error_code ec;
  // The walk stops here, below which no device lies.
  const fs::path devices = fs::canonical(sys / "devices", ec);
  if (ec) return false;
  // A missing device link makes canonical fail, so loopback gives false; has_relative_path stops
  // the walk at the root.
  for (fs::path at = fs::canonical(device, ec); !ec && at != devices && at.has_relative_path(); at = at.parent_path()) {
    const std::string bus = LinkName(at / "subsystem");
    // Only virtio lets the walk go up; a virtio0 whose parent 0000:00:03.0 is on pci counts, while
    // usb or a missing subsystem link ends the walk with false.
    if (bus == "pci") return true;
    if (bus != "virtio") return false;
  }
  return false;
}

bool IsVirtualDisk(const std::string& name) {
  // Prefix matches, so "dm-0" and "loop3" are skipped while "sda" and "nvme0n1" stay.
  for (const char* prefix : {"loop", "ram", "zram", "dm-", "md", "sr", "nbd", "fd"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

bool GetPciMacAddress(const std::string& sys, CString& out) {
  std::error_code ec;
  std::vector<fs::path> adapters;
  // A missing directory leaves ec set and no adapters, so the result is false.
  for (const auto& entry : fs::directory_iterator(fs::path(sys) / "class/net", ec)) adapters.push_back(entry.path());
  // The system's own order of adapters.
  std::sort(adapters.begin(), adapters.end(),
            [](const fs::path& a, const fs::path& b) { return IfIndex(a) < IfIndex(b); });
  for (const fs::path& adapter : adapters) {
    // Loopback and virtual adapters have no device.
    if (!OnPciBus(sys, adapter / "device")) continue;
    std::string address;
    if (!ReadSmallFile(adapter / "address", address)) continue;
    const std::string formatted = FormatAddress(address);
    if (formatted.empty()) continue;
    out += CString::FromUtf8(formatted);
    return true;
  }
  return false;
}

int GetBaseBoardSerial(const std::string& sys, CString& out) {
  std::string text;
  if (!ReadSmallFile(fs::path(sys) / "class/dmi/id/board_serial", text)) return 0;
  // Removes blanks and line ends anywhere, not only at the ends: "AB 12\n" gives "AB12".
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\r'; }),
             text.end());
  return CopyIdentifyString(text, out);
}

bool GetDiskSerial(const std::string& sys, const std::string& udev, CString& out) {
  std::error_code ec;
  std::vector<std::string> disks;
  for (const auto& entry : fs::directory_iterator(fs::path(sys) / "block", ec)) {
    const std::string name = entry.path().filename().string();
    if (!IsVirtualDisk(name)) disks.push_back(name);
  }
  // Name order makes the choice stable: "nvme0n1" comes before "sda".
  std::sort(disks.begin(), disks.end());
  for (const std::string& name : disks) {
    const fs::path disk = fs::path(sys) / "block" / name;
    std::string serial;
    // NVMe and some SCSI disks publish it in sysfs; for ATA disks udev keeps it.
    if (!ReadSmallFile(disk / "device/serial", serial)) {
      std::string numbers, record;
      // The dev file holds "major:minor", and the udev record for block device 8:0 is "b8:0".
      if (!ReadSmallFile(disk / "dev", numbers)) continue;
      numbers.erase(std::remove(numbers.begin(), numbers.end(), '\n'), numbers.end());
      if (ReadSmallFile(fs::path(udev) / ("b" + numbers), record)) {
        std::istringstream lines(record);
        // Eighteen is the prefix's length; when the prefix repeats, the last line wins.
        for (std::string line; std::getline(lines, line);)
          if (line.rfind("E:ID_SERIAL_SHORT=", 0) == 0) serial = line.substr(18);
      }
    }
    while (!serial.empty() && serial.back() == '\n') serial.pop_back();
    // The first disk decides; one without a serial gives no identity, as an
    // empty one would be the same on every such machine.
    CString text;
    if (CopyIdentifyString(serial, text) != 1 || text.IsEmpty()) return false;
    out = text;
    return true;
  }
  return false;
}

CString CpuIdText(uint32_t features, uint32_t signature) {
  char text[17];
  std::snprintf(text, sizeof text, "%08X%08X", features, signature);
  return CString::FromUtf8(text);
}

bool CpuIdLeaf1(uint32_t& features, uint32_t& signature) {
#if defined(__i386__) || defined(__x86_64__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // False when leaf 1 lies above the highest leaf the CPU reports.
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  features = edx;
  signature = eax;
  return true;
#else
  (void)features;
  (void)signature;
  return false;
#endif
}

int CopyIdentifyString(std::string_view raw, CString& out) {
  // The limit applies before trimming, so 300 characters that are mostly blanks still give 0.
  if (raw.size() > 256) return 0;
  const size_t first = raw.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    out.Empty();
    return 1;
  }
  const size_t last = raw.find_last_not_of(' ');
  // Only spaces are trimmed: "  WD-123  " gives "WD-123".
  out = CString::FromUtf8(raw.substr(first, last - first + 1));
  return 1;
}

}  // namespace uk

CString UK_GetSysUserName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when no limit is set, and the buffer then falls back to 16384 bytes.
  std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name) return {};
  return CString::FromUtf8(found->pw_name);
}

int UK_GetCPUCoreNumber() {
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  // Never below 1, even when the count is unavailable.
  return cores > 0 ? static_cast<int>(cores) : 1;
}

int UK_GetMacAddress(CString& out) { return uk::GetPciMacAddress("/sys", out) ? 1 : 0; }

int UK_GetMainboardID(CString& out) {
  CString serial;
  if (!uk::GetBaseBoardSerial("/sys", serial)) return 0;
  out = serial;
  return 1;
}

int UK_GetCPUID(CString& out) {
  // Emptied first, so `out` is empty whenever 0 is returned.
  out.Empty();
  uint32_t features = 0, signature = 0;
  if (!uk::CpuIdLeaf1(features, signature)) return 0;
  out = uk::CpuIdText(features, signature);
  return 1;
}

int UK_GetHardDiskID(CString& out) {
  CString serial;
  if (!uk::GetDiskSerial("/sys", "/run/udev/data", serial)) return 0;
  out = serial;
  return 1;
}

CString UK_GetCpuIDAssembly() {
  CString text;
  // The result is ignored, so a failed read gives the empty text.
  UK_GetCPUID(text);
  return text;
}
