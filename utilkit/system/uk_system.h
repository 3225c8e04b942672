// Processes, the single-instance lock, a wait that keeps events flowing,
// the clipboard, the screen, images and audio.
//
// Processes are those of the calling user only, found in /proc by the base
// name of their program without regard to case (".exe" is ignored on both
// sides). A "process handle" is the process id.
#pragma once

#include "base/cstring.h"
#include "base/wintypes.h"
#include "uk_export.h"

// The lowest id of a matching process; 0 when none.
UK_API unsigned long UK_GetProcessID(CString name);
// Ends one of the caller's own processes at once; 0 for ids that are not a
// single positive process id, other users' processes and failures.
UK_API int UK_KillProcess(unsigned long processId);
UK_API int UK_KillProcess(CString name);
UK_API CString UK_GetProcessFilePath(void* process);
// The program of the process that owns the window (_NET_WM_PID).
UK_API CString UK_GetWindowPath(HWND window);
// 1 when this call took the named lock (held until the process ends); 0
// when a process (this one included) already holds it.
UK_API int UK_CreateMutex(CString name);
// Waits; a thread with an event loop keeps handling its events meanwhile.
UK_API void UK_Sleep(unsigned long milliseconds);

// The desktop clipboard's text (the X11 CLIPBOARD selection; the
// application's own clipboard on the GUI thread of a Qt application).
UK_API int UK_SetClipboard(CString text);
// 0 with `out` empty when the clipboard holds no text.
UK_API int UK_GetClipboard(CString& out);

// Writes the screen rectangle into an image file whose type follows the
// extension (png, jpg, bmp, gif ...); parts off the screen are black. 0 for an
// inverted or empty rectangle, one larger than the screen, or a failed save.
UK_API int UK_CaptureScreen(CRect rect, CString path);
UK_API tagSIZE UK_GetScreenSize();
UK_API tagSIZE UK_GetImageSize(CString path);
// Draws the text with its top-left corner at `position` in the font family
// at `pixelSize`, colour 0x00BBGGRR, and saves the result; 1 only when saved.
UK_API int UK_DrawText(CString source, CString target, CString text, CPoint position, CString family,
                       int pixelSize, unsigned long colour);

// One audio file at a time, played by the player program of the
// environment variable YC_AUDIO_PLAYER (program and arguments separated by
// blanks; the file is added as the last argument), by default
// "ffplay -nodisp -autoexit -loglevel quiet".
UK_API int UK_PlayAudio(CString path);
UK_API int UK_StopAudio();
UK_API int UK_IsAudio();
