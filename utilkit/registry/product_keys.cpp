// The product's uninstall entry and program key, in the 64-bit system's
// Wow6432Node view where that applies.
#include "registry/registry_core.h"
#include "registry/uk_registry.h"

namespace {

// The view is chosen on every call through UK_IsSystem64. For example, name "Foo" on a 64-bit
// system gives "SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Foo\" with the
// trailing backslash.
CString UninstallKey(const CString& name) {
  return CString::Formatted(UK_IsSystem64() ? u"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s\\"
                                            : u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s\\",
                            name);
}

// The two forms differ in more than the view: the 64-bit path drops the "Microsoft" segment. "App"
// gives "SOFTWARE\Wow6432Node\App\" there and "SOFTWARE\Microsoft\App\" otherwise.
CString ProgramKey(const CString& program) {
  return CString::Formatted(UK_IsSystem64() ? u"SOFTWARE\\Wow6432Node\\%s\\" : u"SOFTWARE\\Microsoft\\%s\\", program);
}

// Always reads under HKEY_LOCAL_MACHINE through RegReadString. A missing value, a non-REG_SZ value
// or a text over 512 units all come back as the same empty string.
CString GetUninstallValue(const CString& name, const CString& valueName) {
  return uk::RegReadString(HKEY_LOCAL_MACHINE, UninstallKey(name), valueName);
}

// Stores the text as REG_SZ under HKEY_LOCAL_MACHINE and returns 1 only when the store write
// succeeds.
int SetUninstallValue(const CString& name, const CString& valueName, const CString& text) {
  return uk::RegWriteString(HKEY_LOCAL_MACHINE, UninstallKey(name), valueName, text) ? 1 : 0;
}

}  // namespace

// Each getter below differs only in the fixed value name it passes, and each setter likewise.
CString UK_GetUninstallPublisher(CString name) { return GetUninstallValue(name, u"Publisher"); }
CString UK_GetUninstallDisplayName(CString name) { return GetUninstallValue(name, u"DisplayName"); }
CString UK_GetUninstallDisplayVersion(CString name) { return GetUninstallValue(name, u"DisplayVersion"); }
CString UK_GetUninstallDisplayIcon(CString name) { return GetUninstallValue(name, u"DisplayIcon"); }
CString UK_GetUninstallString(CString name) { return GetUninstallValue(name, u"UninstallString"); }
CString UK_GetUninstallHelpLink(CString name) { return GetUninstallValue(name, u"HelpLink"); }
CString UK_GetUninstallHelpTelephone(CString name) { return GetUninstallValue(name, u"HelpTelephone"); }
CString UK_GetUninstallURLInfoAbout(CString name) { return GetUninstallValue(name, u"URLInfoAbout"); }
CString UK_GetUninstallInstallLocation(CString name) { return GetUninstallValue(name, u"InstallLocation"); }

int UK_SetUninstallPublisher(CString name, CString value) { return SetUninstallValue(name, u"Publisher", value); }
int UK_SetUninstallDisplayName(CString name, CString value) { return SetUninstallValue(name, u"DisplayName", value); }
int UK_SetUninstallDisplayVersion(CString name, CString value) {
  return SetUninstallValue(name, u"DisplayVersion", value);
}
int UK_SetUninstallDisplayIcon(CString name, CString value) { return SetUninstallValue(name, u"DisplayIcon", value); }
int UK_SetUninstallString(CString name, CString value) { return SetUninstallValue(name, u"UninstallString", value); }
int UK_SetUninstallHelpLink(CString name, CString value) { return SetUninstallValue(name, u"HelpLink", value); }
int UK_SetUninstallHelpTelephone(CString name, CString value) {
  return SetUninstallValue(name, u"HelpTelephone", value);
}
int UK_SetUninstallURLInfoAbout(CString name, CString value) { return SetUninstallValue(name, u"URLInfoAbout", value); }
int UK_SetUninstallInstallLocation(CString name, CString value) {
  return SetUninstallValue(name, u"InstallLocation", value);
}

// Removes the whole entry key rather than single values, so every value set through the setters
// above goes with it.
int UK_DelUninstall(CString name) { return uk::RegRemoveKey(HKEY_LOCAL_MACHINE, UninstallKey(name)) ? 1 : 0; }

// Program values are always written as REG_SZ; there is no DWORD form for the program key.
int UK_SetRegistryProgram(CString program, CString valueName, CString text) {
  return uk::RegWriteString(HKEY_LOCAL_MACHINE, ProgramKey(program), valueName, text) ? 1 : 0;
}

CString UK_GetRegistryProgram(CString program, CString valueName) {
  return uk::RegReadString(HKEY_LOCAL_MACHINE, ProgramKey(program), valueName);
}

// Deletes the entire program key with its values, using the same path that UK_SetRegistryProgram
// writes to.
int UK_DelRegistryProgram(CString program) {
  return uk::RegRemoveKey(HKEY_LOCAL_MACHINE, ProgramKey(program)) ? 1 : 0;
}

int UK_DelRegistryProgramValue(CString program, CString valueName) {
  return uk::RegRemoveValue(HKEY_LOCAL_MACHINE, ProgramKey(program), valueName) ? 1 : 0;
}
