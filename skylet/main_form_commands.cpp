// The main window's relay commands: reboot and screenshots of the main phone
// and every phone in step, the screenshots' folder opened for the user, and
// the choice of that folder. Reboots and screenshots run on a thread of their
// own (relay_run.h), one run of each at a time, and the window says once how
// the run went.
#include <base/launcher.h>

#include <list>
#include <string>
#include <vector>

#include "main_form.h"
#include "nbase/framework_thread.h"
#include "ui/dialogs.h"
#include "wide_text.h"

namespace skylet {
namespace {

// Where the pictures are and what they are called: the folder, and the
// picture's name (the first one's, when there are several).
std::wstring ScreenshotsSavedText(const std::vector<std::string>& saved, int total, const std::string& folder) {
  std::string shownFolder = folder;
  if (shownFolder.size() > 1 && shownFolder.back() == '/') shownFolder.pop_back();
  const std::wstring count = std::to_wstring(saved.size());
  std::wstring text = int(saved.size()) == total
                          ? (saved.size() == 1 ? L"截图已完成，保存在：" : L"截图已完成，" + count + L" 张截图保存在：")
                          : L"截图部分完成：已保存 " + count + L" 张（共 " + std::to_wstring(total) +
                                L" 台），其余截图失败，请稍后重试。保存在：";
  text += L"\n" + Wide(shownFolder) + L"\n" + Wide(saved.front());
  if (saved.size() > 1) text += L" 等";
  return text;
}

}  // namespace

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
  auto done = ToWeakCallback([this, folder = m_ScreenshotDir](const std::vector<std::string>& saved, int total) {
    FinishScreenshots(saved, total, folder);
  });
  // Filled and read only on the run's thread: its requests come before Done.
  auto saved = std::make_shared<std::vector<std::string>>();
  m_ScreenshotRun = std::make_unique<RelayRun>(
      *m_RelayClient, PhonesForRelay(),
      [folder = m_ScreenshotDir, saved](CloudApiClient& client, const std::string& code) {
        std::string name;
        if (!client.TakeScreenshot(code, folder, &name)) return false;
        saved->push_back(std::move(name));
        return true;
      },
      [progress](int current, int total) {
        nbase::ThreadManager::PostTask(nbase::kThreadUI, [progress, current, total] { progress(current, total); });
      },
      [done, saved](int, int total) {
        nbase::ThreadManager::PostTask(nbase::kThreadUI, [done, saved, total] { done(*saved, total); });
      });
  return true;
}

void MainForm::ShowScreenshotProgress(int current, int total) {
  if (!m_ShotProgress) return;
  // The side bar is narrow: the count goes under the words, as a fraction.
  m_ShotProgress->SetText(L"正在截图\n" + std::to_wstring(current) + L"\n/" + std::to_wstring(total));
  m_ShotProgress->SetVisible(true);
}

void MainForm::FinishScreenshots(const std::vector<std::string>& saved, int total, const std::string& folder) {
  m_ScreenshotRun.reset();
  if (m_ShotProgress) m_ShotProgress->SetVisible(false);
  // Success is only reported when a picture is really in the folder; the
  // box names the folder and the picture, and takes the user there.
  if (saved.empty()) {
    ui::ShowMessageBox(this, L"截图失败，请稍后重试。", L"远程手机截图", ui::kMsgBoxOk);
    return;
  }
  auto alive = GetWeakFlag();
  const int answer = ui::ShowMessageBox(this, ScreenshotsSavedText(saved, total, folder), L"远程手机截图",
                                        ui::kMsgBoxOkCancel, {L"打开目录", L"关闭"});
  if (alive.expired() || answer != ui::kIdOk) return;
  if (!yc::OpenWithDesktop(folder))
    ui::ShowMessageBox(this, L"无法打开截图目录：" + Wide(folder), L"远程手机截图", ui::kMsgBoxOk);
}

bool MainForm::OnScreenFolder() {
  auto alive = GetWeakFlag();
  // The chooser lists the pictures in each folder, so the user sees the
  // screenshots taken so far where they are.
  const std::optional<std::wstring> folder =
      ui::ChooseFolder(this, L"选择截图保存目录", Wide(m_ScreenshotDir), true);
  if (alive.expired() || !folder || folder->empty()) return true;
  m_ScreenshotDir = Narrow(*folder);
  return true;
}

}  // namespace skylet
