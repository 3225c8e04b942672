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
// Raises and focuses that window; false when there is none.
bool RaiseViewerWindow(const CString& padCode);

// True while a viewer started for `padCode` has neither shown its window nor
// ended: a second one would only displace it from the phone.
bool ViewerStarting(const CString& padCode);

// LaunchViewerProgram's answer when ViewerArgs would be longer than the
// viewer reads (yc::kMaxViewerArgsBytes): too many phones in step.
inline constexpr int kViewerSetTooLarge = -1;

// The phone whose viewer, started here, operates `padCode` in step; empty
// when none does (or when `padCode` has a viewer of its own).
CString ViewerOperatingInStep(const CString& padCode);

// Starts `viewerPath` with ViewerArgs on its standard input: 1 when started.
// A spare of `viewerPath` (KeepSpareViewerProgram) that still reads is
// handed them instead and becomes the phone's viewer. The input stays open
// while this client runs (CloseLaunchedViewers): the viewer ends with it.
// A phone whose viewer, started here, is open, or whose viewer window is
// open, starts nothing: that viewer is brought forward (0). A phone operated
// in step from another viewer is taken from it (ask the user first:
// ViewerOperatingInStep). Phones in step that another viewer operates are
// left out. 0 too for an empty list or a failed start; kViewerSetTooLarge
// when nothing was started because the viewer would refuse the hand-over.
int LaunchViewerProgram(std::vector<PhoneConnectInfo> phones, const std::string& viewerPath);

// LaunchViewerProgram with the application folder's "Skylet/Skylet".
int LaunchViewer(std::vector<PhoneConnectInfo> phones);

// Starts a spare, a viewer of `viewerPath` that loads ahead of time and
// waits for the next launch's ViewerArgs, unless one is there already. It
// operates no phone until then.
void KeepSpareViewerProgram(const std::string& viewerPath);

// KeepSpareViewerProgram with the application folder's "Skylet/Skylet".
void KeepSpareViewer();

// Ends the viewers started here that still run, and the spare: they belong
// to the session that opened them. A client that ends without it (killed)
// ends them too, as their inputs close.
void CloseLaunchedViewers();
