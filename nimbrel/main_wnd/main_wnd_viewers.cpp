// Viewers on their way: from the launch until the viewer's window is up (or
// its process ended) the phone's tile says it is opening and a further click
// on it starts nothing. Then the next viewer is started ahead of time.
#include <algorithm>

#include "main_wnd.h"

using namespace DuiLib;

namespace {

constexpr char16_t kOpeningText[] = u"正在打开…";

}  // namespace

bool CMainWnd::ViewerStarting(const CString& padCode) const {
  return m_calls.viewerStarting && m_calls.viewerStarting(padCode);
}

void CMainWnd::MarkViewerStarting(const CString& padCode) {
  if (!m_calls.viewerStarting) return;
  m_startingViewers.push_back(padCode);
  DuiLib::SetTimer(GetHWND(), TIMER_VIEWER_STARTING, kViewerStartingPollMs);
  if (m_calls.keepSpareViewer) DuiLib::SetTimer(GetHWND(), TIMER_SPARE_VIEWER, kSpareViewerAfterLaunchMs);
  ShowStartingViewers();
}

void CMainWnd::ShowStartingViewers() {
  if (std::erase_if(m_startingViewers, [this](const CString& padCode) { return !ViewerStarting(padCode); }) > 0 &&
      m_calls.keepSpareViewer)
    DuiLib::SetTimer(GetHWND(), TIMER_SPARE_VIEWER, kSpareViewerAfterShownMs);
  if (m_startingViewers.empty()) DuiLib::KillTimer(GetHWND(), TIMER_VIEWER_STARTING);
  for (size_t i = 0; i < m_tileButtons.size(); ++i) {
    const bool starting = std::find(m_startingViewers.begin(), m_startingViewers.end(), m_pagePhones[i].padcode) !=
                          m_startingViewers.end();
    CButtonUI* tile = m_tileButtons[i];
    if ((tile->GetText() == kOpeningText) == starting) continue;
    tile->SetText(starting ? CString(kOpeningText) : CString());
    tile->SetAttribute(u"cursor", starting ? u"wait" : u"hand");
  }
}

void CMainWnd::KeepSpareViewer() {
  DuiLib::KillTimer(GetHWND(), TIMER_SPARE_VIEWER);
  if (m_calls.keepSpareViewer) m_calls.keepSpareViewer();
}
