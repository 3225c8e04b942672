#include "run_main_wnd.h"

// The client has no main window yet. Until it does, a session ends here
// exactly as when the main window is closed without logging out: the
// session loop stops and the program ends.
int RunMainWnd() { return 2; }
