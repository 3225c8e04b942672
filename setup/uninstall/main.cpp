// Uninstall: removes what RoSetup installed, itself last.
#include "embedded_bytes.h"
#include "main_wnd.h"
#include "setup_skin.h"
#include "uninstall_worker.h"

YC_EMBED_FILE(uninstall_skin, UNINSTALL_SKIN_PATH);

int main() {
  ycsetup::RegisterSkin("Uninstall", uninstall_skin_begin,
                        static_cast<size_t>(uninstall_skin_end - uninstall_skin_begin));
  ycsetup::LoadSkin("Uninstall");
  // However the finish page is closed, the uninstaller goes with the install.
  RunMainWindow(new CMainWnd, RemoveSelf);
}
