// The title-bar and tool buttons, the tiles, the badges and opening a phone
// in the viewer.
#include "main_wnd.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "base/startup_trace.h"
#include "failure_notice.h"
#include "service/customer_service.h"
#include "service/list_api.h"
#include "service/order_api.h"
#include "service/phone_group_api.h"
#include "service/relay_api.h"
#include "workers/viewer_launch.h"

using namespace DuiLib;

namespace {

// Routes clicks on the main window's controls to their actions and opens phones in the viewer.
// OnClick runs HandleClick, which compares the sender with each known button, then the badges,
// then the tile buttons by position, and passes anything unmatched to the window base class. After
// the click is handled, OnClick ends the window if a request during the click found the session
// refused. Restart and factory reset share ActOnPhones, which asks once, sends one request per
// phone and reports the failures by name. OpenPhone fetches the clicked phone's details first,
// then fetches those of the phones in step in parallel, and hands the whole list to the launch
// call.
constexpr char16_t kRestartQuestion[] =
    u"重启云手机能够完全关闭后台进程，恢复云手机运行的速度。重启期间云手机将无法控制。";
constexpr char16_t kResetQuestion[] =
    u"恢复出厂设置将清除云手机内所有数据，请谨慎使用，恢复出厂设置期间云手机将无法操作。";

// "<action>成功", or the names of the phones the service refused.
CString ActionResult(const char16_t* action, const std::vector<CString>& failed) {
  // With no failures the text is the action plus the success suffix. Otherwise the failed names go
  // through JoinedNames, which lists at most five of them.
  if (failed.empty()) return CString(action) + u"成功";
  return u"以下云手机" + CString(action) + u"失败：" + mainwnd::JoinedNames(failed);
}
constexpr char16_t kTooManyInStepText[] = u"同步控制的手机过多，云手机无法打开，请减少勾选的手机后重试";

// Requests for phone details in flight at once.
constexpr size_t kDetailRequestsAtOnce = 8;

// The details of the phones in step, several requests at a time: the viewer
// starts after the slowest answer, not after all of them in a row. In the
// order of the ids; empty for a phone whose details did not come.
std::vector<std::optional<PhoneConnectInfo>> FetchPhoneDetails(const std::vector<CString>& ids) {
  // There is one slot per id, filled by index, so the result keeps the ids' order whichever thread
  // answers first.
  std::vector<std::optional<PhoneConnectInfo>> details(ids.size());
  // The shared counter hands out indexes: each fetch claims the next unclaimed id, so no id is
  // asked twice.
  std::atomic<size_t> next{0};
  const auto work = [&] {
    // next++ is atomic, so two threads never get the same i; a thread stops once the counter
    // passes the last id.
    for (size_t i; (i = next++) < ids.size();) {
      // A fresh record per phone, so a failed request never repeats the one before.
      PhoneConnectInfo info;
      // Each thread writes only the slots it claimed, so details needs no lock.
      if (ApiInfoPhone(info, ids[i])) details[i] = info;
    }
  };
  std::vector<std::thread> helpers;
  // Starting at 1 counts the calling thread as one of the workers. With 20 ids, 7 helpers plus
  // this thread make 8 requests at once. With 1 id no helper starts, and with none work() returns
  // at once.
  for (size_t k = 1; k < std::min(ids.size(), kDetailRequestsAtOnce); ++k) {
    // A thread that cannot start is not an error; fewer workers simply take longer.
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // this thread does the rest
    }
  }
  work();
  // Every helper is joined before returning, so the lambda's references to ids, next and details
  // stay valid while any thread uses them.
  for (std::thread& helper : helpers) helper.join();
  return details;
}

}  // namespace

// Every click passes through here, so the refused-session check runs once after whichever handler
// acted.
void CMainWnd::OnClick(TNotifyUI& msg) {
  HandleClick(msg);
  // A request of the click may have found the session refused.
  EndIfSessionRefused();
}

// The sender is compared by pointer with each button in turn, and the first match handles the
// click and returns. Badge i and tile button i are matched by position, so m_pagePhones must have
// an entry for every tile button.
void CMainWnd::HandleClick(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  const HWND self = GetHWND();
  if (sender == m_btnPortrait) return ShowAccountMenu();
  if (sender == m_btnCustomerService) {
    Prompt(kPromptOk, CustomerServiceText());
    return;
  }
  if (sender == m_btnMessageCenter) {
    if (m_calls.showMessageCenterWnd) m_calls.showMessageCenterWnd(self);
    return;
  }
  if (sender == m_btnBuy) {
    // With no buy window set, the button does nothing and nothing is reloaded.
    if (!m_calls.showBuyWnd) return;
    m_calls.showBuyWnd(self, {});
    // The list is reloaded once the buy window returns, so a purchase shows up.
    Reload();
    return;
  }
  if (sender == m_btnRenew) {
    if (!m_calls.showBuyWnd) return;
    std::vector<tagPhoneInfo> renewable;
    // Only the phones currently shown are offered, as indexes into m_allPhones. Phones whose
    // auth_user_id is this account's id are left out.
    for (uint32_t shown : m_shownPhones) {
      const tagPhoneInfo& phone = m_allPhones[shown];
      if (!mainwnd::IsSharedWithAccount(phone, m_account.id)) renewable.push_back(phone);
    }
    m_calls.showBuyWnd(self, renewable);
    Reload();
    return;
  }
  if (sender == m_btnRestart) {
    const std::vector<tagPhoneInfo> checked = CheckedPhones();
    if (checked.empty()) Prompt(kPromptOk, u"请勾选需要重启的云手机");
    else RestartPhones(checked);
    return;
  }
  if (sender == m_btnUploadFile) {
    if (m_calls.showUploadFileWnd) m_calls.showUploadFileWnd(self);
    return;
  }
  if (sender == m_btnMenu) return;
  if (sender == m_btnClose) return Close(IDCANCEL);
  // The null check keeps a missing new-group button from matching a null sender.
  if (m_btnNewGroup && sender == m_btnNewGroup) return CreateGroup();
  if (sender == m_btnMin) {
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return;
  }
  if (sender == m_btnMax || sender == m_btnRestore) {
    const bool maximize = sender == m_btnMax;
    SendMessage(WM_SYSCOMMAND, maximize ? SC_MAXIMIZE : SC_RESTORE, 0);
    // Only one of maximize and restore is visible at a time: after maximizing, restore shows.
    m_btnMax->SetVisible(!maximize);
    m_btnRestore->SetVisible(maximize);
    // Tiles per page depend on the window's width and height, so paging and tiles are rebuilt for
    // the new size.
    Repage();
    RebuildTiles();
    return;
  }
  if (sender == m_btnSearch) return OnSearchOrSort();
  if (sender == m_btnRefresh) {
    Reload();
    return;
  }
  if (sender == m_btnPageLast) {
    if (m_currentPage > 1) GoToPage(m_currentPage - 1);
    return;
  }
  if (sender == m_btnPageNext) {
    if (m_currentPage < PageCount()) GoToPage(m_currentPage + 1);
    return;
  }
  if (sender == m_btnPageJump) {
    // ParsePageNumber gives 0 for an empty or non-numeric field, which the range check below turns
    // into the prompt.
    const int page = mainwnd::ParsePageNumber(m_edtPage ? m_edtPage->GetText() : CString());
    if (page >= 1 && page <= PageCount()) GoToPage(page);
    else Prompt(kPromptOk, u"请输入有效页码");
    return;
  }
  for (size_t i = 0; i < m_badges.size(); ++i) {
    if (sender == m_badges[i]) return OnBadgeClick(static_cast<int>(i));
  }
  for (size_t i = 0; i < m_tileButtons.size(); ++i) {
    if (sender == m_tileButtons[i]) return OpenPhone(m_pagePhones[i]);
  }
  WindowImplBase::OnClick(msg);
}

// One question covers all the phones, showing their names; if it is declined, nothing is sent.
// Each phone gets its own request, and a failure does not stop the rest.
void CMainWnd::ActOnPhones(const char16_t* action, const char16_t* question,
                           BOOL (*request)(CString, RequestOutcome&), const std::vector<tagPhoneInfo>& phones) {
  if (!Ask(CString(action) + u"：" + mainwnd::JoinedNames(mainwnd::NamesOf(phones)) + u"\n" + question)) return;
  std::vector<CString> failed;
  RequestOutcome unanswered;
  for (const tagPhoneInfo& phone : phones) {
    RequestOutcome outcome;
    if (request(phone.padcode, outcome)) continue;
    failed.push_back(phone.name);
    // The last failure that was not a refusal is kept, so the final message can say why the
    // service gave no answer.
    if (outcome.failure != RequestFailure::kRefused) unanswered = outcome;
  }
  // If the session was refused, the window ends and no result is shown.
  if (EndIfSessionRefused()) return;
  // Without the service's answer nothing is known of the phones themselves.
  if (!unanswered.ok()) SayFailed(unanswered, ActionResult(action, failed));
  else Prompt(kPromptOk, ActionResult(action, failed));
}

void CMainWnd::RestartPhones(const std::vector<tagPhoneInfo>& phones) {
  ActOnPhones(u"重启", kRestartQuestion, ApiRebootDevice, phones);
}

void CMainWnd::ResetPhones(const std::vector<tagPhoneInfo>& phones) {
  ActOnPhones(u"恢复出厂设置", kResetQuestion, ApiResetDevice, phones);
}

void CMainWnd::CreateGroup() {
  CString name;
  // Nothing is added unless the input window exists and returns 1.
  if (!m_calls.showInputWnd || m_calls.showInputWnd(GetHWND(), name, u"创建分组", u"分组名称") != 1) return;
  const RequestOutcome added = ApiAddPhoneGroup(name);
  if (!added.ok()) {
    SayFailed(added, u"创建分组失败!");
    return;
  }
  std::vector<PhoneGroupInfo> groups;
  // The whole group list is fetched again from the service, and the tree is rebuilt from it.
  ApiListPhoneGroup(groups);
  m_groups = std::move(groups);
  RebuildTree();
}

// For a phone this account owns, the badge opens the authorization window. For any other phone it
// offers to cancel the authorization.
void CMainWnd::OnBadgeClick(int index) {
  const tagPhoneInfo phone = TreePhone(static_cast<size_t>(index));
  if (phone.user_id == m_account.id) {
    if (!m_calls.showAuthorizationWnd) return;
    m_calls.showAuthorizationWnd(GetHWND(), phone);
    Reload();
    return;
  }
  // Only a return of 1 goes on to cancel.
  if (!m_calls.showMessageWnd || m_calls.showMessageWnd(GetHWND(), 4, u"提示", u"确定取消授权？") != 1) return;
  RequestOutcome outcome;
  // Type "1" cancels by the authorization code; any other type cancels by the phone's id.
  const BOOL cancelled = phone.auth_type_id == CString(u"1") ? ApiCancelPhoneAuthCode(phone.auth_code, outcome)
                                                             : ApiCancelPhoneAuth(phone.id, outcome);
  if (cancelled) m_calls.showMessageWnd(GetHWND(), 0, u"提示", u"取消授权成功");
  else SayFailed(outcome, u"取消授权失败");
  // The list reloads whether or not the cancel succeeded.
  Reload();
}

void CMainWnd::OpenPhone(const tagPhoneInfo& phone) {
  yc::StartupMark("tile.click");
  // Nothing happens while a viewer for this phone is still starting, or when
  // MayTakePhoneFromItsStep declines.
  if (ViewerStarting(phone.padcode) || !MayTakePhoneFromItsStep(phone)) return;
  const bool inStep = m_chkSync && m_chkSync->IsSelected();
  // ids is never empty: ViewerPhoneIds puts the opened phone first and, when in step, adds the
  // other checked phones after it.
  const std::vector<CString> ids = mainwnd::ViewerPhoneIds(phone, CheckedPhones(), inStep);
  // The opened phone first: without its details nothing more is asked.
  PhoneConnectInfo opened;
  RequestOutcome detailed;
  if (!ApiInfoPhone(opened, ids[0], detailed)) {
    SayFailed(detailed, u"获取云手机信息失败");
    return;
  }
  std::vector<PhoneConnectInfo> list{opened};
  // Phones whose details failed are dropped, so ids A, B, C with B failing give the list A, C.
  for (const std::optional<PhoneConnectInfo>& info : FetchPhoneDetails({ids.begin() + 1, ids.end()}))
    if (info) list.push_back(*info);
  yc::StartupMark("phone.info");
  // With no launch call set, launched is 0 and no message is shown.
  const int launched = m_calls.launchViewer ? m_calls.launchViewer(list) : 0;
  // Only a launch returning 1 marks the phone as starting.
  if (launched == 1) MarkViewerStarting(phone.padcode);
  else if (launched == kViewerSetTooLarge) Prompt(kPromptOk, kTooManyInStepText);
}
