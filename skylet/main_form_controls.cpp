// The side bar's phone keys, the screen direction, the clipboard and the
// quality combo of the main window: input for the main phone and every phone
// in step. The relay commands are in main_form_commands.cpp.
#include <base/profile.h>

#include <functional>
#include <string>
#include <utility>

#include "uicore/clipboard.h"
#include "main_form.h"

namespace skylet {
namespace {

// The key action the SDK takes with every key, and the phone's key codes
// (Linux input event codes).
constexpr int kKeyAction = 3;
constexpr int kKeyVolumeUp = 115;
constexpr int kKeyVolumeDown = 114;
constexpr int kKeyBack = 158;
constexpr int kKeyHome = 172;
constexpr int kKeyMenu = 139;

}  // namespace

void MainForm::AttachCommands() {
  const std::pair<const wchar_t*, std::function<bool()>> commands[] = {
      {L"Btn_VolumeUp", [this] { return SendKey(kKeyAction, kKeyVolumeUp); }},
      {L"Btn_VolumeDown", [this] { return SendKey(kKeyAction, kKeyVolumeDown); }},
      {L"Btn_ScreenDir", [this] { return OnScreenDir(); }},
      {L"Btn_ClipBoard", [this] { return OnClipBoard(); }},
      {L"Btn_ScreenShot", [this] { return OnScreenShot(); }},
      {L"Btn_ScreenFolder", [this] { return OnScreenFolder(); }},
      {L"Btn_Restart", [this] { return OnRestart(); }},
      {L"Btn_Back", [this] { return SendKey(kKeyAction, kKeyBack); }},
      {L"Btn_Home", [this] { return SendKey(kKeyAction, kKeyHome); }},
      {L"Btn_Menu", [this] { return SendKey(kKeyAction, kKeyMenu); }},
  };
  for (const auto& [name, command] : commands) {
    auto* btn = dynamic_cast<ui::Button*>(FindControl(name));
    if (btn == NULL) {
      ___sw_log_assert(__FILE__, "InitWindow", __LINE__, "btn == NULL");
      continue;
    }
    btn->AttachClick(ToWeakCallback([command](ui::EventArgs*) { return command(); }));
  }
}

void MainForm::AttachQualitySelect() {
  m_PicQuality->AttachSelect(ToWeakCallback([this](ui::EventArgs*) { return OnQualitySelect(); }));
}

bool MainForm::SendKey(int action, int code) {
  std::lock_guard<Mutex> hold(m_Mutex);
  if (!m_Player) return true;
  if (auto source = m_Player->getDataSource()) source->sendKeyEvent(action, code);
  for (auto& source : m_SyncSources)
    if (source) source->sendKeyEvent(action, code);
  return true;
}

bool MainForm::OnScreenDir() {
  onScreenRotation(m_Orientation == 0 ? 1 : 0);
  return true;
}

bool MainForm::OnClipBoard() {
  std::lock_guard<Mutex> hold(m_Mutex);
  if (!m_Player) return true;
  const std::optional<std::string> text = uicore::ClipboardText();
  if (!text || text->empty()) return true;
  const int length = int(text->size());
  if (auto source = m_Player->getDataSource()) source->copyToRemote(text->data(), length);
  for (auto& source : m_SyncSources)
    if (source) source->copyToRemote(text->data(), length);
  return true;
}

bool MainForm::OnQualitySelect() {
  std::lock_guard<Mutex> hold(m_Mutex);
  if (!m_Player || !m_PicQuality) return true;
  m_PictureQuality = m_PicQuality->GetCurSel();
  // The phones in step keep their own level.
  if (auto source = m_Player->getDataSource()) source->setVideoLevel(m_PictureQuality);
  const std::string stored = std::to_string(m_PictureQuality);
  if (!m_Settings.write.empty())
    yc::ProfileWrite(m_Settings.write, u"config", u"picture_quality", std::u16string(stored.begin(), stored.end()));
  return true;
}

}  // namespace skylet
