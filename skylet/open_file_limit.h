// The viewer keeps one socket per phone in step; like a server it lifts its
// soft open-file limit to the hard one at start, and keeps descriptors in
// reserve for itself so that many phones never starve the window.
#pragma once

#include <cstddef>

namespace skylet {

// True when the soft limit now equals the hard limit.
bool RaiseOpenFileLimit();

// Descriptors kept for the viewer itself beyond its phones in step: the main
// phone's socket and the SDK's loop, the X connection, the wake-up pipes of
// the event loops and threads started later, the codec libraries it loads,
// the relay's connections and the files it writes (screenshots, settings).
inline constexpr size_t kReservedDescriptors = 64;

// How many phones in step may open a socket now: the soft open-file limit
// less the descriptors open and kReservedDescriptors; 0 when nothing is left.
size_t DescriptorsForPhonesInStep();

}  // namespace skylet
