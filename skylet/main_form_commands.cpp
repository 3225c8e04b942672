// The main window's relay commands: reboot and screenshots of the main phone
// and every phone in step, and the choice of the screenshot folder. Reboots
// and screenshots run on a thread of their own (relay_run.h), one run of each
// at a time, and the window says once how the run went.
#include <list>
#include <string>

#include "main_form.h"
#include "nbase/framework_thread.h"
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
  if (m_RebootRun) {
    ui::ShowMessageBox(this, L"上一次重启尚未完成，请稍候。", L"远程手机重启", ui::kMsgBoxOk);
    return true;
  }
  auto alive = GetWeakFlag();
  const int answer = ui::ShowMessageBox(this, L"远程手机即将重启，是否确定？", L"远程手机重启", ui::kMsgBoxOkCancel);
  if (alive.expired() || answer != ui::kIdOk) return true;
  // Made here, on the UI thread: the run's thread only posts it, and it does
  // nothing once the window is gone.
  auto done = ToWeakCallback([this](int rebooted, int total) { FinishReboots(rebooted, total); });
  m_RebootBusy = std::make_unique<uicore::BusyCursor>();
  m_RebootRun = std::make_unique<RelayRun>(
      *m_RelayClient, PhonesForRelay(),
      [](CloudApiClient& client, const std::string& code) { return client.RebootDevice(code); }, nullptr,
      [done](int rebooted, int total) {
        nbase::ThreadManager::PostTask(nbase::kThreadUI, [done, rebooted, total] { done(rebooted, total); });
      });
  return true;
}

void MainForm::FinishReboots(int rebooted, int total) {
  m_RebootRun.reset();
  m_RebootBusy.reset();
  const std::wstring text =
      rebooted == 0       ? L"重启失败，请稍后重试。"
      : rebooted == total ? L"已发送重启指令，远程手机正在重启。"
                          : L"重启部分完成：已发送 " + std::to_wstring(rebooted) + L" 台（共 " +
                                std::to_wstring(total) + L" 台），其余重启失败，请稍后重试。";
  ui::ShowMessageBox(this, text, L"远程手机重启", ui::kMsgBoxOk);
}

bool MainForm::OnScreenShot() {
  if (m_ScreenshotRun) {
    ui::ShowMessageBox(this, L"上一次截图尚未完成，请稍候。", L"远程手机截图", ui::kMsgBoxOk);
    return true;
  }
  // Made here, on the UI thread: the run's thread only posts them, and they
  // do nothing once the window is gone.
  auto progress = ToWeakCallback([this](int current, int total) { ShowScreenshotProgress(current, total); });
  auto done = ToWeakCallback(
      [this, folder = m_ScreenshotDir](int saved, int total) { FinishScreenshots(saved, total, folder); });
  m_ScreenshotRun = std::make_unique<RelayRun>(
      *m_RelayClient, PhonesForRelay(),
      [folder = m_ScreenshotDir](CloudApiClient& client, const std::string& code) {
        return client.TakeScreenshot(code, folder);
      },
      [progress](int current, int total) {
        nbase::ThreadManager::PostTask(nbase::kThreadUI, [progress, current, total] { progress(current, total); });
      },
      [done](int saved, int total) {
        nbase::ThreadManager::PostTask(nbase::kThreadUI, [done, saved, total] { done(saved, total); });
      });
  return true;
}

void MainForm::ShowScreenshotProgress(int current, int total) {
  if (!m_ShotProgress) return;
  // The side bar is narrow: the count goes under the words, as a fraction.
  m_ShotProgress->SetText(L"正在截图\n" + std::to_wstring(current) + L"\n/" + std::to_wstring(total));
  m_ShotProgress->SetVisible(true);
}

void MainForm::FinishScreenshots(int saved, int total, const std::string& folder) {
  m_ScreenshotRun.reset();
  if (m_ShotProgress) m_ShotProgress->SetVisible(false);
  // Success is only reported when a picture is really in the folder, and a
  // partial one says how many pictures are there.
  const std::wstring text =
      saved == 0       ? L"截图失败，请稍后重试。"
      : saved == total ? L"截图已完成，请到截图目录中查看。"
                       : L"截图部分完成：已保存 " + std::to_wstring(saved) + L" 台（共 " + std::to_wstring(total) +
                             L" 台），其余截图失败，请稍后重试。截图保存在：" + Wide(folder);
  ui::ShowMessageBox(this, text, L"远程手机截图", ui::kMsgBoxOk);
}

bool MainForm::OnScreenFolder() {
  auto alive = GetWeakFlag();
  const std::optional<std::wstring> folder = ui::ChooseFolder(this, L"选择截图保存目录", Wide(m_ScreenshotDir));
  if (alive.expired() || !folder || folder->empty()) return true;
  m_ScreenshotDir = Narrow(*folder);
  return true;
}

}  // namespace skylet
