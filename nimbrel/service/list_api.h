// The list and detail requests that fill the service records. Each runs on
// the caller's thread, shows nothing and returns nonzero on success. A list
// output is replaced whole on success and left empty on failure.
#pragma once

#include <cstddef>
#include <vector>

#include "base/cstring.h"
#include "base/wintypes.h"
#include "service_records.h"

BOOL ApiListPhoneGroup(std::vector<PhoneGroupInfo>& groups);
// All phones of a group, in one page of up to kPhonesPerList: a group that
// fills the page may hold more, which the list then lacks.
inline constexpr size_t kPhonesPerList = 9999;
BOOL ApiListPhones(std::vector<tagPhoneInfo>& phones, CString groupId);
// On failure the record is emptied, so no stale connection is used.
BOOL ApiInfoPhone(PhoneConnectInfo& phone, CString phoneId);
BOOL ApiListMessage(std::vector<MessageInfo>& messages);
BOOL ApiListCombo(std::vector<ComboInfo>& combos);
BOOL ApiListOrder(std::vector<OrderInfo>& orders);
// The phone's first authorization; the record is left unchanged on failure.
BOOL ApiListPhoneAuth(PhoneAuthInfo& auth, CString phoneId);
// The device identities the service offers; padCode stays empty.
BOOL ApiPhoneTypes(std::vector<DeviceModelInfo>& models);
