// The main window's relay commands: reboot and screenshots of the main phone
// and every phone in step, and the choice of the screenshot folder. Each
// request runs on the UI thread to its end before the next.
#include <list>
#include <string>

#include "main_form.h"
#include "ui/dialogs.h"
#include "wide_text.h"

namespace skylet {

std::list<std::string> MainForm::PhonesForRelay() {
  std::list<std::string> codes{m_PadCode};
  std::lock_guard<Mutex> hold(m_Mutex);
  codes.insert(codes.end(), m_SyncPadCodes.begin(), m_SyncPadCodes.end());
  return codes;
}

bool MainForm::OnRestart() {
  auto alive = GetWeakFlag();
  const int answer = ui::ShowMessageBox(this, L"远程手机即将重启，是否确定？", L"远程手机重启", ui::kMsgBoxOkCancel);
  if (alive.expired() || answer != ui::kIdOk) return true;
  for (const std::string& code : PhonesForRelay()) m_RelayClient->RebootDevice(code);
  return true;
}

bool MainForm::OnScreenShot() {
  int saved = 0, phones = 0;
  for (const std::string& code : PhonesForRelay()) {
    ++phones;
    if (m_RelayClient->TakeScreenshot(code, m_ScreenshotDir)) ++saved;
  }
  // Success is only reported when a picture is really in the folder, and a
  // partial one says how many pictures are there.
  const std::wstring text =
      saved == 0        ? L"截图失败，请稍后重试。"
      : saved == phones ? L"截图已完成，请到截图目录中查看。"
                        : L"截图部分完成：已保存 " + std::to_wstring(saved) + L" 台（共 " + std::to_wstring(phones) +
                              L" 台），其余截图失败，请稍后重试。截图保存在：" + Wide(m_ScreenshotDir);
  ui::ShowMessageBox(this, text, L"远程手机截图", ui::kMsgBoxOk);
  return true;
}

bool MainForm::OnScreenFolder() {
  auto alive = GetWeakFlag();
  const std::optional<std::wstring> folder = ui::ChooseFolder(this, L"选择截图保存目录", Wide(m_ScreenshotDir));
  if (alive.expired() || !folder || folder->empty()) return true;
  m_ScreenshotDir = Narrow(*folder);
  return true;
}

}  // namespace skylet
