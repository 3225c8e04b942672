// A streaming SDK that connects nowhere: it takes the place of
// libswplay_ud.so in the viewer's tests, records every call in order, and
// lets a test play the SDK's side (notifications, frames, levels).
#pragma once

#include <swplay/swplay.h>

#include <cstdint>
#include <string>
#include <vector>

namespace recsdk {

// Every call so far, one line each ("source#2 setVideoLevel 4").
std::vector<std::string> Calls();
// The calls whose line starts with `prefix`.
std::vector<std::string> CallsStartingWith(const std::string& prefix);
// Forgets the calls and the sources; ids start again at 1.
void Reset();

// The display the last player was given; null before.
VideoDisplayWinBase* PlayerDisplay();
// The listener a data source was built with; null when there is no such id.
SWDataSourceListener* ListenerOf(unsigned id);
// The level the source reports through getVideoLevelResult; a negative
// result makes it fail.
void SetLevelResult(unsigned id, int width, int height, int result = 0);

// The phone's video size the display reports.
void SetSourceSize(VideoDisplayWinBase& display, int width, int height);
// Puts a frame of the last requested size, every pixel `bgra`, into the
// display and tells it a frame is ready (as the SDK's video thread would).
void PutFrame(VideoDisplayWinBase& display, uint32_t bgra);

}  // namespace recsdk
