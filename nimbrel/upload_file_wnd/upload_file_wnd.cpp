#include "upload_file_wnd.h"

#include <json/json.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <memory>

#include "modal_dialogs.h"
#include "select_phone_wnd.h"
#include "utilkit.h"
#include "workers/task_message.h"

using namespace DuiLib;

DUI_BEGIN_MESSAGE_MAP(CUploadFileWnd, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

namespace {

constexpr int kPageUpload = 0;
constexpr int kPageQueue = 1;
constexpr int kPageResult = 2;

CListContainerElementUI* MakeRow(std::initializer_list<CString> texts) {
  auto* row = new CListContainerElementUI;
  row->SetFixedHeight(30);
  for (const CString& text : texts) {
    auto* label = new CLabelUI;
    label->SetAttribute(u"font", u"1014");
    label->SetAttribute(u"textcolor", u"#FF727272");
    label->SetAttribute(u"textpadding", u"10,0,0,0");
    label->SetAttribute(u"endellipsis", u"true");
    label->SetText(text);
    row->Add(label);
  }
  return row;
}

CString CountText(size_t count) { return UK_IntToString(static_cast<int>(count)); }

// A member as text: a string as it is, a number in decimal, anything else empty.
CString MemberText(const Json::Value& object, const char* name) {
  const Json::Value& value = object[name];
  if (value.isString()) return CString::FromUtf8(value.asString());
  if (value.isIntegral()) return CString(value.asString());
  return {};
}

}  // namespace

void CUploadFileWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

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
}

void CUploadFileWnd::ShowPage(int page) {
  if (m_pTabView) m_pTabView->SelectItem(page);
}

void CUploadFileWnd::OnClick(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  if (sender == nullptr) return;
  if (sender == m_pBtnClose) {
    Close(2);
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
  if (ShowSelectPhoneWnd(GetHWND(), phones) != 1) return;
  m_vecPhones = std::move(phones);
  CString names;
  for (const tagPhoneInfo& phone : m_vecPhones) names += phone.name + u"; ";
  if (m_pREdtSelectPhone) m_pREdtSelectPhone->SetText(names);
}

void CUploadFileWnd::SelectFile() {
  CString path;
  if (UK_BrowseForFile(GetHWND(), u"选择文件", path) && m_pREdtSelectFile) m_pREdtSelectFile->SetText(path);
}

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
  m_vecJobs.push_back(job);
  if (m_pListQueue)
    m_pListQueue->Add(MakeRow({UK_GetFileName(job.filePath), u"0%", u"0/" + CountText(job.phones.size())}));
  StartUploadTask(GetHWND(), UM_TASK_RESULT, job);
  if (m_pChkQueue) m_pChkQueue->Selected(true);
  ShowPage(kPageQueue);
}

void CUploadFileWnd::OnTaskResult(const CString& text) {
  // The jobs write their progress as UTF-8 JSON; names stay as they are.
  Json::Value root;
  Json::CharReaderBuilder reader;
  const std::string utf8 = text.ToUtf8();
  std::string errors;
  std::unique_ptr<Json::CharReader> parser(reader.newCharReader());
  if (!parser->parse(utf8.data(), utf8.data() + utf8.size(), &root, &errors) || !root.isObject()) return;

  const CString taskId = MemberText(root, "task_id");
  const CString phoneName = MemberText(root, "phone_name");
  CString uploadProg = MemberText(root, "upload_prog");
  const CString paasProg = MemberText(root, "paas_prog");
  const CString result = MemberText(root, "result");
  if (!root["upload_prog"].isIntegral() || root["upload_prog"].asLargestInt() < 0) uploadProg = u"0";

  for (size_t i = 0; i < m_vecJobs.size(); ++i) {
    const tagUploadFieInfo& job = m_vecJobs[i];
    if (job.taskId != taskId) continue;
    const CString fileName = UK_GetFileName(job.filePath);
    if (m_pListQueue) {
      if (auto* row = static_cast<CContainerUI*>(m_pListQueue->GetItemAt(static_cast<int>(i)))) {
        const CString texts[] = {fileName, uploadProg + u"%", paasProg + u"/" + CountText(job.phones.size())};
        for (int k = 0; k < 3; ++k)
          if (CControlUI* label = row->GetItemAt(k)) label->SetText(texts[k]);
      }
    }
    if (!phoneName.IsEmpty() && m_pListResult)
      m_pListResult->Add(MakeRow({phoneName, fileName, result == CString(u"1") ? u"上传成功" : u"上传失败"}));
  }
}

LRESULT CUploadFileWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
  if (uMsg != UM_TASK_RESULT) return 0;
  bHandled = TRUE;
  if (const auto* text = reinterpret_cast<const CString*>(wParam)) OnTaskResult(*text);
  return 0;
}

LRESULT CUploadFileWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
  if (wParam != static_cast<WPARAM>(VK_RETURN)) return WindowImplBase::ResponseDefaultKeyEvent(wParam);
  if (m_pTabView && m_pTabView->GetCurSel() == kPageUpload) Upload();
  return 1;
}

void ShowUploadFileWnd(HWND parent) { RunModal(new CUploadFileWnd, parent, u"UploadFileWnd"); }
