// RoSetup: installs the suite from the payload it carries.
#include "embedded_bytes.h"
#include "install_worker.h"
#include "main_wnd.h"
#include "setup_skin.h"

// Carries the skin archive and payload zip as begin and end symbols; main registers and loads the
// skin, hands the payload to the install code and runs the window.
YC_EMBED_FILE(rosetup_skin, ROSETUP_SKIN_PATH);
YC_EMBED_FILE(rosetup_payload, ROSETUP_PAYLOAD_PATH);

int main() {
  ycsetup::RegisterSkin("RoSetup", rosetup_skin_begin, static_cast<size_t>(rosetup_skin_end - rosetup_skin_begin));
  g_payload = {rosetup_payload_begin, static_cast<size_t>(rosetup_payload_end - rosetup_payload_begin)};
  ycsetup::LoadSkin("RoSetup");
  RunMainWindow(new CMainWnd);
}
