// The viewer keeps one socket per phone in step; like a server it lifts its
// soft open-file limit to the hard one at start.
#pragma once

namespace skylet {

// True when the soft limit now equals the hard limit.
bool RaiseOpenFileLimit();

}  // namespace skylet
