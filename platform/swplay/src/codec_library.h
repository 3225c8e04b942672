// libavcodec, libavutil and libswscale are not linked with the SDK but
// loaded on a thread of their own when the first player starts: with the
// eighty libraries they pull in they take about 100 ms to load, which a
// viewer would otherwise spend before its first line of code. Loaded
// beside the connection to the phone, they are ready by its first frame,
// and the window is built meanwhile without a loader competing for the
// process's memory map. codec_library.cpp defines the few functions of
// theirs the SDK calls (the video thread and the renderer call them by
// their usual names); each waits until the load has ended.
#pragma once

namespace swplay {

// Starts the load unless it has begun; any thread, returns at once.
void BeginLoadingCodecs();
// Waits for the load: false when a library or a function is missing.
bool CodecsLoaded();
// True once the load has ended without the libraries; never waits.
bool CodecsFailed();
// The level libavutil logs at, applied as soon as it is loaded.
void SetCodecLogLevel(int level);

}  // namespace swplay
