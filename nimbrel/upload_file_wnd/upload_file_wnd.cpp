/*
 * Runs the upload window: clicks, Enter, Escape and WM_CLOSE lead to picking phones, picking a
 * file, starting a job or closing. Upload checks the phones, the path and the file, adds the job
 * to the shared UploadRecords, then starts the worker with a receiver bound to this window's
 * handle. The worker's reports arrive as UM_TASK_RESULT, are applied to the records, and
 * ShowRecords redraws both lists from them. InitWindow registers the handle with the records and
 * OnFinalMessage removes it, so a reopened window redraws what the records still hold.
 */
#include "upload_file_wnd.h"

#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <memory>
#include <utility>

#include "modal_dialogs.h"
#include "select_phone_wnd.h"
#include "utilkit.h"
#include "workers/task_message.h"

using namespace DuiLib;

DUI_BEGIN_MESSAGE_MAP(CUploadFileWnd, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

namespace {

// Indices of Tab_View's pages; an upload switches to the queue page, and Enter uploads only on
// kPageUpload.
constexpr int kPageUpload = 0;
constexpr int kPageQueue = 1;
constexpr int kPageResult = 2;

constexpr DWORD kRowTextColor = 0xFF727272;
constexpr DWORD kFailureTextColor = 0xFFE64340;

// SetRowTexts fills the labels by position, so the k-th text pair lands in the k-th of these
// labels.
CListContainerElementUI* MakeRow(size_t columns) {
  auto* row = new CListContainerElementUI;
  row->SetFixedHeight(30);
  for (size_t k = 0; k < columns; ++k) {
    auto* label = new CLabelUI;
    label->SetAttribute(u"font", u"1014");
    label->SetAttribute(u"textpadding", u"10,0,0,0");
    label->SetAttribute(u"endellipsis", u"true");
    row->Add(label);
  }
  return row;
}

// Sets the row's labels; a failure reads in red.
void SetRowTexts(CContainerUI* row, std::initializer_list<std::pair<CString, bool>> texts) {
  int k = 0;
  for (const auto& [text, failed] : texts) {
    if (auto* label = static_cast<CLabelUI*>(row->GetItemAt(k++))) {
      // ShowRecords rewrites every queue row on each report, so only a changed text is set; the
      // colour is set every time, so a row that turns into a failure turns red.
      if (label->GetText() != text) label->SetText(text);
      label->SetTextColor(failed ? kFailureTextColor : kRowTextColor);
    }
  }
}

}  // namespace

CUploadFileWnd::CUploadFileWnd(std::shared_ptr<UploadRecords> records) : m_records(std::move(records)) {}

// The records outlive this object, so its handle is taken off them before the delete that matches
// the new in ShowUploadFileWnd.
void CUploadFileWnd::OnFinalMessage(HWND hWnd) {
  m_records->ForgetWindow(hWnd);
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

// Copies only the job descriptions out of the records' states, in the records' order.
std::vector<tagUploadFieInfo> CUploadFileWnd::Jobs() const {
  std::vector<tagUploadFieInfo> jobs;
  for (const UploadJobState& state : m_records->Jobs()) jobs.push_back(state.job);
  return jobs;
}

// A control missing from the skin leaves its pointer null, and the handlers check it before use.
void CUploadFileWnd::InitWindow() {
  SetWindowText(GetHWND(), u"上传文件");
  auto find = [this](const char16_t* name) { return m_PaintManager.FindControl(name); };
  m_pBtnClose = find(u"Btn_Close");
  m_pTabView = static_cast<CTabLayoutUI*>(find(u"Tab_View"));
  m_pChkUpload = static_cast<COptionUI*>(find(u"Chk_Upload"));
  m_pChkQueue = static_cast<COptionUI*>(find(u"Chk_Queue"));
  m_pChhResult = static_cast<COptionUI*>(find(u"Chh_Result"));
  m_pREdtSelectPhone = find(u"REdt_SelectPhone");
  m_pBtnSelectPhone = find(u"Btn_SelectPhone");
  m_pREdtSelectFile = find(u"REdt_SelectFile");
  m_pBtnSelectFile = find(u"Btn_SelectFile");
  m_pBtnUpload = find(u"Btn_Upload");
  m_pListQueue = static_cast<CListUI*>(find(u"List_Queue"));
  m_pListResult = static_cast<CListUI*>(find(u"List_Result"));
  // Reopened during a session: the jobs started before, and what they did
  // meanwhile.
  m_records->SetWindow(GetHWND());
  ShowRecords();
}

void CUploadFileWnd::ShowPage(int page) {
  if (m_pTabView) m_pTabView->SelectItem(page);
}

void CUploadFileWnd::OnClick(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  if (sender == nullptr) return;
  if (sender == m_pBtnClose) {
    CloseAskingWhileUploading();
  } else if (sender == m_pChkUpload) {
    ShowPage(kPageUpload);
  } else if (sender == m_pChkQueue) {
    ShowPage(kPageQueue);
  } else if (sender == m_pChhResult) {
    ShowPage(kPageResult);
  } else if (sender == m_pBtnSelectPhone) {
    SelectPhones();
  } else if (sender == m_pBtnSelectFile) {
    SelectFile();
  } else if (sender == m_pBtnUpload) {
    Upload();
  }
}

void CUploadFileWnd::SelectPhones() {
  std::vector<tagPhoneInfo> phones;
  // Cancelling the picker keeps the earlier choice; OK replaces it. The box lists each name
  // followed by "; ", so two phones give "云手机01; 工作机A; ".
  if (ShowSelectPhoneWnd(GetHWND(), phones) != IDOK) return;
  m_vecPhones = std::move(phones);
  CString names;
  for (const tagPhoneInfo& phone : m_vecPhones) names += phone.name + u"; ";
  if (m_pREdtSelectPhone) m_pREdtSelectPhone->SetText(names);
}

void CUploadFileWnd::SelectFile() {
  CString path;
  // A cancelled chooser leaves the box's text as it was.
  if (UK_BrowseForFile(GetHWND(), u"选择文件", path) && m_pREdtSelectFile) m_pREdtSelectFile->SetText(path);
}

// A path that fails stat, is not a regular file (a directory fails here) or is unreadable is
// refused first. The size test then allows exactly 2 GiB and refuses one byte more.
bool CUploadFileWnd::CheckFile(const CString& path) {
  const std::string name = path.ToUtf8();
  struct stat info {};
  if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(name.c_str(), R_OK) != 0) {
    ShowPrompt(GetHWND(), kPromptOk, u"文件不存在或无法读取，请重新选择");
    return false;
  }
  if (info.st_size > kMaxUploadBytes) {
    ShowPrompt(GetHWND(), kPromptOk, u"上传文件大小最大支持2GB");
    return false;
  }
  return true;
}

// Phones are checked before the file, so with neither chosen only the phones notice shows. The job
// enters the records before the worker starts, so its first report already names a known job; a
// start that fails is marked in the records instead.
void CUploadFileWnd::Upload() {
  tagUploadFieInfo job;
  job.taskId = UK_CreateGUID();
  job.filePath = m_pREdtSelectFile ? m_pREdtSelectFile->GetText() : CString();
  job.phones = m_vecPhones;
  if (job.phones.empty()) {
    ShowPrompt(GetHWND(), kPromptOk, u"请先选择需要上传的云手机");
    return;
  }
  if (job.filePath.IsEmpty()) {
    ShowPrompt(GetHWND(), kPromptOk, u"请先选择需要上传的文件");
    return;
  }
  if (!CheckFile(job.filePath)) return;
  m_records->AddJob(job);
  if (!StartUploadTask(UploadRecords::Receiver(m_records, GetHWND()), UM_TASK_RESULT, job))
    m_records->MarkNotStarted(job.taskId);
  ShowRecords();
  if (m_pChkQueue) m_pChkQueue->Selected(true);
  ShowPage(kPageQueue);
}

bool CUploadFileWnd::OnTaskResult(const CString& text) {
  // When Apply rejects the text, the lists stay as they are and false goes back to
  // HandleCustomMessage.
  if (!m_records->Apply(text)) return false;
  ShowRecords();
  return true;
}

// Queue rows are updated in place, and rows are added only when the job count grows. History is
// append-only: with 2 rows shown and 5 entries, the loop adds entries 2 to 4.
void CUploadFileWnd::ShowRecords() {
  if (m_pListQueue) {
    const std::vector<UploadJobState> jobs = m_records->Jobs();
    while (m_pListQueue->GetCount() < static_cast<int>(jobs.size())) m_pListQueue->Add(MakeRow(3));
    for (size_t i = 0; i < jobs.size(); ++i) {
      const UploadQueueTexts texts = QueueTexts(jobs[i]);
      if (auto* row = static_cast<CContainerUI*>(m_pListQueue->GetItemAt(static_cast<int>(i))))
        SetRowTexts(row, {{texts.fileName, false},
                          {texts.progress, texts.progressFailed},
                          {texts.phones, texts.phonesFailed}});
    }
  }
  if (m_pListResult) {
    const std::vector<UploadHistoryRow> history = m_records->History();
    for (; m_historyShown < history.size(); ++m_historyShown) {
      const UploadHistoryRow& entry = history[m_historyShown];
      CListContainerElementUI* row = MakeRow(3);
      m_pListResult->Add(row);
      SetRowTexts(row, {{entry.phoneName, false},
                        {entry.fileName, false},
                        {entry.accepted ? u"上传成功" : u"上传失败", !entry.accepted}});
    }
  }
}

void CUploadFileWnd::CloseAskingWhileUploading() {
  // The question is asked only while a job runs; declining keeps the window open.
  if (m_records->AnyRunning() &&
      ShowPrompt(GetHWND(), kPromptYesNo,
                 u"文件正在上传。关闭窗口后上传会在后台继续，重新打开“上传文件”可查看进度。确定关闭吗？") != IDOK)
    return;
  Close(IDCANCEL);
}

LRESULT CUploadFileWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
  if (uMsg == WM_CLOSE) {
    // The window manager's close asks as the close button does.
    bHandled = TRUE;
    CloseAskingWhileUploading();
    return 0;
  }
  // Other messages return 0 with bHandled untouched, so the base class handles them.
  if (uMsg != UM_TASK_RESULT) return 0;
  bHandled = TRUE;
  const auto* text = reinterpret_cast<const CString*>(wParam);
  // 1: taken in here, so the job's receiver does not take it in again.
  return text && OnTaskResult(*text) ? 1 : 0;
}

LRESULT CUploadFileWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
  // Escape asks the same question as the close button.
  if (wParam == static_cast<WPARAM>(VK_ESCAPE)) {
    CloseAskingWhileUploading();
    return 1;
  }
  if (wParam != static_cast<WPARAM>(VK_RETURN)) return WindowImplBase::ResponseDefaultKeyEvent(wParam);
  // Enter is swallowed on the queue and history pages and uploads only on the first page.
  if (m_pTabView && m_pTabView->GetCurSel() == kPageUpload) Upload();
  return 1;
}

void ShowUploadFileWnd(HWND parent) {
  // ForOwner gives each parent handle its own records, so reopening over the same main window
  // shows the same session.
  RunModal(new CUploadFileWnd(UploadRecords::ForOwner(parent)), parent, u"UploadFileWnd");
}
