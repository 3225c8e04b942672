// The streaming sessions of the main window: the main phone played into the
// video view, the phones in step fed the same input (a phone that stops
// taking it leaves the step), the SDK's notifications brought to the UI
// thread, and the picture fitted to the window.
#include <base/startup_trace.h>

#include <cstdio>
#include <iterator>

#include "json_fields.h"
#include "main_form.h"
#include "open_file_limit.h"
#include "nbase/framework_thread.h"
#include "play_info.h"
#include "ui/dialogs.h"
#include "viewer_args.h"
#include "wide_text.h"
#include "window_geometry.h"

namespace skylet {
namespace {

constexpr int kMainPlayValue = 3;
constexpr int kSyncPlayValue = 0;
constexpr int kSyncLevel = 4;
constexpr int kSyncBufferSize = 0x80000;

std::string Printf(const char* format, int number, const std::string& text = {}) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, number, text.c_str());
  return buffer;
}

// Being displaced by another client is not a lost network, and neither is
// a video the player cannot decode.
const wchar_t* DisconnectQuestion(int reason) {
  if (reason == SW_DISCONNECT_KICKED || reason == SW_DISCONNECT_LOGIN_REFUSED)
    return L"已被其他客户端踢下线，是否重连？";
  if (reason == SW_DISCONNECT_UNDECODABLE) return L"手机画面无法解码，是否重连？";
  if (reason == SW_DISCONNECT_NOT_DRAINING) return L"云手机不再接收操作，是否重连？";
  return L"网络连接已断开，是否重连？";
}

}  // namespace

void MainForm::PostToUi(std::function<void()> task) {
  unsigned serial = m_SessionSerial;
  nbase::ThreadManager::PostTask(nbase::kThreadUI, ToWeakCallback([this, serial, task = std::move(task)] {
                                   // A task of a session that has since stopped is dropped.
                                   if (serial == m_SessionSerial) task();
                                 }));
}

void MainForm::StartPlayBeforeWindow() {
  m_EarlyDisplay = std::make_unique<ui::DuiVideoView>();
  m_Display = m_EarlyDisplay.get();
  StartPlay();
}

void MainForm::StartPlay() {
  std::lock_guard<Mutex> hold(m_Mutex);
  if (m_Player) return;
  const Json::Value args = m_Args;
  InitVideoLevels(m_VideoLevels);
  const int level = ChosenQuality();

  m_Player = AttachDataSource(args, kMainPlayValue, level);
  if (m_Display) m_Player->setDisplay(m_Display);
  m_Player->setOnVideoSizeChangedListener(this);
  yc::StartupMark("play.start");
  m_Player->start();

  const auto syncList = SyncListOf(args);
  m_SyncTally = std::make_unique<SyncJoinTally>(
      syncList.size(),
      [this](int notJoined) { PostToUi([this, notJoined] { ShowSyncNotJoined(notJoined); }); },
      [this](size_t phone) { PostToUi([this, phone] { LetGoFromStep(phone); }); });
  // Phones beyond the descriptors left are not started: they are told as not
  // connected, as a phone whose socket cannot be had, while the window keeps
  // what it needs to live.
  const size_t startable = DescriptorsForPhonesInStep();
  size_t started = 0;
  for (const Json::Value& phone : syncList) {
    m_SyncPadCodes.push_back(TextOf(phone, "padCode"));
    if (started >= startable) {
      m_SyncTally->AddPhone()->onDisconnected(SW_DISCONNECT_CONNECT_FAILED);
      m_SyncSources.emplace_back();
      continue;
    }
    auto source = CreateDataSource(phone, kSyncPlayValue, kSyncLevel, false);
    source->setBufferSize(kSyncBufferSize);
    m_SyncSources.push_back(source);
    source->start();
    ++started;
  }
}

void MainForm::StopPlay(int) {
  std::lock_guard<Mutex> hold(m_Mutex);
  if (m_Player) {
    m_Player->stop();
    m_Player.reset();
  }
  for (auto& source : m_SyncSources)
    if (source) source->stop();
  // Emptied so that the next start lists each phone in step once.
  m_SyncSources.clear();
  m_SyncPadCodes.clear();
  m_SyncTally.reset();
  // After the stops no notification of the old sessions runs any more; what
  // they posted before is dropped from here on.
  ++m_SessionSerial;
}

std::shared_ptr<SWDataSource> MainForm::CreateDataSource(const Json::Value& args, int playValue, int level,
                                                         bool listens) {
  SWDataSourceListener* listener = listens ? static_cast<SWDataSourceListener*>(this) : m_SyncTally->AddPhone();
  auto source = std::make_shared<SWDataSource>(SWRuntime::getInstance()->obtainID(), listener);
  source->setLoginParams(TextOf(args, "controlIp"), LoginPortOf(args), int(IntegerOf(args, "userId")),
                         TextOf(args, "sessionId"), TextOf(args, "padCode"), 0);
  source->setPlayParams("", -1, 0, 0, 0, 0, 0, 0, -1, -1, playValue, 1, 0);
  source->setVideoLevels(m_VideoLevels, kVideoLevelCount);
  source->setVideoLevel(level);
  source->setBusinessType(1);
  return source;
}

std::shared_ptr<SWPlayer> MainForm::AttachDataSource(const Json::Value& args, int playValue, int level) {
  auto player = std::make_shared<SWPlayer>();
  player->setDataSource(CreateDataSource(args, playValue, level, true));
  return player;
}

void MainForm::onConnected() {
  yc::StartupMark("connected");
  PostToUi([this] { ShowConnected(L"已连接\n"); });
}

void MainForm::onReconnecting(int attempt) {
  std::wstring text = Wide(Printf("第%d次重连\n", attempt));
  PostToUi([this, text] { ShowConnected(text); });
}

void MainForm::onDisconnected(int code) {
  std::wstring text = Wide(Printf("已断开:%d\n", code));
  PostToUi([this, text, code] { ShowDisconnected(text, code); });
}

void MainForm::onDisconnected(int code, const char* message) {
  std::wstring text = Wide(Printf("已断开:%d, %s\n", code, message ? message : ""));
  PostToUi([this, text, code] { ShowDisconnected(text, code); });
}

void MainForm::onPlayInfo(const char* json) {
  std::wstring text = Wide(json ? json : "");
  PostToUi([this, text] { ShowPlayInfo(text); });
}

void MainForm::onRenderedFirstFrame(int, int width, int height) {
  yc::StartupMark("frame.decoded");
  std::printf("onRenderedFirstFrame: %dx%d\n", width, height);
  std::fflush(stdout);
}

void MainForm::onVideoSizeChanged(int, int width, int height) {
  std::printf("onVideoSizeChanged: %dx%d\n", width, height);
  std::fflush(stdout);
}

void MainForm::ShowConnected(const std::wstring& text) {
  if (m_ConMsg) m_ConMsg->SetText(m_ConMsg->GetText() + text);
  if (m_CanControl) m_CanControl->SetStateImage(ui::kControlStateNormal, L"1-控制.png");
  if (m_CanControl2) m_CanControl2->SetText(L"可控制");
}

void MainForm::ShowSyncNotJoined(int count) {
  const std::wstring text = Wide(Printf("%d台同步手机未能连接", count));
  if (m_ConMsg) m_ConMsg->SetText(m_ConMsg->GetText() + text + L"\n");
  // The connection log is folded away: the user is told in a box.
  ui::ShowMessageBox(this, text, L"同步控制", ui::kMsgBoxOk);
}

void MainForm::LetGoFromStep(size_t phone) {
  {
    std::lock_guard<Mutex> hold(m_Mutex);
    if (phone >= m_SyncSources.size() || !m_SyncSources[phone]) return;
    m_SyncSources[phone]->stop();
    m_SyncSources[phone].reset();
    m_LetGoUntold.push_back(*std::next(m_SyncPadCodes.begin(), std::ptrdiff_t(phone)));
  }
  // Phones let go while the box is open are told in the next one.
  if (m_TellingLetGo) return;
  m_TellingLetGo = true;
  auto alive = GetWeakFlag();
  while (!m_LetGoUntold.empty()) {
    std::string codes;
    for (const std::string& code : m_LetGoUntold) codes += (codes.empty() ? "" : "、") + code;
    m_LetGoUntold.clear();
    const std::wstring text = L"同步手机 " + Wide(codes) + L" 不再接收操作，已退出同步控制。";
    if (m_ConMsg) m_ConMsg->SetText(m_ConMsg->GetText() + text + L"\n");
    ui::ShowMessageBox(this, text, L"同步控制", ui::kMsgBoxOk);
    if (alive.expired()) return;
  }
  m_TellingLetGo = false;
}

void MainForm::ShowDisconnected(const std::wstring& text, int reason) {
  if (m_ConMsg) m_ConMsg->SetText(m_ConMsg->GetText() + text);
  if (m_CanControl) m_CanControl->SetStateImage(ui::kControlStateNormal, L"1-控制.png");
  if (m_CanControl2) m_CanControl2->SetText(L"不可控");
  // No connection, no delay: the last figure would pass for a live one.
  if (m_PlayInfo) m_PlayInfo->SetText(L"");
  if (m_PlayInfo2) m_PlayInfo2->SetVisible(false);
  StopPlay();
  if (m_AskingReconnect) return;
  m_AskingReconnect = true;
  auto alive = GetWeakFlag();
  int answer = ui::ShowMessageBox(this, DisconnectQuestion(reason), L"控制错误", ui::kMsgBoxOkCancel);
  if (alive.expired()) return;
  m_AskingReconnect = false;
  // What the box covered is drawn again, the last picture included.
  if (m_Display) m_Display->Invalidate();
  if (answer == ui::kIdOk)
    StartPlay();
  else
    Close(ui::kIdOk);
}

void MainForm::ShowPlayInfo(const std::wstring& text) {
  std::optional<DelayDisplay> shown = DelayDisplayFor(Narrow(text));
  if (!shown) return;
  if (m_PlayInfo2) m_PlayInfo2->SetVisible(true);
  if (m_PlayInfo) {
    m_PlayInfo->SetText(Wide(shown->text));
    m_PlayInfo->SetStateTextColor(ui::kControlStateNormal, Wide(shown->colour));
  }
  if (m_PlayInfo2) m_PlayInfo2->SetStateImage(ui::kControlStateNormal, Wide(shown->image));
}

void MainForm::onScreenRotation(int orientation) {
  if (nbase::ThreadManager::QueryThreadId() == nbase::kThreadUI) {
    ApplyRotation(orientation);
    return;
  }
  // The window and its layout are the UI thread's.
  nbase::ThreadManager::PostTask(nbase::kThreadUI,
                                 ToWeakCallback([this, orientation] { ApplyRotation(orientation); }));
}

void MainForm::ApplyRotation(int orientation) {
  if (orientation != m_Orientation) {
    m_Orientation = orientation;
    if (!m_Maximized) SetPos(TurnedWindowRect(GetWindowRect(), orientation), false, 0);
  }
  if (m_Display) m_Display->SetRotation(m_Orientation);
  ResizeVideoBox(L"");
}

void MainForm::ResizeVideoBox(const std::wstring& state) {
  UpdateCaptionArea(state);
  if (!m_Display || !m_DisplayBox) return;
  const ui::UiRect box = m_DisplayBox->GetPos();
  ui::CSize size = FitVideoSize({box.GetWidth(), box.GetHeight()}, m_Orientation);
  if (size.cx > 0 && size.cy > 0) {
    m_Display->SetFixedWidth(size.cx);
    m_Display->SetFixedHeight(size.cy);
  }
}

void MainForm::UpdateCaptionArea(const std::wstring& state) {
  if (!m_PlayInfo) return;
  ui::UiRect caption = CaptionRectFor(GetWindowRect().GetWidth(), m_PlayInfo->GetPos().left, state == L"max");
  SetCaptionRect(caption);
}

LRESULT MainForm::OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  nbase::ThreadManager::PostTask(nbase::kThreadUI, ToWeakCallback([this] { ResizeVideoBox(L""); }));
  return WindowImplBase::OnSize(uMsg, wParam, lParam, bHandled);
}

LRESULT MainForm::FilterMessage(UINT uMsg, WPARAM wParam, LPARAM, bool&) {
  if (uMsg != ui::kWmSize) return 0;
  if (wParam == ui::kSizeMaximized) {
    nbase::ThreadManager::PostTask(nbase::kThreadUI, ToWeakCallback([this] { ResizeVideoBox(L"max"); }));
    m_Maximized = true;
  } else if (wParam == ui::kSizeRestored) {
    nbase::ThreadManager::PostTask(nbase::kThreadUI, ToWeakCallback([this] { ResizeVideoBox(L""); }));
    m_Maximized = false;
  }
  return 0;
}

void MainForm::OnTouch(int action, float xRatio, float yRatio) {
  for (auto& source : m_SyncSources) {
    if (!source) continue;
    int x = -1, y = -1;
    float pressure = 0.0f;
    if (action != SW_TOUCH_UP) {
      VideoLevel level;
      if (source->getVideoLevelResult(level) == 0) {
        x = int(float(level.width) * xRatio);
        y = int(float(level.height) * yRatio);
      }
    }
    source->sendTouchEvent(action, 1, &x, &y, &pressure);
  }
}

}  // namespace skylet
