// The viewer's UI thread: opens the skin, starts the window framework and
// the streaming runtime, starts the phone's connection and creates the main
// window, and undoes it all after the loop.
#pragma once

#include <optional>
#include <string>

#include "nbase/framework_thread.h"
#include "ui/control.h"
#include "viewer_args.h"

namespace skylet {

class MainForm;

class MainThread : public nbase::FrameworkThread {
 public:
  // `handOver` as read at start; without one the viewer is a spare, which
  // reads it from `inputFd` once the kit, the skin, the SDK and its codecs
  // are up, and ends unseen when the input ends empty. A hand-over whose
  // input is the client's lifeline ends the viewer when `inputFd` ends.
  MainThread(std::optional<HandOver> handOver, int inputFd);
  ~MainThread() override;

 protected:
  void Init() override;
  void Cleanup() override;

 private:
  std::optional<HandOver> m_HandOver;
  int m_InputFd = -1;
  MainForm* m_MainForm = nullptr;
};

// The control factory of the layouts: the video view for "DuiVideoView",
// nothing (the kit's own) for everything else.
ui::Control* CreateVideoControl(const std::wstring& elementName);

// When the viewer cannot play `handOver` (HandOverRefusal), says why in a
// box of its own, with no viewer window, and returns true once the user has
// read it.
bool TellRefusedHandOver(const HandOver& handOver);

}  // namespace skylet
