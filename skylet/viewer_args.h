// The viewer's hand-over object (ViewerArgs): where its text comes from and
// the values that need more than a plain read (json_fields.h).
#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>

namespace skylet {

// The argument text: the command line after the program name (arguments
// joined by one blank, bytes as given), or, when there is none and `inputFd`
// is not a terminal, what `inputFd` holds up to its end (the management
// client hands the object over on standard input so its tokens stay out of
// the process list). Read whole up to yc::kMaxViewerArgsBytes; nullopt for a
// longer text, which is refused rather than cut into a broken object.
std::optional<std::string> ReadArgumentText(int argc, char** argv, int inputFd);

// True when the viewer was started ahead of time (yc::kSpareViewerFlag its
// only argument): it reads the hand-over later, with ReadHandOverText.
bool StartedAsSpare(int argc, char** argv);

// What `inputFd` holds up to its end, terminal or not; nullopt for a text
// longer than yc::kMaxViewerArgsBytes.
std::optional<std::string> ReadHandOverText(int inputFd);

// What the viewer says when the hand-over was refused.
std::wstring HandOverTooLargeText();

// "controlPort" as a login port; 0, which no connection can reach, when it is
// outside 1..65535, so the connection fails instead of going to a wrapped port.
uint16_t LoginPortOf(const Json::Value& args);

// "sync" when it is an array, else an empty array.
Json::Value SyncListOf(const Json::Value& args);

}  // namespace skylet
