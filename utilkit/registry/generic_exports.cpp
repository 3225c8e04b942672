/*
 * Exported wrappers that pass each call straight to the uk registry primitives and turn their bool
 * into 1 or 0, so only the HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER roots can succeed.
 */
#include "registry/registry_core.h"
#include "registry/uk_registry.h"

int UK_GetRegistryDw(HKEY root, CString subKey, CString valueName, DWORD& out) {
  // RegReadDword writes `out` only on success, so this reset is what leaves 0 after a failed read.
  out = 0;
  return uk::RegReadDword(root, subKey, valueName, out) ? 1 : 0;
}

int UK_SetRegistryDw(HKEY root, CString subKey, CString valueName, DWORD value) {
  return uk::RegWriteDword(root, subKey, valueName, value) ? 1 : 0;
}

int UK_SetRegistryStr(HKEY root, CString subKey, CString valueName, CString text) {
  return uk::RegWriteString(root, subKey, valueName, text) ? 1 : 0;
}

CString UK_GetRegistryStr(HKEY root, CString subKey, CString valueName) {
  return uk::RegReadString(root, subKey, valueName);
}

int UK_DelRegistryKey(HKEY root, CString subKey) { return uk::RegRemoveKey(root, subKey) ? 1 : 0; }

int UK_DelRegistryValue(HKEY root, CString subKey, CString valueName) {
  return uk::RegRemoveValue(root, subKey, valueName) ? 1 : 0;
}
