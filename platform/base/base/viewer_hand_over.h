// The hand-over from the management client to the viewer: the ViewerArgs
// JSON on the viewer's standard input. Both sides take the bound from here,
// so the client never builds what the viewer would refuse.
#pragma once

#include <cstddef>

namespace yc {

// Most bytes of one hand-over. An account's phones in step come to a few
// hundred bytes each, so this holds tens of thousands of them: far more than
// an account has. The viewer reads up to it whole and refuses what is longer.
inline constexpr size_t kMaxViewerArgsBytes = size_t(16) << 20;

// The viewer's only argument when the client starts it ahead of time (a
// spare): it loads what it can, then waits for the hand-over; an input that
// ends empty (the client closed it, ended or crashed) ends it unseen.
inline constexpr char kSpareViewerFlag[] = "--spare";

}  // namespace yc
