// The list and detail requests that fill the service records. Each runs on
// the caller's thread, shows nothing and returns nonzero on success; the
// forms that take a RequestOutcome say how a failure came about, for the
// windows that tell the user. A list output is replaced whole on success
// and left empty on failure.
#pragma once

#include <cstddef>
#include <vector>

#include "base/cstring.h"
#include "base/wintypes.h"
#include "request_outcome.h"
#include "service_records.h"

BOOL ApiListPhoneGroup(std::vector<PhoneGroupInfo>& groups);
BOOL ApiListPhoneGroup(std::vector<PhoneGroupInfo>& groups, RequestOutcome& outcome);
// All phones of a group, in one page of up to kPhonesPerList.
inline constexpr size_t kPhonesPerList = 9999;
BOOL ApiListPhones(std::vector<tagPhoneInfo>& phones, CString groupId);
// The same, with how many phones the group holds (the answer's data.total;
// the page's length when it gives none): more than the page when the page
// could not hold them all.
BOOL ApiListPhones(std::vector<tagPhoneInfo>& phones, CString groupId, size_t& groupTotal);
// The details that open the phone in the viewer. An answer without the
// phone's code or its stream's address, port, session and user fails, so no
// viewer is started on nothing; on failure the record is emptied, so no
// stale connection is used.
BOOL ApiInfoPhone(PhoneConnectInfo& phone, CString phoneId);
BOOL ApiInfoPhone(PhoneConnectInfo& phone, CString phoneId, RequestOutcome& outcome);
BOOL ApiListMessage(std::vector<MessageInfo>& messages);
BOOL ApiListMessage(std::vector<MessageInfo>& messages, RequestOutcome& outcome);
// Tells the service that the message was read.
RequestOutcome ApiInfoMessage(CString messageId);
BOOL ApiListCombo(std::vector<ComboInfo>& combos);
BOOL ApiListCombo(std::vector<ComboInfo>& combos, RequestOutcome& outcome);
BOOL ApiListOrder(std::vector<OrderInfo>& orders);
BOOL ApiListOrder(std::vector<OrderInfo>& orders, RequestOutcome& outcome);
// The phone's first authorization; the record is left unchanged on failure.
BOOL ApiListPhoneAuth(PhoneAuthInfo& auth, CString phoneId);
BOOL ApiListPhoneAuth(PhoneAuthInfo& auth, CString phoneId, RequestOutcome& outcome);
// The device identities the service offers; padCode stays empty.
BOOL ApiPhoneTypes(std::vector<DeviceModelInfo>& models);
BOOL ApiPhoneTypes(std::vector<DeviceModelInfo>& models, RequestOutcome& outcome);
