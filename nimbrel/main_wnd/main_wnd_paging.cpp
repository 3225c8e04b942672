// Paging, search, sort and the window's size changes.
#include "main_wnd.h"

using namespace DuiLib;

void CMainWnd::FilterAndSort() {
  mainwnd::SortKey key = mainwnd::SortKey::None;
  if (m_chkSortName && m_chkSortName->IsSelected()) key = mainwnd::SortKey::Name;
  else if (m_chkSortVIP && m_chkSortVIP->IsSelected()) key = mainwnd::SortKey::Level;
  else if (m_chkSortState && m_chkSortState->IsSelected()) key = mainwnd::SortKey::State;
  else if (m_chkSortRemainHours && m_chkSortRemainHours->IsSelected()) key = mainwnd::SortKey::RemainHours;
  const CString search = m_edtSearch ? m_edtSearch->GetText() : CString();
  const bool descending = m_chkSortDesc && m_chkSortDesc->IsSelected();
  m_shownPhones = mainwnd::FilterAndSortOrder(m_allPhones, search, key, descending);
}

int CMainWnd::PageCount() const {
  RECT rc{};
  GetWindowRect(GetHWND(), &rc);
  return mainwnd::PageCount(static_cast<int>(CheckedCount()), IsWindowVisible(GetHWND()) != FALSE,
                            rc.right - rc.left, rc.bottom - rc.top, TileSize());
}

void CMainWnd::Repage() {
  RECT rc{};
  GetWindowRect(GetHWND(), &rc);
  // A minimised or tiny window shows no tile; the page is kept for when the
  // window is large again.
  if (CheckedCount() > 0 && mainwnd::TilesPerPage(rc.right - rc.left, rc.bottom - rc.top, TileSize()) <= 0)
    return;
  const int pages = PageCount();
  if (m_currentPage > pages) m_currentPage = pages;
  if (m_lblPage)
    m_lblPage->SetText(CString(std::to_string(m_currentPage)) + u"/" + CString(std::to_string(pages)));
}

void CMainWnd::GoToPage(int page) {
  m_currentPage = page;
  Repage();
  RebuildTiles();
}

void CMainWnd::OnSearchOrSort() {
  FilterAndSort();
  RebuildTree();
  RebuildTiles();
}

LRESULT CMainWnd::OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  // Maximised by the button, a caption double click or the window manager:
  // the state comes with the size.
  if (IsWindowVisible(GetHWND()) && m_btnMax && m_btnRestore) {
    m_btnMax->SetVisible(!IsMaximized());
    m_btnRestore->SetVisible(IsMaximized());
  }
  return WindowImplBase::OnSize(uMsg, wParam, lParam, bHandled);
}
