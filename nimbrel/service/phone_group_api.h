// Arranging the account's phones: making, renaming and deleting groups,
// renaming a phone and moving phones to a group. Each runs on the caller's
// thread, shows nothing and says how it ended.
#pragma once

#include "base/cstring.h"
#include "request_outcome.h"

RequestOutcome ApiAddPhoneGroup(CString name);
RequestOutcome ApiDelPhoneGroup(CString groupId);
RequestOutcome ApiUpdatePhoneGroup(CString groupId, CString name);
RequestOutcome ApiRenamePhone(CString phoneId, CString name);
// `phoneIds`: the phones' ids joined with ",".
RequestOutcome ApiMovePhonesToGroup(CString phoneIds, CString groupId);
