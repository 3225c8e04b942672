// The viewer ends with the client that started it. The client keeps the
// viewer's input open for as long as it wants the viewer and never writes to
// it after the hand-over, so the input's end is the cue: the client closed
// its session, ended, or was killed (the system closes what it held).
#pragma once

#include <functional>

namespace skylet {

// Watches `inputFd` on a thread of its own, dropping anything that still
// comes, and calls `onEnd` on that thread once the input ends. The thread is
// never joined: a viewer that ends first leaves it blocked in its read.
void WatchClientLifeline(int inputFd, std::function<void()> onEnd);

}  // namespace skylet
