// Fixed system settings kept in the registry store, and the 64-bit test.
#include <sys/utsname.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "registry/registry_core.h"
#include "registry/uk_registry.h"

namespace {

// The executable path itself becomes the value name under this key in UK_SetPCA.
constexpr const char16_t* kCompatibilityKey =
    u"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Persisted";
constexpr const char16_t* kInternetSettingsKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\";
constexpr const char16_t* kWindowMetricsKey = u"Control Panel\\Desktop\\WindowMetrics\\";
constexpr const char16_t* kSystemPolicyKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\\";

}  // namespace

int UK_IsSystem64() {
  utsname name{};
  // If uname fails the system counts as not 64-bit, and any other machine string such as "aarch64"
  // also gives 0.
  if (uname(&name) != 0) return 0;
  return std::strcmp(name.machine, "x86_64") == 0 || std::strcmp(name.machine, "ia64") == 0 ? 1 : 0;
}

int UK_SetPCA(CString executablePath) {
  return uk::RegWriteDword(HKEY_CURRENT_USER, kCompatibilityKey, executablePath, 1) ? 1 : 0;
}

int UK_IsIEOffline() {
  DWORD value = 0;
  // A missing or non-DWORD value reads as online, returning 0.
  return uk::RegReadDword(HKEY_CURRENT_USER, kInternetSettingsKey, u"GlobalUserOffline", value) && value != 0 ? 1 : 0;
}

void UK_SetIEOffline(int state) {
  // The int is cast straight to DWORD, so -1 is stored as 0xFFFFFFFF, which UK_IsIEOffline then
  // reports as offline.
  uk::RegWriteDword(HKEY_CURRENT_USER, kInternetSettingsKey, u"GlobalUserOffline", static_cast<DWORD>(state));
}

int UK_GetDisplayScale() {
  DWORD dpi = 0;
  // For example, dpi 120 gives 125.00000004, cut to 125, and dpi 144 gives 150. A stored 0 falls
  // back to 100 like a missing value.
  if (!uk::RegReadDword(HKEY_CURRENT_USER, kWindowMetricsKey, u"AppliedDPI", dpi) || dpi == 0) return 100;
  // 96 DPI is 100 %; the product is cut toward zero, and kept within int.
  return static_cast<int>(std::min(static_cast<double>(dpi) * 1.04166667, static_cast<double>(INT_MAX)));
}

void UK_SetUACEnabled(int state) {
  uk::RegWriteDword(HKEY_LOCAL_MACHINE, kSystemPolicyKey, u"EnableLUA", static_cast<DWORD>(state));
}

int UK_IsUACEnabled() {
  DWORD value = 0;
  // The stored number is returned as is, not reduced to 1, so a stored 2 gives 2.
  return uk::RegReadDword(HKEY_LOCAL_MACHINE, kSystemPolicyKey, u"EnableLUA", value) ? static_cast<int>(value) : 0;
}
