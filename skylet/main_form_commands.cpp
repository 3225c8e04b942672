// The main window's relay commands: reboot and screenshots of the main phone
// and every phone in step, the screenshots' folder opened for the user, and
// the choice of that folder. A reboot runs on the UI thread; screenshots,
// which may take minutes, run on a thread of their own, one run at a time.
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
  auto alive = GetWeakFlag();
  const int answer = ui::ShowMessageBox(this, L"远程手机即将重启，是否确定？", L"远程手机重启", ui::kMsgBoxOkCancel);
  if (alive.expired() || answer != ui::kIdOk) return true;
  for (const std::string& code : PhonesForRelay()) m_RelayClient->RebootDevice(code);
  return true;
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
  m_ScreenshotRun = std::make_unique<ScreenshotRun>(
      *m_RelayClient, PhonesForRelay(), m_ScreenshotDir,
      [progress](int current, int total) {
        nbase::ThreadManager::PostTask(nbase::kThreadUI, [progress, current, total] { progress(current, total); });
      },
      [done](std::vector<std::string> saved, int total) {
        nbase::ThreadManager::PostTask(nbase::kThreadUI,
                                       [done, saved = std::move(saved), total] { done(saved, total); });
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
