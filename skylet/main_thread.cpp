#include "main_thread.h"

#include <base/failure_log.h>
#include <base/paths.h>
#include <base/startup_trace.h>
#include <swplay/swplay.h>

#include <cstdio>

#include "client_lifeline.h"
#include "dui_video_view.h"
#include "main_form.h"
#include "ui/dialogs.h"
#include "ui/global_manager.h"
#include "window_warm_up.h"

namespace skylet {
namespace {

// The skin archive is resource 130 of type "THEME" of the program.
constexpr int kThemeResourceId = 130;

}  // namespace

MainThread::MainThread(std::optional<HandOver> handOver, int inputFd)
    : FrameworkThread("MainThread"), m_HandOver(std::move(handOver)), m_InputFd(inputFd) {}

MainThread::~MainThread() = default;

ui::Control* CreateVideoControl(const std::wstring& elementName) {
  if (elementName == L"DuiVideoView") return new ui::DuiVideoView;
  return nullptr;
}

bool TellRefusedHandOver(const HandOver& handOver) {
  const std::optional<std::wstring> refusal = HandOverRefusal(handOver);
  if (!refusal) return false;
  std::fprintf(stderr, "Skylet: the hand-over cannot be played\n");
  // Only its size: the text holds the session's tokens.
  yc::LogFailure("skylet: the hand-over (%zu bytes) cannot be played", handOver.text.size());
  ui::ShowMessageBox(nullptr, *refusal, L"云手机", ui::kMsgBoxOk);
  return true;
}

void MainThread::Init() {
  yc::StartupMark("ui.ready");
  nbase::ThreadManager::RegisterThread(nbase::kThreadUI);
  ui::GlobalManager::OpenResZip(kThemeResourceId, L"THEME", "");
  ui::GlobalManager::Startup(L"resources\\", CreateVideoControl, false, L"themes\\default", L"lang\\zh_CN");
  SWRuntime::getInstance()->init(1, yc::ApplicationDir().c_str());
  yc::StartupMark("skin.loaded");
  if (!m_HandOver) {
    // Nobody waits on the codecs' load yet; the X connection queues its
    // events on its own thread while the read blocks.
    SWRuntime::getInstance()->loadCodecs();
    RehearseMainWindow();
    yc::StartupMark("spare.ready");
    m_HandOver = ReadHandOver(m_InputFd);
    yc::StartupMark("args.read");
    if (m_HandOver->text.empty() && m_HandOver->ending == HandOver::Ending::kCut) {
      // The client closed the input unused: it ended or let the spare go.
      nbase::ThreadManager::PostQuit(nbase::kThreadUI, 0);
      return;
    }
  }
  if (TellRefusedHandOver(*m_HandOver)) {
    nbase::ThreadManager::PostQuit(nbase::kThreadUI, 0);
    return;
  }

  m_MainForm = new MainForm(m_HandOver->text);
  m_MainForm->StartPlayBeforeWindow();
  m_MainForm->Create(nullptr, MainFormClassName, ui::kStyleOverlappedWithoutMaximizeBox, 0, true, ui::UiRect{});
  yc::StartupMark("window.created");
  m_MainForm->ShowWindow(true, true);
  yc::StartupMark("window.shown");
  if (m_HandOver->inputIsLifeline) {
    // Closed as by its close button: the sessions stop, then the loop.
    auto close = m_MainForm->ToWeakCallback([form = m_MainForm] { form->Close(ui::kIdCancel); });
    WatchClientLifeline(m_InputFd, [close] { nbase::ThreadManager::PostTask(nbase::kThreadUI, close); });
  }
}

void MainThread::Cleanup() {
  ui::GlobalManager::Shutdown();
  SetThreadWasQuitProperly(true);
  nbase::ThreadManager::UnregisterThread();
  SWRuntime::getInstance()->deinit();
}

}  // namespace skylet
