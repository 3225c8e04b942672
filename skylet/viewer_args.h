// The viewer's hand-over object (ViewerArgs): where its text comes from, how
// the viewer knows its client is still there, and the values that need more
// than a plain read (json_fields.h).
#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>

namespace skylet {

// The argument text and how it came.
struct HandOver {
  enum class Ending {
    kWhole,    // the text came whole
    kTooLong,  // longer than yc::kMaxViewerArgsBytes: refused rather than cut
    kCut,      // the input ended before the line's end: its writer stopped half-way
  };
  std::string text;
  Ending ending = Ending::kWhole;
  // The client keeps the input open while the viewer serves it: once the
  // input ends (the client ended, crashed or closed its session), so does
  // the viewer.
  bool inputIsLifeline = false;
};

// The hand-over of a viewer started with `argv`: the command line after the
// program name (arguments joined by one blank, bytes as given); when there is
// none, what `inputFd` brings unless it is a terminal (ReadHandOver).
HandOver ReadArgumentHandOver(int argc, char** argv, int inputFd);

// What `inputFd` brings. On a pipe (the management client hands the object
// over there, so its tokens stay out of the process list) that is one line,
// and the pipe then stays open as the viewer's lifeline; from a file, the
// whole file. Read up to yc::kMaxViewerArgsBytes.
HandOver ReadHandOver(int inputFd);

// True when the viewer was started ahead of time (yc::kSpareViewerFlag its
// only argument): it reads the hand-over later, with ReadHandOver.
bool StartedAsSpare(int argc, char** argv);

// Why the viewer cannot play what it was handed, in the user's words, or
// nullopt when it can: a text too long, one that was cut, one that is no
// JSON object, or one without the main phone's connection ("padCode",
// "controlIp", "controlPort" 1..65535 and "sessionId").
std::optional<std::wstring> HandOverRefusal(const HandOver& handOver);

// What the viewer says when the hand-over was refused as too long.
std::wstring HandOverTooLargeText();
// What it says when it could not read the hand-over.
std::wstring HandOverUnreadableText();

// "controlPort" as a login port; 0, which no connection can reach, when it is
// outside 1..65535, so the connection fails instead of going to a wrapped port.
uint16_t LoginPortOf(const Json::Value& args);

// "sync" when it is an array, else an empty array.
Json::Value SyncListOf(const Json::Value& args);

}  // namespace skylet
