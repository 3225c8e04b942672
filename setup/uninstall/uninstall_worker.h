// The removal: the related client ended, the shortcuts, the uninstall entry
// and the installed files deleted (the lesson and cache folders kept), with
// a second thread reporting the progress from the shrinking folder. It acts
// only on the entry of the folder it runs from, and leaves the entry and the
// shortcuts in place whenever it may not empty that folder. The folder is
// opened once without following links (as root, judged as RoSetup judges
// it) and everything in it is removed through that handle.
#pragma once

#include <string>
#include <vector>

#include <duilib/UIlib.h>

#include "processes.h"
#include "setup_main_wnd.h"

constexpr UINT WM_UNINSTALL_PROGRESS = 0x1918;  // wParam: percent
constexpr UINT WM_UNINSTALL_DONE = 0x1919;

enum class UninstallVerdict {
  kRemoved,        // the entry was this folder's and the folder was emptied
  kNeedsAdmin,     // a machine install, run without the rights to change it
  kNotThisFolder,  // no entry names the folder this uninstaller runs from
  kRefused,        // the entry is this folder's, but it may not be emptied
};

struct UninstallOutcome {
  UninstallVerdict verdict = UninstallVerdict::kNotThisFolder;
  std::string installDir;           // native, ending with "/"; empty when no entry was found
  std::string programFolder;        // the real folder this uninstaller runs from
  std::u16string refusal;           // why the folder may not be emptied (kRefused)
  std::vector<std::string> remains; // what could not be deleted, launchers included
  std::vector<std::string> outside; // kept folders the registry names outside the install folder
  bool complete() const { return verdict == UninstallVerdict::kRemoved && remains.empty(); }
};

// The outcome of the last run, valid once WM_UNINSTALL_DONE was sent.
const UninstallOutcome& LastOutcome();

// The real folder this uninstaller runs from, ending with "/".
std::string ProgramFolder();

// Whether this run would empty its folder (the verdict kRemoved would be
// reached), so that running programs must be closed first.
bool WillRemoveFiles();

void UninstallThreadProc();

// What to tell the user when the run did not remove everything; empty when
// it did.
CString OutcomeText(const UninstallOutcome& outcome);

// The question before programs running from the install folder are ended:
// each program with the user it runs as.
CString RunningProgramsQuestion(const std::vector<ycsetup::RunningProgram>& running);

// Once an uninstall has run on its folder: removes this program and the
// folder when empty, and, when nothing remained, what the suite made for
// the user and no longer uses. Nothing otherwise.
void RemoveSelf();
