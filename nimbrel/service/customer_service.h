// The text that "联系客服" and "客服" show: the deployment's customer chat
// group, or a neutral text when the deployment names none.
#pragma once

#include "base/cstring.h"

CString CustomerServiceText(const CString& group);

// The text for the group of the running program's Service.ini.
CString CustomerServiceText();
