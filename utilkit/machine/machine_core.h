// The readers behind the machine exports, over a file system root that the
// tests replace by a tree of their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/cstring.h"

namespace uk {

// `sys` is the sysfs mount ("/sys").
bool GetPciMacAddress(const std::string& sys, CString& out);
// 0 when the file cannot be read; else the serial without blanks or line ends.
int GetBaseBoardSerial(const std::string& sys, CString& out);
// `udev` is the udev database ("/run/udev/data").
bool GetDiskSerial(const std::string& sys, const std::string& udev, CString& out);

// "%08X%08X" of the feature flags and the signature.
CString CpuIdText(uint32_t features, uint32_t signature);
bool CpuIdLeaf1(uint32_t& features, uint32_t& signature);

// An identifier as the device gives it: blanks around it go; one of blanks
// only is empty. 0 for more than 256 characters.
int CopyIdentifyString(std::string_view raw, CString& out);

}  // namespace uk
