// The group of the users who may run a machine-wide install: its Service.ini
// holds the storage secret, so it is readable by root and this group only.
// Under YC_SYSROOT the group lives in that root's etc/group, so tests change
// nothing of the machine's.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace ycsetup {

inline constexpr char kClientGroup[] = "yaochuan";

// The group's id, looked up or made as a system group when missing; nothing
// when it can be neither.
std::optional<gid_t> EnsureClientGroup();

// The group's id as the group file names it; nothing when it has none.
std::optional<gid_t> FindClientGroup();

// Makes the user a member (from their next login on); false when that
// failed or under YC_SYSROOT, whose group file no login reads.
bool AddToClientGroup(const std::string& user);

}  // namespace ycsetup
