// The viewer's one window: the main phone's picture in "video_view", the
// connection state and delay in the title row, and the streaming sessions of
// the main phone and of the phones operated in step.
//
// Threads: everything runs on the UI thread except the SDK's notifications,
// which only format a text and post the handler to the UI thread, and the
// reboot and screenshot runs, which post their progress and result. Input
// to the phones never waits on them: the SDK queues it. m_Mutex guards
// m_Player, m_SyncSources and m_SyncPadCodes against the commands.
#pragma once

#include <json/value.h>
#include <swplay/swplay.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "cloud_api_client.h"
#include "dui_video_view.h"
#include "relay_run.h"
#include "sync_join_tally.h"
#include "ui/combo.h"
#include "ui/label.h"
#include "ui/window_impl_base.h"
#include "uicore/busy_cursor.h"
#include "video_levels.h"
#include "viewer_settings.h"

namespace skylet {

extern const wchar_t* const MainFormClassName;
extern const wchar_t* const QualityNames[5];

class MainForm : public ui::WindowImplBase,
                 public ui::IUIMessageFilter,
                 public SWDataSourceListener,
                 public OnVideoSizeChangedListener,
                 public ui::OnVideoViewListener {
 public:
  // `argumentText` is a hand-over the viewer can play (HandOverRefusal);
  // the picture quality is kept in `settings`.
  explicit MainForm(const std::string& argumentText, SettingsFiles settings = ThisViewerSettingsFiles());
  ~MainForm() override;

  std::wstring GetWindowClassName() const override;
  void InitWindow() override;
  LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  ui::Control* CreateControl(const std::wstring& elementName) override;

  LRESULT FilterMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) override;

  // SWDataSourceListener, on SDK threads.
  void onReconnecting(int attempt) override;
  void onConnected() override;
  void onDisconnected(int code, const char* message) override;
  void onDisconnected(int code) override;
  void onPlayInfo(const char* json) override;
  // Also the video view's and the screen-direction button's; any thread.
  void onScreenRotation(int orientation) override;

  // OnVideoSizeChangedListener, on SDK threads.
  void onRenderedFirstFrame(int id, int width, int height) override;
  void onVideoSizeChanged(int id, int width, int height) override;

  // OnVideoViewListener: a touch already sent to the main phone.
  void OnTouch(int action, float xRatio, float yRatio) override;

  // Starts the main phone's player and the phones in step before the window
  // is built, so the connection, the login and the first key frame go on
  // while it is: the player decodes into a view made now, which the layout
  // then places (CreateControl). Without it the window starts them once it
  // is built.
  void StartPlayBeforeWindow();
  void StartPlay();
  void StopPlay(int unused = 0);
  void ShowConnected(const std::wstring& text);
  // `reason`: the SDK's SWDisconnectReason.
  void ShowDisconnected(const std::wstring& text, int reason);
  void ShowPlayInfo(const std::wstring& text);
  void ShowSyncNotJoined(int count);
  // The phone in step at that place stopped taking input: it leaves the
  // step and the user is told.
  void LetGoFromStep(size_t phone);
  void ResizeVideoBox(const std::wstring& state);
  void UpdateCaptionArea(const std::wstring& state);

  // The side bar and the quality combo (main_form_controls.cpp, main_form_commands.cpp).
  bool SendKey(int action, int code);
  bool OnScreenDir();
  bool OnClipBoard();
  bool OnScreenShot();
  bool OnScreenFolder();
  bool OnRestart();
  bool OnQualitySelect();
  // "正在截图" with the count while a screenshot run goes on; the result when it is over.
  void ShowScreenshotProgress(int current, int total);
  // `saved`: the names of the pictures now in `folder`.
  void FinishScreenshots(const std::vector<std::string>& saved, int total, const std::string& folder);
  void FinishReboots(int rebooted, int total);

  const std::string& PadCode() const { return m_PadCode; }
  const std::list<std::string>& SyncPadCodes() const { return m_SyncPadCodes; }
  const std::string& ScreenshotDir() const { return m_ScreenshotDir; }
  CloudApiClient& RelayClient() { return *m_RelayClient; }
  int PictureQuality() const { return m_PictureQuality; }

 private:
  std::shared_ptr<SWDataSource> CreateDataSource(const Json::Value& args, int playValue, int level, bool listens);
  std::shared_ptr<SWPlayer> AttachDataSource(const Json::Value& args, int playValue, int level);
  // The quality combo's choice; before the window exists, the one it will show.
  int ChosenQuality() const;
  void ApplyRotation(int orientation);
  void PostToUi(std::function<void()> task);
  void AttachCommands();
  void AttachQualitySelect();
  // The main phone's code, then those of the phones in step.
  std::list<std::string> PhonesForRelay();

  bool m_Maximized = false;
  Mutex m_Mutex;
  int m_Orientation = 0;
  Json::Value m_Args;
  std::string m_ScreenshotDir;
  ui::Combo* m_PicQuality = nullptr;
  ui::Label* m_ConMsg = nullptr;
  ui::Label* m_Caption = nullptr;
  ui::Label* m_CanControl = nullptr;
  ui::Label* m_CanControl2 = nullptr;
  ui::Label* m_PlayInfo = nullptr;
  ui::Label* m_PlayInfo2 = nullptr;
  ui::Label* m_ShotProgress = nullptr;
  VideoLevel m_VideoLevels[kVideoLevelCount];
  // Made before the window and owned here until the layout takes it; it
  // outlives the player, declared below.
  std::unique_ptr<ui::DuiVideoView> m_EarlyDisplay;
  bool m_WindowBuilt = false;
  ui::DuiVideoView* m_Display = nullptr;
  ui::Box* m_DisplayBox = nullptr;
  std::shared_ptr<SWPlayer> m_Player;
  std::unique_ptr<CloudApiClient> m_RelayClient;
  std::string m_PadCode;
  // One entry per phone in step, in the order of "sync"; empty for a phone
  // not started or let go.
  std::vector<std::shared_ptr<SWDataSource>> m_SyncSources;
  std::list<std::string> m_SyncPadCodes;
  // The listeners of the phones in step: they say how many were not joined.
  std::unique_ptr<SyncJoinTally> m_SyncTally;
  int m_PictureQuality = 0;
  SettingsFiles m_Settings;
  // True while a reconnect question is open: a second disconnect then asks
  // nothing more.
  bool m_AskingReconnect = false;
  // The phones let go from the step that the user has not been told of yet,
  // and whether that box is open.
  std::vector<std::string> m_LetGoUntold;
  bool m_TellingLetGo = false;
  // Bumped by StopPlay: tasks posted for an earlier session see a changed
  // number and do nothing.
  std::atomic<unsigned> m_SessionSerial{0};
  // Shown while a reboot run goes on.
  std::unique_ptr<uicore::BusyCursor> m_RebootBusy;
  // Last, so that they are stopped and joined before anything else goes.
  std::unique_ptr<RelayRun> m_RebootRun;
  std::unique_ptr<RelayRun> m_ScreenshotRun;
};

}  // namespace skylet
