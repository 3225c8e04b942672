#include "main_thread.h"

#include <base/paths.h>
#include <base/startup_trace.h>
#include <swplay/swplay.h>

#include "dui_video_view.h"
#include "main_form.h"
#include "viewer_args.h"
#include "window_warm_up.h"
#include "ui/global_manager.h"

namespace skylet {
namespace {

// The skin archive is resource 130 of type "THEME" of the program.
constexpr int kThemeResourceId = 130;

}  // namespace

MainThread::MainThread(std::optional<std::string> argumentText, int spareInputFd)
    : FrameworkThread("MainThread"), m_ArgumentText(std::move(argumentText)), m_SpareInputFd(spareInputFd) {}

MainThread::~MainThread() = default;

ui::Control* CreateVideoControl(const std::wstring& elementName) {
  if (elementName == L"DuiVideoView") return new ui::DuiVideoView;
  return nullptr;
}

void MainThread::Init() {
  yc::StartupMark("ui.ready");
  nbase::ThreadManager::RegisterThread(nbase::kThreadUI);
  ui::GlobalManager::OpenResZip(kThemeResourceId, L"THEME", "");
  ui::GlobalManager::Startup(L"resources\\", CreateVideoControl, false, L"themes\\default", L"lang\\zh_CN");
  SWRuntime::getInstance()->init(1, yc::ApplicationDir().c_str());
  yc::StartupMark("skin.loaded");
  if (m_SpareInputFd >= 0) {
    // Nobody waits on the codecs' load yet; the X connection queues its
    // events on its own thread while the read blocks.
    SWRuntime::getInstance()->loadCodecs();
    RehearseMainWindow();
    yc::StartupMark("spare.ready");
    m_ArgumentText = ReadHandOverText(m_SpareInputFd);
    yc::StartupMark("args.read");
    if (m_ArgumentText && m_ArgumentText->empty()) {
      // The client closed the input unused: it ended or let the spare go.
      nbase::ThreadManager::PostQuit(nbase::kThreadUI, 0);
      return;
    }
  }

  m_MainForm = new MainForm(m_ArgumentText);
  m_MainForm->StartPlayBeforeWindow();
  m_MainForm->Create(nullptr, MainFormClassName, 0x00CE0000, 0, true, ui::UiRect{});
  yc::StartupMark("window.created");
  m_MainForm->ShowWindow(true, true);
  yc::StartupMark("window.shown");
}

void MainThread::Cleanup() {
  ui::GlobalManager::Shutdown();
  SetThreadWasQuitProperly(true);
  nbase::ThreadManager::UnregisterThread();
  SWRuntime::getInstance()->deinit();
}

}  // namespace skylet
