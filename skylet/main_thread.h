// The viewer's UI thread: opens the skin, starts the window framework and
// the streaming runtime, starts the phone's connection and creates the main
// window, and undoes it all after the loop.
#pragma once

#include <optional>
#include <string>

#include "nbase/framework_thread.h"
#include "ui/control.h"

namespace skylet {

class MainForm;

class MainThread : public nbase::FrameworkThread {
 public:
  // Without a text the hand-over was refused (MainForm says so). A spare
  // (`spareInputFd` not -1) reads the text from there once the kit, the skin,
  // the SDK and its codecs are up, and ends unseen when it is empty.
  explicit MainThread(std::optional<std::string> argumentText, int spareInputFd = -1);
  ~MainThread() override;

 protected:
  void Init() override;
  void Cleanup() override;

 private:
  std::optional<std::string> m_ArgumentText;
  int m_SpareInputFd = -1;
  MainForm* m_MainForm = nullptr;
};

// The control factory of the layouts: the video view for "DuiVideoView",
// nothing (the kit's own) for everything else.
ui::Control* CreateVideoControl(const std::wstring& elementName);

}  // namespace skylet
