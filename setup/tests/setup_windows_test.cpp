// The installer's windows offscreen: the agreement box switching both
// install buttons, the progress kept within 0..100, Esc never closing the
// program's window, the folder text refused when relative, the message box's
// size and keys (and its buttons on the screen for any text), one installer
// at a time, the already-installed prompt starting the installed
// uninstaller, an unfinished install taken up again and the finish page's
// note.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <minizip/zip.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>

#include <filesystem>

#include <duilib/UIlib.h>
#include <uicore/dialogs.h>
#include <uicore/dispatch.h>
#include <uicore/testhook.h>

#include "install_layout.h"
#include "install_worker.h"
#include "message_text.h"
#include "main_wnd.h"
#include "msg_wnd.h"
#include "private_root.h"
#include "setup_lock.h"
#include "setup_skin.h"
#include "temp_dir.h"
#include "utilkit.h"

namespace {

namespace fs = std::filesystem;
namespace hook = uicore::testhook;

DuiLib::CControlUI* Control(uicore::Window& window, const char16_t* name) {
  auto* w = dynamic_cast<DuiLib::WindowImplBase*>(&window);
  return w ? w->GetPaintManager().FindControl(name) : nullptr;
}

int WindowHeight(uicore::Window& window) {
  RECT rc{};
  DuiLib::GetWindowRect(window.GetHWND(), &rc);
  return rc.bottom - rc.top;
}

// The skin a program embeds, registered from the file the build made.
void UseSkin(const char* module, const char* variable) {
  static std::vector<std::string> kept;
  kept.push_back(yctest::ReadFile(getenv(variable)));
  ycsetup::RegisterSkin(module, reinterpret_cast<const unsigned char*>(kept.back().data()), kept.back().size());
  ASSERT_TRUE(ycsetup::LoadSkin(module));
}

class SetupWindows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    uicore::EnsureApplication();
  }
  void TearDown() override {
    hook::ClearModalHandlers();
    DuiLib::CPaintManagerUI::Term();
  }
};

// Answers the next message box with Enter, keeping its text in `said`.
void AnswerNextBox(CString& said) {
  hook::WhenModal([&said](uicore::Window& box) {
    said = Control(box, u"LblText")->GetText();
    hook::PressKey(&box, DuiLib::VK_RETURN);
  });
}

// A folder the process may install into: root installs only below folders
// nobody else may change. Empty when there is none.
std::string InstallParent(const yctest::TempDir& temp, const yctest::PrivateRootFolder& machine) {
  return geteuid() == 0 ? machine.dir() : temp.dir();
}

// A RoSetup main window, shown.
uicore::Window* OpenRoSetup() {
  auto* wnd = new ::CMainWnd;
  if (!wnd->Create(nullptr, u"MianWnd", 0x10CF0000, 0x100)) return nullptr;
  wnd->ShowWindow(true);
  return hook::FindWindow("MainWnd");
}

TEST_F(SetupWindows, AgreementSwitchesBothInstallButtonsAndEscKeepsTheWindow) {
  UseSkin("RoSetup", "YC_ROSETUP_SKIN");
  uicore::Window* w = OpenRoSetup();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(DuiLib::GetWindowText(w->GetHWND()), CString(u"安装曜川云手机"));
  EXPECT_FALSE(Control(*w, u"BtnUserManual")->IsVisible());
  auto* agreement = Control(*w, u"ChkUserAgreement");
  for (bool ticked : {false, true}) {
    hook::Click(agreement);
    EXPECT_EQ(Control(*w, u"BtnQuickSetup")->IsEnabled(), ticked);
    EXPECT_EQ(Control(*w, u"BtnCustomSetup")->IsEnabled(), ticked);
  }
  hook::PressKey(w, DuiLib::VK_ESCAPE);
  EXPECT_EQ(hook::FindWindow("MainWnd"), w);

  // Progress out of range is kept within 0..100.
  for (auto [sent, shown] : {std::pair{150, u"100%"}, std::pair{-5, u"0%"}, std::pair{42, u"42%"}}) {
    DuiLib::SendMessage(w->GetHWND(), WM_SETUP_PROGRESS, static_cast<WPARAM>(sent), 0);
    EXPECT_EQ(Control(*w, u"LblProg")->GetText(), CString(shown));
  }
  DuiLib::SendMessage(w->GetHWND(), DuiLib::WM_CLOSE, 0, 0);
}

// A payload holding one Service.ini with the given text.
std::string PayloadWithSettings(const std::string& ini) {
  yctest::TempDir dir;
  const std::string path = dir.file("p.zip");
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  zip_fileinfo info{};
  zipOpenNewFileInZip64(zip, "Service.ini", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
  zipWriteInFileInZip(zip, ini.data(), static_cast<unsigned>(ini.size()));
  zipCloseFileInZip(zip);
  zipClose(zip, nullptr);
  return yctest::ReadFile(path);
}

// "用户服务协议" opens the agreement of the settings the installer carries
// (or of the environment), never an address of its own.
TEST_F(SetupWindows, TheAgreementLinkOpensTheCarriedSettingsAddress) {
  UseSkin("RoSetup", "YC_ROSETUP_SKIN");
  yctest::TempDir dir;
  const std::string opener = dir.file("opener"), opened = dir.file("opened");
  yctest::WriteFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"" + opened + "\"\n");
  fs::permissions(opener, fs::perms::owner_all);
  // Root opens addresses only as the user who called it.
  if (geteuid() == 0) {
    fs::permissions(dir.dir(), fs::perms(0777));
    fs::permissions(opener, fs::perms(0755));
    setenv("SUDO_UID", "65534", 1);
  }
  setenv("YC_OPENER", opener.c_str(), 1);
  const std::string payload = PayloadWithSettings("[Site]\r\nAgreement=http://127.0.0.1:18600/site/协议.html\r\n");
  g_payload = {reinterpret_cast<const unsigned char*>(payload.data()), payload.size()};
  const struct {
    const char* environment;
    const char* address;
  } cases[] = {{nullptr, "http://127.0.0.1:18600/site/协议.html"}, {"https://agreement.example/", "https://agreement.example/"}};
  for (const auto& c : cases) {
    if (c.environment) setenv("YC_AGREEMENT_URL", c.environment, 1);
    uicore::Window* w = OpenRoSetup();
    ASSERT_NE(w, nullptr);
    fs::remove(opened);
    hook::Click(Control(*w, u"BtnOpenUserAgreement"));
    EXPECT_TRUE(hook::WaitUntil([&] { return fs::exists(opened); }, 10000));
    EXPECT_EQ(yctest::ReadFile(opened), c.address);
    DuiLib::SendMessage(w->GetHWND(), DuiLib::WM_CLOSE, 0, 0);
    EXPECT_TRUE(hook::WaitUntil([] { return hook::FindWindow("MainWnd") == nullptr; }));
  }
  unsetenv("YC_AGREEMENT_URL");
  unsetenv("YC_OPENER");
  unsetenv("SUDO_UID");
  g_payload = {};
}

TEST_F(SetupWindows, ARelativeFolderIsRefusedWithAMessage) {
  UseSkin("RoSetup", "YC_ROSETUP_SKIN");
  uicore::Window* w = OpenRoSetup();
  ASSERT_NE(w, nullptr);
  Control(*w, u"EdtSetupDir")->SetText(u"apps/here");
  CString said;
  AnswerNextBox(said);
  hook::Click(Control(*w, u"BtnSetup"));
  // The example is a folder this user can install into, on a line of its own.
  const size_t lineFeed = said.str().find(u'\n');
  ASSERT_NE(lineFeed, std::u16string::npos) << said.ToUtf8();
  EXPECT_EQ(ycsetup::SplitMessageLines(said.str().substr(0, lineFeed), 32).size(), 1u) << said.ToUtf8();
  EXPECT_EQ(CString(said.str().substr(lineFeed + 1)), UK_GetProgramFilesDir());
  EXPECT_EQ(static_cast<DuiLib::CTabLayoutUI*>(Control(*w, u"TabSetupPanel"))->GetCurSel(), 0);

  // The chooser opens at the folder in the edit box and puts its answer there.
  yctest::TempDir dir;
  Control(*w, u"EdtSetupDir")->SetText(CString::FromUtf8(dir.dir()));
  uicore::ClearScriptedAnswers();
  uicore::ScriptChooserAnswer(QString::fromStdString(dir.dir() + "apps"));
  hook::Click(Control(*w, u"BtnChangeDir"));
  ASSERT_FALSE(uicore::ShownChooserStartFolders().empty());
  EXPECT_EQ(uicore::ShownChooserStartFolders().back().toStdString(), dir.dir());
  EXPECT_EQ(Control(*w, u"EdtSetupDir")->GetText(), CString::FromUtf8(dir.dir() + "apps/"));
  DuiLib::SendMessage(w->GetHWND(), DuiLib::WM_CLOSE, 0, 0);
}

// Root with no user who called it starts nothing after the install, and says why.
TEST_F(SetupWindows, RootWithoutAnInvokingUserStartsNoProgram) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  UseSkin("RoSetup", "YC_ROSETUP_SKIN");
  yctest::TempDir dir;
  yctest::WriteFile(dir.file("Nimbrel"), "#!/bin/sh\ntouch started\n");
  fs::permissions(dir.file("Nimbrel"), fs::perms(0755));
  g_strInstallDir = CString::FromUtf8(dir.dir());
  unsetenv("SUDO_UID");
  unsetenv("PKEXEC_UID");
  setenv("YC_OPENER", dir.file("Nimbrel").c_str(), 1);
  for (const char16_t* button : {u"BtnOpenUserAgreement", u"BtnExperience"}) {
    uicore::Window* w = OpenRoSetup();
    ASSERT_NE(w, nullptr);
    CString said;
    AnswerNextBox(said);
    hook::Click(Control(*w, button));
    EXPECT_EQ(said.str().rfind(u"安装程序以管理员身份运行", 0), 0u) << said.ToUtf8();
    if (hook::FindWindow("MainWnd")) DuiLib::SendMessage(w->GetHWND(), DuiLib::WM_CLOSE, 0, 0);
  }
  unsetenv("YC_OPENER");
  usleep(200000);
  EXPECT_FALSE(fs::exists(dir.file("started")));
}

TEST_F(SetupWindows, MessageBoxGrowsWithItsLinesAndAnswersOneToItsKeys) {
  UseSkin("RoSetup", "YC_ROSETUP_SKIN");
  uicore::Window* w = OpenRoSetup();
  ASSERT_NE(w, nullptr);
  struct Case {
    const char16_t* text;
    int height;
    int key;
  } cases[] = {{u"安装失败", 122, DuiLib::VK_RETURN}, {u"您的电脑已安装曜川，需卸载之后才能再次安装", 144, 0}};
  for (const Case& c : cases) {
    int height = 0;
    hook::WhenModal([&](uicore::Window& box) {
      height = WindowHeight(box);
      if (c.key) hook::PressKey(&box, c.key);
      else hook::Click(Control(box, u"BtnOK"));
    });
    EXPECT_EQ(ShowMessageBox(w->GetHWND(), c.text), DuiLib::IDOK);
    EXPECT_EQ(height, c.height);
  }
  // A text far too long for the screen (a refused path of 3,808
  // characters): the box ends it with an ellipsis and stays, buttons
  // included, on the screen.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QRect shown, ok;
  hook::WhenModal([&](uicore::Window& box) {
    shown = box.WindowRect();
    auto* button = Control(box, u"BtnOK");
    const RECT pos = button->GetPos();
    ok = QRect(shown.left() + pos.left, shown.top() + pos.top, pos.right - pos.left, pos.bottom - pos.top);
    hook::PressKey(&box, DuiLib::VK_RETURN);
  });
  EXPECT_EQ(ShowMessageBox(w->GetHWND(), u"安装目录的路径太长：\n" + CString(std::u16string(3808, u'a'))), DuiLib::IDOK);
  EXPECT_TRUE(screen.contains(shown)) << shown.height() << " of " << screen.height();
  EXPECT_TRUE(screen.contains(ok));
  EXPECT_GT(ok.height(), 0);
  DuiLib::SendMessage(w->GetHWND(), DuiLib::WM_CLOSE, 0, 0);
}

// The question box accepts only "好的"; its other ways out decline.
TEST_F(SetupWindows, AQuestionIsDeclinedByCancelCloseAndEsc) {
  UseSkin("RoSetup", "YC_ROSETUP_SKIN");
  uicore::Window* w = OpenRoSetup();
  ASSERT_NE(w, nullptr);
  struct Case {
    const char16_t* control;
    int key;
    int answer;
  } cases[] = {{u"BtnOK", 0, DuiLib::IDOK},
               {u"BtnCancel", 0, DuiLib::IDCANCEL},
               {u"BtnClose", 0, DuiLib::IDCANCEL},
               {nullptr, DuiLib::VK_ESCAPE, DuiLib::IDCANCEL},
               {nullptr, DuiLib::VK_RETURN, DuiLib::IDOK}};
  for (const Case& c : cases) {
    bool cancelShown = false;
    hook::WhenModal([&](uicore::Window& box) {
      cancelShown = Control(box, u"BtnCancel")->IsVisible();
      if (c.control) hook::Click(Control(box, c.control));
      else hook::PressKey(&box, c.key);
    });
    EXPECT_EQ(AskMessageBox(w->GetHWND(), u"曜川云手机正在运行"), c.answer) << (c.control ? 1 : c.key);
    EXPECT_TRUE(cancelShown);
  }
  DuiLib::SendMessage(w->GetHWND(), DuiLib::WM_CLOSE, 0, 0);
}

TEST_F(SetupWindows, AnExistingInstallOffersItsUninstaller) {
  UseSkin("RoSetup", "YC_ROSETUP_SKIN");
  yctest::TempDir dir;
  yctest::PrivateRootFolder machine;
  if (InstallParent(dir, machine).empty()) GTEST_SKIP() << machine.why();
  const std::string install = InstallParent(dir, machine) + "yaochuan/";
  fs::create_directories(install);
  yctest::WriteFile(install + "Uninstall", "#!/bin/sh\ntouch started\n");
  fs::permissions(install + "Uninstall", fs::perms(0755));
  ASSERT_EQ(UK_SetUninstallInstallLocation(u"yaochuan", CString::FromUtf8(install)), 1);

  uicore::Window* w = OpenRoSetup();
  ASSERT_NE(w, nullptr);
  CString said;
  hook::WhenModal([&](uicore::Window& box) {
    said = Control(box, u"LblText")->GetText();
    hook::Click(Control(box, u"BtnClose"));
  });
  hook::Click(Control(*w, u"BtnQuickSetup"));
  EXPECT_EQ(said, CString(u"您的电脑已安装曜川，需卸载之后才能再次安装"));
  EXPECT_TRUE(hook::WaitUntil([&] { return fs::exists(install + "started"); }, 20000));
  EXPECT_TRUE(hook::WaitUntil([] { return hook::FindWindow("MainWnd") == nullptr; }));
  UK_DelUninstall(u"yaochuan");
}

TEST_F(SetupWindows, ClosingDuringTheInstallLeavesTheWorkerNoWindowToTouch) {
  UseSkin("RoSetup", "YC_ROSETUP_SKIN");
  yctest::TempDir dir;
  yctest::PrivateRootFolder machine;
  const std::string parent = InstallParent(dir, machine);
  if (parent.empty()) GTEST_SKIP() << machine.why();
  // The installer's own payload, which takes a moment to lay out.
  static const std::string payload = yctest::ReadFile(getenv("YC_ROSETUP_PAYLOAD"));
  ASSERT_FALSE(payload.empty());
  g_payload = {reinterpret_cast<const unsigned char*>(payload.data()), payload.size()};
  uicore::Window* w = OpenRoSetup();
  ASSERT_NE(w, nullptr);
  Control(*w, u"EdtSetupDir")->SetText(CString::FromUtf8(parent));
  hook::Click(Control(*w, u"BtnQuickSetup"));
  EXPECT_EQ(static_cast<DuiLib::CTabLayoutUI*>(Control(*w, u"TabSetupPanel"))->GetCurSel(), 2);
  hook::Click(Control(*w, u"BtnClose"));
  EXPECT_TRUE(hook::WaitUntil([] { return hook::FindWindow("MainWnd") == nullptr; }));
  // The worker goes on to its end, its messages finding no window: the
  // mark of an unfinished install, made before the first file, goes last.
  EXPECT_TRUE(hook::WaitUntil(
      [&] {
        return fs::exists(parent + "yaochuan/Nimbrel") &&
               UK_GetRegistryProgram(u"yaochuan", ycsetup::kIncompleteValue).IsEmpty();
      },
      60000));
  EXPECT_EQ(UK_GetUninstallInstallLocation(u"yaochuan"), CString::FromUtf8(parent + "yaochuan/"));
  UK_DelUninstall(u"yaochuan");
}

// An installer stopped half-way left its entry marked unfinished: the next
// one says so and installs into that folder again, whatever is typed.
TEST_F(SetupWindows, AnUnfinishedInstallIsTakenUpAgainInItsFolder) {
  UseSkin("RoSetup", "YC_ROSETUP_SKIN");
  yctest::TempDir dir;
  yctest::PrivateRootFolder machine;
  const std::string parent = InstallParent(dir, machine);
  if (parent.empty()) GTEST_SKIP() << machine.why();
  const std::string install = parent + "first/yaochuan/";
  fs::create_directories(install);
  yctest::WriteFile(install + "Uninstall", "half of it");
  ASSERT_EQ(UK_SetUninstallInstallLocation(u"yaochuan", CString::FromUtf8(install)), 1);
  ASSERT_EQ(UK_SetRegistryProgram(u"yaochuan", ycsetup::kIncompleteValue, CString::FromUtf8(install)), 1);
  static const std::string payload = yctest::ReadFile(getenv("YC_ROSETUP_PAYLOAD"));
  g_payload = {reinterpret_cast<const unsigned char*>(payload.data()), payload.size()};

  uicore::Window* w = OpenRoSetup();
  ASSERT_NE(w, nullptr);
  Control(*w, u"EdtSetupDir")->SetText(CString::FromUtf8(parent + "elsewhere"));
  CString said;
  AnswerNextBox(said);
  hook::Click(Control(*w, u"BtnQuickSetup"));
  EXPECT_EQ(said, u"上次安装没有完成，将重新安装到原来的目录：\n" + CString::FromUtf8(install));
  auto* tabs = static_cast<DuiLib::CTabLayoutUI*>(Control(*w, u"TabSetupPanel"));
  EXPECT_TRUE(hook::WaitUntil([&] { return tabs->GetCurSel() == 3; }, 60000));
  EXPECT_NE(yctest::ReadFile(install + "Uninstall"), "half of it");
  EXPECT_FALSE(fs::exists(parent + "elsewhere"));
  EXPECT_TRUE(UK_GetRegistryProgram(u"yaochuan", ycsetup::kIncompleteValue).IsEmpty());
  DuiLib::SendMessage(w->GetHWND(), DuiLib::WM_CLOSE, 0, 0);
  UK_DelUninstall(u"yaochuan");
}

// A second installer or uninstaller of the same scope says so and does
// nothing while the first runs.
TEST_F(SetupWindows, OneInstallerAtATime) {
  UseSkin("RoSetup", "YC_ROSETUP_SKIN");
  int release[2], held[2];
  ASSERT_EQ(pipe(release), 0);
  ASSERT_EQ(pipe(held), 0);
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    close(release[1]);
    char byte = ycsetup::TakeSetupLock() == ycsetup::SetupLock::kHeld ? 1 : 0;
    if (write(held[1], &byte, 1) != 1) _exit(1);
    (void)!read(release[0], &byte, 1);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(held[0], &byte, 1), 1);
  ASSERT_EQ(byte, 1);
  uicore::Window* w = OpenRoSetup();
  ASSERT_NE(w, nullptr);
  CString said;
  AnswerNextBox(said);
  hook::Click(Control(*w, u"BtnQuickSetup"));
  EXPECT_EQ(said, CString(ycsetup::SetupLockText(ycsetup::SetupLock::kBusy)));
  EXPECT_EQ(static_cast<DuiLib::CTabLayoutUI*>(Control(*w, u"TabSetupPanel"))->GetCurSel(), 0);
  close(release[1]);
  ASSERT_EQ(waitpid(first, nullptr, 0), first);
  EXPECT_EQ(ycsetup::TakeSetupLock(), ycsetup::SetupLock::kHeld) << "the lock ends with its process";
  // A finished install lets it go, though its window stays.
  const CString none;
  DuiLib::SendMessage(w->GetHWND(), WM_SETUP_DONE, reinterpret_cast<WPARAM>(&none), 0);
  const pid_t second = fork();
  ASSERT_GE(second, 0);
  if (second == 0) {
    // Its own copy of a lock still held would prove nothing.
    ycsetup::ReleaseSetupLock();
    _exit(ycsetup::TakeSetupLock() == ycsetup::SetupLock::kHeld ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  DuiLib::SendMessage(w->GetHWND(), DuiLib::WM_CLOSE, 0, 0);
}

// A machine install's finish page tells when the group takes effect; a
// user's shows nothing more.
TEST_F(SetupWindows, TheFinishPageShowsTheInstallsNote) {
  UseSkin("RoSetup", "YC_ROSETUP_SKIN");
  for (const char16_t* note : {u"", u"已将 alice 加入用户组 yaochuan，从下次登录起可从应用程序菜单启动。"}) {
    uicore::Window* w = OpenRoSetup();
    ASSERT_NE(w, nullptr);
    const CString text(note);
    DuiLib::SendMessage(w->GetHWND(), WM_SETUP_DONE, reinterpret_cast<WPARAM>(&text), 0);
    EXPECT_EQ(static_cast<DuiLib::CTabLayoutUI*>(Control(*w, u"TabSetupPanel"))->GetCurSel(), 3);
    EXPECT_EQ(Control(*w, u"LblFinishNote")->IsVisible(), !text.IsEmpty());
    EXPECT_EQ(Control(*w, u"LblFinishNote")->GetText(), text);
    DuiLib::SendMessage(w->GetHWND(), DuiLib::WM_CLOSE, 0, 0);
    EXPECT_TRUE(hook::WaitUntil([] { return hook::FindWindow("MainWnd") == nullptr; }));
  }
}

}  // namespace
