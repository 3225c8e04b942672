// Viewers on their way: from the launch until the viewer's window is up (or
// its process ended) the phone's tile says it is opening and a further click
// on it starts nothing. Then the next viewer is started ahead of time. And a
// phone that another phone's viewer operates in step.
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

CString CMainWnd::PhoneNameOf(const CString& padCode) const {
  for (const tagPhoneInfo& phone : m_allPhones)
    if (phone.padcode == padCode && !phone.name.IsEmpty()) return phone.name;
  return padCode;
}

bool CMainWnd::MayTakePhoneFromItsStep(const tagPhoneInfo& phone) {
  const CString owner = m_calls.viewerOperatingInStep ? m_calls.viewerOperatingInStep(phone.padcode) : CString();
  if (owner.IsEmpty()) return true;
  const CString name = phone.name.IsEmpty() ? phone.padcode : phone.name;
  return Ask(name + u"正在" + PhoneNameOf(owner) + u"的窗口中同步操作。\n单独打开将使它退出同步，是否打开？");
}
