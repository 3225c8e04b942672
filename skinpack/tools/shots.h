// The pictures skinshot takes: one layout of the loaded skin, a tab page of
// it, or the main window's phone menu, each saved as a PNG file.
#pragma once

#include <QDir>
#include <utility>
#include <vector>

#include <base/cstring.h>

namespace skinshot {

// A picture to take: the layout, the tab view to switch and its page, texts
// to put into named controls and controls to hide first.
struct Shot {
  CString skinId;
  QString file;
  const char16_t* tabName = nullptr;
  int page = 0;
  std::vector<std::pair<const char16_t*, const char16_t*>> texts = {};
  std::vector<const char16_t*> hidden = {};
};

// Every window of the client's own skin as a user sees it: each layout,
// each further tab page and both message box modes.
const std::vector<Shot>& ClientShots();
// The ids of the map that name window layouts (not styles or fonts).
std::vector<CString> WindowLayoutIds();

bool Take(const Shot& shot, const QDir& folder);
// The phone menu of the main window, as the client fills "Menu.xml".
bool TakeMenu(const QDir& folder);

}  // namespace skinshot
