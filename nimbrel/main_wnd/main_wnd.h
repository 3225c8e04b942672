// The main window of a logged-in session: the account's groups and phones as
// a tree, the checked phones as tiles with live previews, paging, sorting,
// search, the title-bar and tool buttons and the pop-up menus. Runs on the UI
// thread; workers reach it only through UM_TASK_RESULT.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "duilib/UIlib.h"
#include "main_wnd_calls.h"
#include "main_wnd_model.h"
#include "modal_dialogs.h"
#include "service/request_outcome.h"
#include "service/service_records.h"

inline constexpr UINT TIMER_PREVIEW_REFRESH = 1000;
inline constexpr UINT kPreviewRefreshMs = 1500;
inline constexpr UINT TIMER_VIEWER_STARTING = 1001;
inline constexpr UINT kViewerStartingPollMs = 250;
// A failure found before the window showed is said once it is up.
inline constexpr UINT TIMER_PENDING_NOTICE = 1002;
// The spare viewer is started a while after the window comes, so it does not
// compete with the first lists and previews, and again after each launch,
// sooner once the launched viewer's window is up (but not while it paints
// its first picture).
inline constexpr UINT TIMER_SPARE_VIEWER = 1003;
inline constexpr UINT kSpareViewerFirstMs = 3000;
inline constexpr UINT kSpareViewerAfterLaunchMs = 2000;
inline constexpr UINT kSpareViewerAfterShownMs = 500;
inline constexpr UINT UM_MENU_COMMAND = DuiLib::WM_USER + 3;
// Preview results from the refresh workers (wParam: const CString*, lParam:
// const QImage* or 0; workers/preview_refresh.h).
inline constexpr UINT kPreviewResultMessage = 2024;

class CMainWnd : public DuiLib::WindowImplBase {
 public:
  explicit CMainWnd(MainWndCalls calls);

  DuiLib::LPCTSTR GetWindowClassName() const override { return u"MainWnd"; }
  DuiLib::CDuiString GetSkinFile() override { return u"XML_MAIN_WND"; }
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  // Esc leaves the main window open: only the close button ends a session.
  LRESULT ResponseDefaultKeyEvent(WPARAM) override { return 0; }
  LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

  // Operations shared by the window's concerns.
  // Fetches the account's lists again; false, with the failure said and what
  // is shown kept, when the service could not give them.
  bool Reload();
  // When the service no longer knows the session: says so and closes as a
  // logout does, once. True when the session is ending.
  bool EndIfSessionRefused();
  // Tells why a request failed, as every window does (failure_notice.h); an
  // ended session ends as EndIfSessionRefused.
  void SayFailed(const RequestOutcome& outcome, const CString& actionFailed);
  void RebuildTree();
  std::vector<tagPhoneInfo> CheckedPhones() const;
  size_t CheckedCount() const;
  void RebuildTiles();
  void FilterAndSort();
  void Repage();
  int PageCount() const;
  void OpenPhone(const tagPhoneInfo& phone);
  // Tiles of phones whose viewer is starting show it until its window is up.
  bool ViewerStarting(const CString& padCode) const;
  void MarkViewerStarting(const CString& padCode);
  void ShowStartingViewers();
  void KeepSpareViewer();
  // A phone operated in step from another phone's viewer is opened on its
  // own only when the user, told so, agrees: it then leaves that step.
  bool MayTakePhoneFromItsStep(const tagPhoneInfo& phone);
  // The phone's name as its tile shows it; its code when it has none.
  CString PhoneNameOf(const CString& padCode) const;

  // Read by tests. A phone row is made when it first comes into view;
  // asking for its node, option or badge makes it.
  std::vector<tagPhoneInfo> TreePhones() const;
  size_t TreePhoneCount() const { return m_treePhones.size(); }
  const tagPhoneInfo& TreePhone(size_t index) const { return m_allPhones[m_treePhones[index]]; }
  const std::vector<tagPhoneInfo>& PagePhones() const { return m_pagePhones; }
  const std::vector<DuiLib::CButtonUI*>& TileButtons() const { return m_tileButtons; }
  const std::vector<DuiLib::COptionUI*>& GroupOptions() const { return m_groupOptions; }
  const std::vector<DuiLib::CTreeNodeUI*>& GroupNodes() const { return m_groupNodes; }
  DuiLib::CTreeNodeUI* PhoneNode(size_t index);
  DuiLib::COptionUI* PhoneOption(size_t index);
  DuiLib::CButtonUI* Badge(size_t index);
  // Phone rows made so far.
  size_t MadePhoneRows() const;
  std::vector<tagPhoneInfo> ShownPhones() const;
  mainwnd::TileSize TileSize() const { return {m_tileWidth, m_tileHeight}; }
  int CurrentPage() const { return m_currentPage; }
  DuiLib::CMenuWnd* CurrentMenu() const { return m_menu; }
  DuiLib::CButtonUI* NewGroupButton() const { return m_btnNewGroup; }
  const AccountInfo& Account() const { return m_account; }

  // Runs one menu command as if its item had been chosen.
  void RunMenuCommand(const CString& itemName);
  void ShowPhoneMenu(int treePhoneIndex, POINT at);
  void ShowGroupMenu(int groupIndex, POINT at);

 private:
  void FindControls();
  void HandleClick(DuiLib::TNotifyUI& msg);
  // Says a failed load (or keeps it for when the window shows); false.
  bool SayLoadFailed(const CString& text);
  // A notice now, or once the window shows.
  void Say(const CString& text);
  // True while a dialog runs modally over the window.
  bool DialogAbove() const;
  void ShowLoaded(const std::unordered_set<std::u16string>& keptIds, const std::vector<PhoneGroupInfo>& groupsBefore,
                  const std::vector<std::pair<CString, CString>>& rowsBefore);
  // Restart or factory reset of `phones` after a question that names them;
  // the result is said.
  void RestartPhones(const std::vector<tagPhoneInfo>& phones);
  void ResetPhones(const std::vector<tagPhoneInfo>& phones);
  void ActOnPhones(const char16_t* action, const char16_t* question, BOOL (*request)(CString, RequestOutcome&),
                   const std::vector<tagPhoneInfo>& phones);
  void ApplyTileSize();
  // The tiles lie on their side (Chk_ScreenMode selected).
  bool IsLandscape() const;
  // Asks the workers for the page's previews, saying which tiles show theirs.
  void StartPreviewRefresh();
  DuiLib::CTreeNodeUI* BuildGroupNode(const PhoneGroupInfo& group, bool first, size_t phoneCount);
  DuiLib::CTreeNodeUI* BuildPhoneNode(size_t treeIndex);
  // Brings the made rows up to date with their phones' records.
  void RefreshPhoneRows();
  // True when the shown phones give the tree the rows `rows` (phone id,
  // group id); then the tree phones are pointed at the new records.
  bool SameRows(const std::vector<std::pair<CString, CString>>& rows);
  // The tree phones whose check box is set, in tree order.
  std::vector<const tagPhoneInfo*> Checked() const;
  // Checks or clears a tree phone; its option follows when it is made.
  void SetChecked(size_t treeIndex, bool checked);
  // Ticks each group's box whose phones are all ticked and clears the others,
  // leaving the phones as they are.
  void ShowGroupTicks();
  void OnSearchOrSort();
  void OnPreviewResult(const CString& path, const QImage* picture);
  void GoToPage(int page);
  void CreateGroup();
  void OnBadgeClick(int index);
  void ShowAccountMenu();
  DuiLib::CMenuWnd* NewMenu(POINT at);
  void AddMenuItem(DuiLib::CMenuWnd* menu, const CString& name, const CString& text, bool accountStyle);
  void CopyPhoneCode(const tagPhoneInfo& phone);
  void RefreshAccountName();
  int Prompt(int mode, const CString& text);
  bool Ask(const CString& text) { return Prompt(kPromptYesNo, text) == DuiLib::IDOK; }
  const tagPhoneInfo* MenuPhone() const;
  const PhoneGroupInfo* MenuGroup() const;

  MainWndCalls m_calls;
  AccountInfo m_account;

  DuiLib::CButtonUI* m_btnPortrait = nullptr;
  DuiLib::CLabelUI* m_lblName = nullptr;
  DuiLib::CLabelUI* m_lblID = nullptr;
  DuiLib::CButtonUI* m_btnCustomerService = nullptr;
  DuiLib::CButtonUI* m_btnMin = nullptr;
  DuiLib::CButtonUI* m_btnMax = nullptr;
  DuiLib::CButtonUI* m_btnRestore = nullptr;
  DuiLib::CButtonUI* m_btnClose = nullptr;
  DuiLib::CButtonUI* m_btnBuy = nullptr;
  DuiLib::CButtonUI* m_btnRenew = nullptr;
  DuiLib::CButtonUI* m_btnRestart = nullptr;
  DuiLib::CButtonUI* m_btnUploadFile = nullptr;
  DuiLib::CButtonUI* m_btnMenu = nullptr;
  DuiLib::CRichEditUI* m_edtSearch = nullptr;
  DuiLib::CButtonUI* m_btnSearch = nullptr;
  DuiLib::CButtonUI* m_btnRefresh = nullptr;
  DuiLib::COptionUI* m_chkSortDesc = nullptr;
  DuiLib::COptionUI* m_chkSortName = nullptr;
  DuiLib::COptionUI* m_chkSortVIP = nullptr;
  DuiLib::COptionUI* m_chkSortState = nullptr;
  DuiLib::COptionUI* m_chkSortRemainHours = nullptr;
  DuiLib::CButtonUI* m_btnNewGroup = nullptr;
  DuiLib::CTreeViewUI* m_tree = nullptr;
  DuiLib::CButtonUI* m_btnMessageCenter = nullptr;
  DuiLib::CButtonUI* m_btnDue = nullptr;
  DuiLib::COptionUI* m_chkSync = nullptr;
  DuiLib::COptionUI* m_chkScreenMode = nullptr;
  DuiLib::CComboUI* m_cmbViewMode = nullptr;
  DuiLib::CVerticalLayoutUI* m_phoneView = nullptr;
  DuiLib::CButtonUI* m_btnPageLast = nullptr;
  DuiLib::CLabelUI* m_lblPage = nullptr;
  DuiLib::CButtonUI* m_btnPageNext = nullptr;
  DuiLib::CRichEditUI* m_edtPage = nullptr;
  DuiLib::CButtonUI* m_btnPageJump = nullptr;

  DuiLib::CStdStringPtrMap m_menuCheckInfo;
  DuiLib::CMenuWnd* m_menu = nullptr;

  std::vector<PhoneGroupInfo> m_groups;
  std::vector<DuiLib::CTreeNodeUI*> m_groupNodes;
  std::vector<DuiLib::COptionUI*> m_groupOptions;
  // Where each group's phones start among the tree phones, and one past the last group's.
  std::vector<size_t> m_groupFirst;
  int m_menuGroup = -1;
  // Each phone's record is held once, in all phones; the shown and the tree
  // phones are indices into it, as an account may have ten thousand.
  std::vector<tagPhoneInfo> m_allPhones;
  std::vector<uint32_t> m_shownPhones;
  std::vector<uint32_t> m_treePhones;
  // Parallel to tree phones; the controls are null until the row is made.
  std::vector<bool> m_checked;
  std::vector<DuiLib::CTreeNodeUI*> m_phoneNodes;
  std::vector<DuiLib::COptionUI*> m_phoneOptions;
  // Set while many check marks change at once: the tiles follow once at the end.
  bool m_checkingMany = false;
  bool m_toldListCut = false;  // the user knows a group's list was cut
  std::vector<DuiLib::CButtonUI*> m_badges;
  int m_menuPhone = -1;
  std::vector<DuiLib::CButtonUI*> m_tileButtons;
  std::vector<tagPhoneInfo> m_pagePhones;
  std::vector<CString> m_startingViewers;
  std::vector<OrderInfo> m_orders;
  std::vector<ComboInfo> m_combos;
  BOOL m_portrait = TRUE;
  int m_currentPage = 1;
  int m_tileWidth = 0;
  int m_tileHeight = 0;
  CString m_pendingNotice;
  bool m_sessionEnding = false;
};

// Creates the main window, runs it modally and returns its result:
// DuiLib::IDOK when the user logged out, DuiLib::IDCANCEL when it was closed.
int RunMainWndWith(const MainWndCalls& calls);
