// The installation itself: the uninstall entry first (marked unfinished),
// the payload laid out in the install folder, the shortcuts and the partner
// id, reported to the main window by three messages. A failure says what
// failed and takes back what was written. Runs on a detached worker thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include <duilib/UIlib.h>

#include "setup_main_wnd.h"
#include "zip_extract.h"

constexpr UINT WM_SETUP_PROGRESS = 0x1080;  // wParam: percent, 0..100
constexpr UINT WM_SETUP_FAILED = 0x1081;    // wParam: address of the failure text, valid during the call
constexpr UINT WM_SETUP_DONE = 0x1082;      // wParam: address of the finish note (empty for none), valid during the call

// The state of one extraction.
enum EnCompressState { kCompressIdle = 0, kCompressRunning = 1, kCompressFailed = 2, kCompressSucceeded = 3 };

// Written on the UI thread before the worker starts, read by it afterwards.
extern CString g_strInstallDir;  // absolute, ending with "/"
extern int g_bCreateDesktopLnk;
extern int g_bCreateStartMenuLnk;
extern ycsetup::ExtractProgress g_zipProgress;

// The payload zip (set at start-up from the program's own data).
struct PayloadBytes {
  const unsigned char* data = nullptr;
  size_t size = 0;
};
extern PayloadBytes g_payload;

void InstallThreadProc();

// Starts the extraction of the payload into the open folder `target` on its
// own thread, which reports into `result` before it sets the final state;
// false, with no effect, while one is running.
bool StartUnzip(std::atomic<int>* state, int target, const ycsetup::ExtractOptions& options,
                ycsetup::ExtractResult* result);

struct InstallOutcome {
  CString failure;  // what failed, for the user; empty when the install succeeded
  CString note;     // what the finish page tells, empty for nothing
};

// The whole installation, reporting the percent as it goes.
InstallOutcome RunInstall(const std::function<void(int)>& progress);

// A path as the file system takes it.
std::string Native(const CString& path);

CString GetFileVersionText();
