// Registry values on the suite's file-backed registry store: a generic set
// that takes a root key, the product's uninstall entry, its program key under
// SOFTWARE, and a few fixed system settings. Key paths are Windows paths
// ("SOFTWARE\Microsoft\..."), with or without a trailing "\", matched without
// regard to case; an empty key path is refused. Only HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER exist.
#pragma once

#include "base/cstring.h"
#include "base/wintypes.h"
#include "uk_export.h"

// 1 when a REG_DWORD was read into `out`; `out` is 0 otherwise.
UK_API int UK_GetRegistryDw(HKEY root, CString subKey, CString valueName, DWORD& out);
UK_API int UK_SetRegistryDw(HKEY root, CString subKey, CString valueName, DWORD value);
UK_API int UK_SetRegistryStr(HKEY root, CString subKey, CString valueName, CString text);
// The REG_SZ text; empty when missing, of another type, or longer than 512
// units.
UK_API CString UK_GetRegistryStr(HKEY root, CString subKey, CString valueName);
// 0 when the key is missing or still has sub-keys.
UK_API int UK_DelRegistryKey(HKEY root, CString subKey);
UK_API int UK_DelRegistryValue(HKEY root, CString subKey, CString valueName);

// The uninstall entry "...\CurrentVersion\Uninstall\<name>" under HKLM
// (in the Wow6432Node view on a 64-bit system).
UK_API CString UK_GetUninstallPublisher(CString name);
UK_API CString UK_GetUninstallDisplayName(CString name);
UK_API CString UK_GetUninstallDisplayVersion(CString name);
UK_API CString UK_GetUninstallDisplayIcon(CString name);
UK_API CString UK_GetUninstallString(CString name);
UK_API CString UK_GetUninstallHelpLink(CString name);
UK_API CString UK_GetUninstallHelpTelephone(CString name);
UK_API CString UK_GetUninstallURLInfoAbout(CString name);
UK_API CString UK_GetUninstallInstallLocation(CString name);
UK_API int UK_SetUninstallPublisher(CString name, CString value);
UK_API int UK_SetUninstallDisplayName(CString name, CString value);
UK_API int UK_SetUninstallDisplayVersion(CString name, CString value);
UK_API int UK_SetUninstallDisplayIcon(CString name, CString value);
UK_API int UK_SetUninstallString(CString name, CString value);
UK_API int UK_SetUninstallHelpLink(CString name, CString value);
UK_API int UK_SetUninstallHelpTelephone(CString name, CString value);
UK_API int UK_SetUninstallURLInfoAbout(CString name, CString value);
UK_API int UK_SetUninstallInstallLocation(CString name, CString value);
// Deletes the entry's key with its values; 0 while it has sub-keys.
UK_API int UK_DelUninstall(CString name);

// The program key: "SOFTWARE\Wow6432Node\<program>" on a 64-bit system,
// "SOFTWARE\Microsoft\<program>" otherwise, under HKLM.
UK_API int UK_SetRegistryProgram(CString program, CString valueName, CString text);
UK_API CString UK_GetRegistryProgram(CString program, CString valueName);
UK_API int UK_DelRegistryProgram(CString program);
UK_API int UK_DelRegistryProgramValue(CString program, CString valueName);

// 1 on a 64-bit x86 system (x86-64 or Itanium), else 0.
UK_API int UK_IsSystem64();
// Marks the executable as handled by the compatibility assistant.
UK_API int UK_SetPCA(CString executablePath);
UK_API int UK_IsIEOffline();
UK_API void UK_SetIEOffline(int state);
// The display scale in percent from the stored DPI; 100 when none is stored.
UK_API int UK_GetDisplayScale();
UK_API void UK_SetUACEnabled(int state);
UK_API int UK_IsUACEnabled();
