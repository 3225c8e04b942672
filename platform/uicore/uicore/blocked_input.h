// Input made while the UI thread is blocked in a call (a request to the
// service, under a BusyCursor): the window system keeps it queued, and the
// loop would deliver it once the call returned, as a click the user made
// seconds before on whatever lay under the pointer then. Such presses,
// double clicks, keys and wheel turns are dropped (with the releases of
// dropped presses) when the call held the window long enough to be seen
// as not answering; through a shorter pause they are the user's as usual. Each event carries the time the window system made it;
// the offset between that clock and this process's is learnt from the
// events that arrive at once.
#pragma once

namespace uicore {

// Watches the application's input; EnsureApplication installs it.
void InstallBlockedInputFilter();

// UI thread: a blocking call begins; the span it opens lasts, across the
// calls that follow, until the event loop runs again.
void BeginBlockedSpan();
// UI thread: a blocking call has returned; the span ends when the loop runs.
void EndBlockedSpanWhenLoopRuns();

}  // namespace uicore
