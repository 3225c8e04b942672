// The registry primitives the Utilkit families share: one read, write or
// removal on the store per call.
#pragma once

#include <cstddef>

#include "base/cstring.h"
#include "base/registry_store.h"
#include "base/wintypes.h"

namespace uk {

// The buffer Windows callers read texts into, in UTF-16 units.
inline constexpr size_t kTextBufferUnits = 512;

bool RegReadValue(HKEY root, const CString& subKey, const CString& valueName, yc::RegistryValue& out);
bool RegWriteValue(HKEY root, const CString& subKey, const CString& valueName, const yc::RegistryValue& value);
bool RegRemoveValue(HKEY root, const CString& subKey, const CString& valueName);
bool RegRemoveKey(HKEY root, const CString& subKey);

// The REG_SZ text, empty when missing, of another type, or longer than the
// 512-unit buffer readers use.
CString RegReadString(HKEY root, const CString& subKey, const CString& valueName);
// True when a REG_DWORD was read.
bool RegReadDword(HKEY root, const CString& subKey, const CString& valueName, DWORD& out);

bool RegWriteString(HKEY root, const CString& subKey, const CString& valueName, const CString& text);
bool RegWriteDword(HKEY root, const CString& subKey, const CString& valueName, DWORD value);

}  // namespace uk
