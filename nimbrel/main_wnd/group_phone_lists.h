// Every group's phone list for the main window, a few requests at a time and
// waited for at most a set time in all: the window is frozen while it waits,
// so a service that does not answer must not hold it for a request's time
// out per group. Requests still running when the wait ends finish on their
// own threads and what they bring is dropped.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "base/cstring.h"
#include "base/wintypes.h"
#include "service/service_records.h"

struct GroupPhoneLists {
  // The lists that came, group after group in the groups' order.
  std::vector<tagPhoneInfo> phones;
  // Every group's list came in time.
  bool complete = false;
  // A group holds more phones than its one list page brought.
  bool cut = false;
};

// A group's phones and how many the group holds.
using ListPhonesCall = std::function<BOOL(std::vector<tagPhoneInfo>& phones, CString groupId, size_t& groupTotal)>;

GroupPhoneLists FetchGroupPhoneLists(const std::vector<PhoneGroupInfo>& groups, std::chrono::milliseconds limit,
                                     ListPhonesCall listPhones);
