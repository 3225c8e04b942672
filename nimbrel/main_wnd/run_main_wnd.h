// The main window of a logged-in session, run modally.
#pragma once

// The main window's modal result: DuiLib::IDOK when the user logged out.
int RunMainWnd();
