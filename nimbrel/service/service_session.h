// What every service request shares, process-wide: the service's base
// address, the fixed access token, the header lines and the session token.
// Any thread may read it; the logins write it. The state is never destroyed,
// so a worker still running at exit reads nothing freed.
#pragma once

#include <vector>

#include "base/cstring.h"
#include "deployment_settings.h"

// Takes the base address and the fixed access token from the settings. Until
// this is called they come from the program's own Service.ini.
void ConfigureService(const DeploymentSettings& settings);

// "http://host/": every request address is this followed by "api/...".
CString ServiceBaseUrl();
// The deployment's access token, sent with every request and handed to the viewer.
CString FixedAccessToken();

// Start-up: empties the header lines and adds, in order,
// "Content-Type:application/json;charset=utf-8", "Access-Token:<token>" and
// "Api-Client:PC". Any session token is dropped.
void InitRequestHeaders();

// A copy of the header lines, in order, taken at once.
std::vector<CString> RequestHeaders();

// The token of the current login; empty when logged out.
CString ApiAuthToken();

// A login succeeded: the token is stored and its "Api-Auth:<token>" line
// takes the place of any earlier one, last in the list.
void SetApiAuthToken(const CString& token);

// Logout: the token and its header line are removed.
void ClearApiAuthToken();

// The service answered a request sent with `token` that it knows no such
// session (a restarted service, an expired token). Counts only while `token`
// is still the current one, so a late answer to an earlier login's request
// never ends the next session; the next login clears it.
void MarkSessionRefused(const CString& token);
// True once the current session was refused: the user must log in again.
bool SessionRefused();
// True for the first caller after the current session was refused, false
// before and after: whichever window meets the refusal first tells the
// user, once.
bool ClaimSessionEndNotice();
