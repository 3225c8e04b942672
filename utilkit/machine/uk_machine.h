// The machine and its user, read without starting any program: the user
// database, sysconf, sysfs (network adapters, DMI, block devices), the udev
// database and the CPUID instruction. None of these identifiers is logged.
#pragma once

#include "base/cstring.h"
#include "uk_export.h"

UK_API CString UK_GetSysUserName();
UK_API int UK_GetCPUCoreNumber();
// Appends the first PCI network adapter's address as "AA-BB-CC-DD-EE-FF";
// a virtio card on a PCI device counts as PCI.
UK_API int UK_GetMacAddress(CString& out);
// The main board's serial number (readable by root only on most systems);
// 0 with `out` untouched when it cannot be read.
UK_API int UK_GetMainboardID(CString& out);
// CPUID leaf 1 as "%08X%08X" (feature flags, signature); `out` is always set.
UK_API int UK_GetCPUID(CString& out);
// The first physical disk's serial number; 0 with `out` untouched when the
// disk has none.
UK_API int UK_GetHardDiskID(CString& out);
UK_API CString UK_GetCpuIDAssembly();
