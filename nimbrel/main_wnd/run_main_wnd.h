// The main window of a logged-in session, run modally.
#pragma once

// The main window's modal result: 1 when the user logged out.
int RunMainWnd();
