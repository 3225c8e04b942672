// The main window's set-up, notifications and window messages; the concerns
// (tree, tiles, paging, buttons, menus) live in their own main_wnd_*.cpp.
#include "main_wnd.h"

#include <QCursor>
#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

#include "failure_notice.h"
#include "group_phone_lists.h"
#include "service/account_api.h"
#include "service/list_api.h"
#include "service/service_session.h"
#include "uicore/busy_cursor.h"

using namespace DuiLib;

namespace {

// The whole wait for the phone lists: a few rounds of requests that each
// give up after their own time out.
constexpr std::chrono::milliseconds kPhoneListsWait{6000};
constexpr char16_t kPhoneListsFailedText[] = u"云手机列表获取失败，请检查网络后重试";
constexpr char16_t kGroupsFailedText[] = u"获取云手机分组失败";
constexpr char16_t kListCutText[] = u"分组中的云手机超过9999台，列表只显示了前9999台。";

}  // namespace

CMainWnd::CMainWnd(MainWndCalls calls) : m_calls(std::move(calls)), m_menuCheckInfo(83) {}

void CMainWnd::OnFinalMessage(HWND hWnd) {
  delete m_menu;
  m_menu = nullptr;
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

void CMainWnd::FindControls() {
  auto find = [this](const char16_t* name) { return m_PaintManager.FindControl(name); };
  m_btnPortrait = static_cast<CButtonUI*>(find(u"Btn_Portrait"));
  m_lblName = static_cast<CLabelUI*>(find(u"Lbl_Name"));
  m_lblID = static_cast<CLabelUI*>(find(u"Lbl_ID"));
  m_btnCustomerService = static_cast<CButtonUI*>(find(u"Btn_CustomerService"));
  m_btnMin = static_cast<CButtonUI*>(find(u"Btn_Min"));
  m_btnMax = static_cast<CButtonUI*>(find(u"Btn_Max"));
  m_btnRestore = static_cast<CButtonUI*>(find(u"Btn_Restore"));
  m_btnClose = static_cast<CButtonUI*>(find(u"Btn_Close"));
  m_btnBuy = static_cast<CButtonUI*>(find(u"Btn_Buy"));
  m_btnRenew = static_cast<CButtonUI*>(find(u"Btn_Renew"));
  m_btnRestart = static_cast<CButtonUI*>(find(u"Btn_Restart"));
  m_btnUploadFile = static_cast<CButtonUI*>(find(u"Btn_UploadFile"));
  m_btnMenu = static_cast<CButtonUI*>(find(u"Btn_Menu"));
  m_edtSearch = static_cast<CRichEditUI*>(find(u"REdt_Search"));
  m_btnSearch = static_cast<CButtonUI*>(find(u"Btn_Search"));
  m_btnRefresh = static_cast<CButtonUI*>(find(u"Btn_Refresh"));
  m_chkSortDesc = static_cast<COptionUI*>(find(u"Chk_SortDesc"));
  m_chkSortName = static_cast<COptionUI*>(find(u"Chk_SortName"));
  m_chkSortVIP = static_cast<COptionUI*>(find(u"Chk_SortVIP"));
  m_chkSortState = static_cast<COptionUI*>(find(u"Chk_SortState"));
  m_chkSortRemainHours = static_cast<COptionUI*>(find(u"Chk_SortRemainHours"));
  m_tree = static_cast<CTreeViewUI*>(find(u"TV_PhoneGroupList"));
  m_btnMessageCenter = static_cast<CButtonUI*>(find(u"Btn_MessageCenter"));
  m_btnDue = static_cast<CButtonUI*>(find(u"Btn_Due"));
  m_chkSync = static_cast<COptionUI*>(find(u"Chk_Sync"));
  m_chkScreenMode = static_cast<COptionUI*>(find(u"Chk_ScreenMode"));
  m_cmbViewMode = static_cast<CComboUI*>(find(u"Cmb_ViewMode"));
  m_phoneView = static_cast<CVerticalLayoutUI*>(find(u"VL_PhoneView"));
  m_btnPageLast = static_cast<CButtonUI*>(find(u"Btn_PageLast"));
  m_lblPage = static_cast<CLabelUI*>(find(u"Lbl_Page"));
  m_btnPageNext = static_cast<CButtonUI*>(find(u"Btn_PageNext"));
  m_edtPage = static_cast<CRichEditUI*>(find(u"REdt_Page"));
  m_btnPageJump = static_cast<CButtonUI*>(find(u"Btn_Pagejump"));
}

void CMainWnd::InitWindow() {
  SetIcon(128);
  SetWindowText(GetHWND(), u"曜川云手机");
  FindControls();
  ApiGetUserInfo(m_account);
  RefreshAccountName();
  if (m_lblID) m_lblID->SetText(CString(u"ID：") + m_account.id);
  Reload();
  if (m_btnDue) m_btnDue->SetText(CString(std::to_string(mainwnd::DueCount(m_allPhones))) + u"台");
  ApplyTileSize();
  DuiLib::SetTimer(GetHWND(), TIMER_PREVIEW_REFRESH, kPreviewRefreshMs);
  if (m_calls.keepSpareViewer) DuiLib::SetTimer(GetHWND(), TIMER_SPARE_VIEWER, kSpareViewerFirstMs);
}

void CMainWnd::RefreshAccountName() {
  if (m_lblName) m_lblName->SetText(m_account.nickname.IsEmpty() ? m_account.phone : m_account.nickname);
}

void CMainWnd::ApplyTileSize() {
  const int item = m_cmbViewMode ? m_cmbViewMode->GetCurSel() : 0;
  const mainwnd::TileSize size = mainwnd::TileSizeFor(item, m_portrait != FALSE);
  m_tileWidth = size.width;
  m_tileHeight = size.height;
}

bool CMainWnd::Reload() {
  // What is shown stays when the service cannot be reached: an empty tree
  // would say the account has no phones, and the check marks would be lost.
  std::vector<PhoneGroupInfo> groups;
  RequestOutcome listed;
  if (!ApiListPhoneGroup(groups, listed)) return SayLoadFailed(FailureText(listed, kGroupsFailedText));
  GroupPhoneLists lists = [&] {
    // The lists come on request threads, whose busy cursors do not show.
    uicore::BusyCursor busy;
    return FetchGroupPhoneLists(groups, kPhoneListsWait,
                                [](std::vector<tagPhoneInfo>& phones, CString groupId, size_t& groupTotal) {
                                  return ApiListPhones(phones, std::move(groupId), groupTotal);
                                });
  }();
  if (!lists.complete && !m_groupNodes.empty()) return SayLoadFailed(kPhoneListsFailedText);
  std::vector<OrderInfo> orders;
  if (ApiListOrder(orders)) m_orders = std::move(orders);
  std::vector<ComboInfo> combos;
  if (ApiListCombo(combos)) m_combos = std::move(combos);

  std::unordered_set<std::u16string> keptIds;
  for (const tagPhoneInfo* phone : Checked()) keptIds.insert(phone->id.str());
  const std::vector<PhoneGroupInfo> groupsBefore = m_groups;
  // What the tree's rows are: which phone in which group, in order.
  std::vector<std::pair<CString, CString>> rowsBefore;
  rowsBefore.reserve(m_treePhones.size());
  for (size_t i = 0; i < m_treePhones.size(); ++i) rowsBefore.emplace_back(TreePhone(i).id, TreePhone(i).group_id);
  m_groups = std::move(groups);
  m_allPhones = std::move(lists.phones);
  ShowLoaded(keptIds, groupsBefore, rowsBefore);
  // A first load shows the lists that came, and says that the others did not.
  if (!lists.complete) return SayLoadFailed(kPhoneListsFailedText);
  // Said once: every reload would find the same.
  if (lists.cut && !m_toldListCut) {
    m_toldListCut = true;
    Say(kListCutText);
  }
  return true;
}

bool CMainWnd::SayLoadFailed(const CString& text) {
  Say(text);
  return false;
}

void CMainWnd::Say(const CString& text) {
  // Before the window is up, the notice waits until it shows.
  if (!IsWindowVisible(GetHWND())) {
    m_pendingNotice = text;
    DuiLib::SetTimer(GetHWND(), TIMER_PENDING_NOTICE, 1);
    return;
  }
  if (!EndIfSessionRefused()) Prompt(kPromptOk, text);
}

void CMainWnd::SayFailed(const RequestOutcome& outcome, const CString& actionFailed) {
  if (outcome.failure == RequestFailure::kSessionEnded) EndIfSessionRefused();
  else if (!outcome.ok()) Say(FailureText(outcome, actionFailed));
}

bool CMainWnd::EndIfSessionRefused() {
  if (m_sessionEnding) return true;
  if (!SessionRefused()) return false;
  m_sessionEnding = true;
  DuiLib::KillTimer(GetHWND(), TIMER_PREVIEW_REFRESH);
  // A dialog that met the refusal has told it already.
  TellSessionEnded(GetHWND(), m_calls.showPrompt);
  // As a logout: the session loop opens the login window.
  Close(IDOK);
  return true;
}

bool CMainWnd::DialogAbove() const {
  for (const uicore::Window* window : uicore::Window::All())
    if (window != this && window->IsModal() && window->IsAlive()) return true;
  return false;
}

void CMainWnd::ShowLoaded(const std::unordered_set<std::u16string>& keptIds,
                          const std::vector<PhoneGroupInfo>& groupsBefore,
                          const std::vector<std::pair<CString, CString>>& rowsBefore) {
  FilterAndSort();
  // When the same phones sit in the same groups, the tree keeps its rows,
  // check marks and scroll position; the rows made so far take the new records.
  if (m_tree && !m_groupNodes.empty() && m_groups == groupsBefore && SameRows(rowsBefore)) {
    RefreshPhoneRows();
    RebuildTiles();
    return;
  }
  // A tree rebuilt for a change keeps where the user was: the scroll
  // position and the groups closed by hand.
  std::set<CString> closedGroups;
  for (size_t g = 0; g < m_groupNodes.size() && g < groupsBefore.size(); ++g)
    if (!m_groupNodes[g]->IsExpanded()) closedGroups.insert(groupsBefore[g].id);
  const SIZE scroll = m_tree ? m_tree->GetList()->GetScrollPos() : SIZE{};
  RebuildTree();
  for (size_t g = 0; g < m_groupNodes.size(); ++g)
    if (closedGroups.count(m_groups[g].id)) m_groupNodes[g]->SetExpanded(false);
  if (m_tree) m_tree->GetList()->SetScrollPos(scroll);
  bool rechecked = false;
  m_checkingMany = true;
  for (size_t i = 0; i < m_treePhones.size(); ++i) {
    if (!keptIds.count(TreePhone(i).id.str())) continue;
    SetChecked(i, true);
    rechecked = true;
  }
  m_checkingMany = false;
  ShowGroupTicks();
  if (rechecked) Repage();
  RebuildTiles();
}

bool CMainWnd::SameRows(const std::vector<std::pair<CString, CString>>& rows) {
  std::map<CString, size_t> groupOrder;
  for (size_t g = 0; g < m_groups.size(); ++g) groupOrder.emplace(m_groups[g].id, g);
  // The tree would hold the shown phones group after group, each group's in shown order.
  std::vector<std::vector<uint32_t>> byGroup(m_groups.size());
  for (uint32_t phone : m_shownPhones) {
    auto group = groupOrder.find(m_allPhones[phone].group_id);
    if (group != groupOrder.end()) byGroup[group->second].push_back(phone);
  }
  size_t at = 0;
  for (const auto& phones : byGroup) {
    for (uint32_t phone : phones) {
      if (at >= rows.size() || rows[at].first != m_allPhones[phone].id ||
          rows[at].second != m_allPhones[phone].group_id)
        return false;
      ++at;
    }
  }
  if (at != rows.size()) return false;
  // The rows point at the new records.
  at = 0;
  for (const auto& phones : byGroup)
    for (uint32_t phone : phones) m_treePhones[at++] = phone;
  return true;
}

int CMainWnd::Prompt(int mode, const CString& text) {
  return m_calls.showPrompt ? m_calls.showPrompt(GetHWND(), mode, text) : 0;
}

void CMainWnd::Notify(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  if (msg.sType == DUI_MSGTYPE_RETURN) {
    // Enter in the search box searches, in the page box jumps.
    if (sender == m_edtSearch) OnSearchOrSort();
    else if (sender == m_edtPage && m_btnPageJump) m_PaintManager.SendNotify(m_btnPageJump, DUI_MSGTYPE_CLICK);
    return;
  }
  if (msg.sType == DUI_MSGTYPE_SELECTCHANGED) {
    if (sender == m_chkScreenMode) {
      m_chkScreenMode->SetText(m_portrait ? u"切换竖屏" : u"切换横屏");
      m_portrait = !m_portrait;
      ApplyTileSize();
      Repage();
      RebuildTiles();
      return;
    }
    if (sender == m_chkSortName || sender == m_chkSortVIP || sender == m_chkSortState ||
        sender == m_chkSortRemainHours || sender == m_chkSortDesc) {
      OnSearchOrSort();
      return;
    }
    // Only phone check marks change while many change at once.
    if (m_checkingMany) return;
    for (size_t g = 0; g < m_groupOptions.size(); ++g) {
      if (sender != m_groupOptions[g]) continue;
      const bool selected = m_groupOptions[g]->IsSelected();
      bool changed = false;
      m_checkingMany = true;
      for (size_t i = 0; i < m_treePhones.size(); ++i) {
        if (m_checked[i] == selected || TreePhone(i).group_id != m_groups[g].id) continue;
        SetChecked(i, selected);
        changed = true;
      }
      m_checkingMany = false;
      if (changed) {
        Repage();
        RebuildTiles();
      }
      return;
    }
    for (size_t i = 0; i < m_phoneOptions.size(); ++i) {
      if (sender != m_phoneOptions[i]) continue;
      m_checked[i] = m_phoneOptions[i]->IsSelected();
      ShowGroupTicks();
      Repage();
      RebuildTiles();
      return;
    }
  } else if (msg.sType == DUI_MSGTYPE_ITEMSELECT && sender == m_cmbViewMode) {
    ApplyTileSize();
    Repage();
    RebuildTiles();
    return;
  } else if (msg.sType == DUI_MSGTYPE_TREEITEMRCLICK) {
    m_menuPhone = -1;
    m_menuGroup = -1;
    const QPoint cursor = QCursor::pos();
    const POINT at{cursor.x(), cursor.y()};
    for (size_t i = 0; i < m_phoneNodes.size(); ++i) {
      if (sender == m_phoneNodes[i]) return ShowPhoneMenu(static_cast<int>(i), at);
    }
    for (size_t i = 0; i < m_groupNodes.size(); ++i) {
      if (sender == m_groupNodes[i]) return ShowGroupMenu(static_cast<int>(i), at);
    }
    return;
  }
  WindowImplBase::Notify(msg);
}

bool CMainWnd::IsLandscape() const { return m_chkScreenMode && m_chkScreenMode->IsSelected(); }

LRESULT CMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  if (uMsg == WM_TIMER && wParam == TIMER_PREVIEW_REFRESH) {
    bHandled = TRUE;
    // Workers' requests find a refused session too; a dialog above waits for it.
    if (!DialogAbove() && EndIfSessionRefused()) return 0;
    StartPreviewRefresh();
    return 0;
  }
  if (uMsg == WM_TIMER && wParam == TIMER_PENDING_NOTICE) {
    bHandled = TRUE;
    DuiLib::KillTimer(GetHWND(), TIMER_PENDING_NOTICE);
    if (!EndIfSessionRefused() && !m_pendingNotice.IsEmpty()) Prompt(kPromptOk, m_pendingNotice);
    m_pendingNotice.Empty();
    return 0;
  }
  if (uMsg == WM_TIMER && wParam == TIMER_VIEWER_STARTING) {
    bHandled = TRUE;
    ShowStartingViewers();
    return 0;
  }
  if (uMsg == WM_TIMER && wParam == TIMER_SPARE_VIEWER) {
    bHandled = TRUE;
    KeepSpareViewer();
    return 0;
  }
  if (uMsg == kPreviewResultMessage) {
    if (wParam != 0)
      OnPreviewResult(*reinterpret_cast<const CString*>(wParam), reinterpret_cast<const QImage*>(lParam));
    return 0;
  }
  if (uMsg == WM_SIZE) {
    if (IsWindowVisible(GetHWND())) {
      Repage();
      RebuildTiles();
    }
    return 0;
  }
  if (uMsg == UM_MENU_COMMAND) {
    if (wParam == 0) return 0;
    auto* command = reinterpret_cast<MenuCmd*>(wParam);
    const CString name(command->szName);
    m_PaintManager.DeletePtr(command);
    RunMenuCommand(name);
    EndIfSessionRefused();
    return 0;
  }
  return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

int RunMainWndWith(const MainWndCalls& calls) {
  auto* window = new CMainWnd(calls);
  // A framed top-level window, shown by ShowModal once centred. A window
  // that could not be built deletes itself in ShowModal.
  if (window->Create(nullptr, u"MainWnd", WS_OVERLAPPEDWINDOW, 0)) window->CenterWindow();
  return static_cast<int>(window->ShowModal());
}
