// Uninstall: removes what RoSetup installed, itself last.
#include <cstdio>
#include <cstdlib>

#include <duilib/UIlib.h>

#include "embedded_bytes.h"
#include "main_wnd.h"
#include "setup_skin.h"

YC_EMBED_FILE(uninstall_skin, UNINSTALL_SKIN_PATH);

int main() {
  ycsetup::RegisterSkin("Uninstall", uninstall_skin_begin,
                        static_cast<size_t>(uninstall_skin_end - uninstall_skin_begin));
  ycsetup::LoadSkin("Uninstall");
  auto* wnd = new CMainWnd;
  if (wnd->Create(nullptr, u"MianWnd", 0x10CF0000, 0x100)) wnd->CenterWindow();
  wnd->ShowModal();
  DuiLib::CPaintManagerUI::Term();
  std::fflush(nullptr);
  std::quick_exit(0);
}
