// The password login, telling a refusal by the service apart from a service
// that could not be reached, so that remembered credentials are dropped only
// when the service has said they are wrong.
#pragma once

#include "base/cstring.h"
#include "service/account_api.h"

// A success stores the session token and its "Api-Auth:" line.
RequestOutcome LoginByPassword(const CString& account, const CString& password);
