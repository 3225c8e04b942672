// Actions on phones, passed by the service to the phones' vendor through
// one relay path. The body names the act, its version and its parameters as
// a JSON text carried in a string:
//   {"act":"distribute/device/reboot","auth_ver":2,"params":"{\"padCode\":\"ABC\"}"}
// The vendor's answer is the answer's "data": data.code 0 accepts, and
// data.data[0] holds the result for the phone.
#pragma once

#include <vector>

#include "base/cstring.h"
#include "base/wintypes.h"
#include "request_outcome.h"
#include "service_records.h"

inline constexpr char16_t kRelayPath[] = u"api/Vcore/vCore";

// The relay body for `act`; `params` is the parameter object's JSON text.
CString RelayBody(const CString& act, int authVer, const CString& params);

// The factory reset that the main window sends itself.
CString ResetDeviceBody(CString padCode);

// A screenshot of the phone: nonzero when both the action and its "-info"
// request were accepted; url then is the picture's address, empty while the
// picture is not ready. url is left alone on failure.
BOOL ApiPadScreenshot(CString padCode, CString& url);

// Nonzero when the vendor accepted the reboot; `outcome` holds the
// vendor's refusal (with its message) or why no answer was read.
BOOL ApiRebootDevice(CString padCode);
BOOL ApiRebootDevice(CString padCode, RequestOutcome& outcome);
// Nonzero when the vendor accepted the factory reset (ResetDeviceBody).
BOOL ApiResetDevice(CString padCode);
BOOL ApiResetDevice(CString padCode, RequestOutcome& outcome);

// Pushes the file at fileUrl to the phone, where it is saved as fileName
// (by default the address's last part); nonzero when the push was accepted
// and its "-info" answer is JSON.
BOOL ApiPadFileUpload(CString padCode, CString fileUrl);
BOOL ApiPadFileUpload(CString padCode, CString fileUrl, CString fileName);

// Gives each phone (padCode) the identity of its record; nonzero when the
// service answers "msg":"ok". An empty list sends nothing and fails.
BOOL ApiNewPad(std::vector<DeviceModelInfo> models);
// The same; on a refusal `refused` receives the phone codes the vendor's
// answer names (data.data[i].padCode), none when it names none.
BOOL ApiNewPad(std::vector<DeviceModelInfo> models, std::vector<CString>& refused, RequestOutcome& outcome);
