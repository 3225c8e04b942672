// The window itself: construction from the argument text, the layout's
// controls, close and the settings file. The streaming session is in
// main_form_session.cpp.
#include "main_form.h"

#include <base/client_folders.h>
#include <base/failure_log.h>
#include <base/profile.h>

#include <cstdio>
#include <iterator>

#include "expose_mark.h"
#include "json_fields.h"
#include "screenshot_folder.h"
#include "nbase/framework_thread.h"
#include "wide_text.h"

namespace skylet {

const wchar_t* const MainFormClassName = L"MainForm";
// Indexed both by the combo's selection and by picture_quality, so this order is the quality
// numbering, and ChosenQuality accepts only 0 to 4.
const wchar_t* const QualityNames[5] = {L"自动", L"高清", L"普清", L"快速", L"极速"};

// Reports a control the layout lacks and goes on without it.
#define SKYLET_REQUIRE(expr) \
  do {                       \
    if (expr) ___sw_log_assert(__FILE__, "InitWindow", __LINE__, #expr); \
  } while (0)

MainForm::MainForm(const std::string& argumentText, SettingsFiles settings)
    : m_ScreenshotDir(DefaultScreenshotFolder()), m_Settings(std::move(settings)) {
  // Malformed argument text leaves m_Args null, and every TextOf below then gives an empty string
  // instead of failing.
  m_Args = ParseJsonObject(argumentText);
  m_PadCode = TextOf(m_Args, "padCode");
  m_RelayClient =
      std::make_unique<CloudApiClient>(TextOf(m_Args, "token"), TextOf(m_Args, "auth"), TextOf(m_Args, "client"));
  // The unreadable file is reported on stderr and in the failure log, but construction goes on,
  // and the quality read below has 4 as its default.
  if (yc::ExistsButUnreadable(m_Settings.read)) {
    std::fprintf(stderr, "Skylet: cannot read %s\n", m_Settings.read.c_str());
    yc::LogFailure("skylet: %s cannot be read", m_Settings.read.c_str());
  }
  m_PictureQuality = yc::ProfileGetInt(m_Settings.read, u"config", u"picture_quality", 4);
}

MainForm::~MainForm() = default;

std::wstring MainForm::GetWindowClassName() const { return MainFormClassName; }
std::wstring MainForm::GetSkinFolder() { return L"Skylet"; }
std::wstring MainForm::GetSkinFile() { return L"main_form.xml"; }

ui::Control* MainForm::CreateControl(const std::wstring& elementName) {
  // The view made early for the player is handed over once: release passes its ownership to the
  // layout, and any later DuiVideoView element gets nothing from here.
  if (elementName == L"DuiVideoView" && m_EarlyDisplay) return m_EarlyDisplay.release();
  return nullptr;
}

int MainForm::ChosenQuality() const {
  // After InitWindow the combo's selection counts, or -1 when the combo is missing. Before that
  // the stored value counts, with anything outside 0 to 4 read as -1 (7 gives -1).
  if (m_WindowBuilt) return m_PicQuality ? m_PicQuality->GetCurSel() : -1;
  return m_PictureQuality >= 0 && m_PictureQuality < int(std::size(QualityNames)) ? m_PictureQuality : -1;
}

void MainForm::InitWindow() {
  // Set first, so that from here on ChosenQuality consults the combo.
  m_WindowBuilt = true;
  AttachCommands();
  m_PicQuality = dynamic_cast<ui::Combo*>(FindControl(L"Combo_Quality"));
  // The macro logs when its condition is true, so each check is written as the failure case. A
  // missing control leaves its pointer null, and later code tests for that.
  SKYLET_REQUIRE(m_PicQuality == NULL);
  m_ConMsg = dynamic_cast<ui::Label*>(FindControl(L"label_conn_msg"));
  SKYLET_REQUIRE(m_ConMsg == NULL);
  m_Caption = dynamic_cast<ui::Label*>(FindControl(L"Lbl_Caption"));
  SKYLET_REQUIRE(m_Caption == NULL);
  m_CanControl = dynamic_cast<ui::Label*>(FindControl(L"Lbl_CanControl"));
  SKYLET_REQUIRE(m_CanControl == NULL);
  m_CanControl2 = dynamic_cast<ui::Label*>(FindControl(L"Lbl_CanControl2"));
  SKYLET_REQUIRE(m_CanControl2 == NULL);
  m_PlayInfo = dynamic_cast<ui::Label*>(FindControl(L"Lbl_PlayInfo"));
  SKYLET_REQUIRE(m_PlayInfo == NULL);
  m_PlayInfo2 = dynamic_cast<ui::Label*>(FindControl(L"Lbl_PlayInfo2"));
  SKYLET_REQUIRE(m_PlayInfo2 == NULL);
  m_ShotProgress = dynamic_cast<ui::Label*>(FindControl(L"Lbl_ShotProgress"));
  SKYLET_REQUIRE(m_ShotProgress == NULL);
  m_DisplayBox = dynamic_cast<ui::Box*>(FindControl(L"video_box"));
  SKYLET_REQUIRE(m_DisplayBox == NULL);

  if (m_PicQuality) {
    for (const wchar_t* name : QualityNames) {
      auto* item = new ui::ListContainerElement;
      item->SetClass(L"listitem");
      item->SetFixedHeight(25);
      item->SetBkColor(L"white");
      item->SetFont(L"system_10");
      item->SetStateTextColor(ui::kControlStateNormal, L"gray");
      item->SetTextPadding({6, 0, 6, 0});
      item->SetText(name);
      m_PicQuality->Add(item);
    }
    // Selected before the handler is attached: the start value sends nothing.
    m_PicQuality->SelectItem(m_PictureQuality);
    AttachQualitySelect();
  }

  m_Display = dynamic_cast<ui::DuiVideoView*>(FindControl(L"video_view"));
  SKYLET_REQUIRE(m_Display == NULL);
  if (m_Display) {
    // Mouse presses become touches on the phone, and those touches and the rotations come back
    // through this form's listener methods.
    m_Display->AttachMouseEvents();
    m_Display->SetListener(this);
  }

  // The picture is fitted before the window is shown, so that its first
  // frame is asked for at the size it is shown at.
  ResizeVideoBox(L"");
  // Routes the window's messages through this form's FilterMessage.
  AddMessageFilter(this);
  MarkFirstExposure(Host());
  CenterWindow();
  PlaceApartFromOthers();
  const std::wstring title = L"云手机: " + Wide(TextOf(m_Args, "padCode"));
  if (m_Caption) m_Caption->SetText(title);
  SetWindowTitle(title);
  // Started already when the window was built after the connection's start.
  StartPlay();
}

LRESULT MainForm::OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  // Held so that the commands cannot reach m_Player or the phones in step while StopPlay tears
  // them down. The UI thread's quit is only posted, so it runs after this handler returns.
  std::lock_guard<Mutex> hold(m_Mutex);
  StopPlay();
  nbase::ThreadManager::PostQuit(nbase::kThreadUI, 0);
  return WindowImplBase::OnClose(uMsg, wParam, lParam, bHandled);
}

}  // namespace skylet
