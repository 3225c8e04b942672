// Opening a phone in the viewer, Skylet: one process per phone, handed the
// ViewerArgs JSON on its standard input, so no token shows on a command line.
#pragma once

#include <string>
#include <vector>

#include "base/cstring.h"
#include "service/service_records.h"

// The compact ViewerArgs text: element 0 is the phone to control, the others
// its "sync" list; "auth" is the session token, "token" the fixed access token.
std::string BuildViewerArgs(const std::vector<PhoneConnectInfo>& phones);

// True when the X server has a top-level window of class "MainForm" titled
// "云手机: " + padCode (false without a display).
bool ViewerWindowExists(const CString& padCode);

// True while a viewer started for `padCode` has neither shown its window nor
// ended: a second one would only displace it from the phone.
bool ViewerStarting(const CString& padCode);

// LaunchViewerProgram's answer when ViewerArgs would be longer than the
// viewer reads (yc::kMaxViewerArgsBytes): too many phones in step.
inline constexpr int kViewerSetTooLarge = -1;

// Starts `viewerPath` with ViewerArgs on its standard input: 1 when started;
// 0 for an empty list, a phone whose viewer is starting or already open, or
// a failed start; kViewerSetTooLarge when nothing was started because the
// viewer would refuse the hand-over.
int LaunchViewerProgram(const std::vector<PhoneConnectInfo>& phones, const std::string& viewerPath);

// LaunchViewerProgram with the application folder's "Skylet/Skylet".
int LaunchViewer(std::vector<PhoneConnectInfo> phones);
