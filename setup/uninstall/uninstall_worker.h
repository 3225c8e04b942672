// The removal: the related client ended, the shortcuts, the uninstall entry
// and the installed files deleted (the lesson and cache folders kept), with
// a second thread reporting the progress from the shrinking folder.
#pragma once

#include <string>
#include <vector>

#include <duilib/UIlib.h>

#include "setup_main_wnd.h"

constexpr UINT WM_UNINSTALL_PROGRESS = 0x1918;  // wParam: percent
constexpr UINT WM_UNINSTALL_DONE = 0x1919;

struct UninstallOutcome {
  std::string installDir;           // native, ending with "/"; empty when no entry was found
  bool folderRemoved = false;       // the folder was valid and was emptied
  std::vector<std::string> remains; // what could not be deleted
};

// The outcome of the last run, valid once WM_UNINSTALL_DONE was sent.
const UninstallOutcome& LastOutcome();

void UninstallThreadProc();

// Removes this program and then its folder when empty: the last step, once
// the uninstall has emptied the folder.
void RemoveSelf();
