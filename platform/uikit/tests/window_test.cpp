// Windows and controls of the kit built from a skin of loose files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QListView>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "temp_dir.h"
#include "ui/attributes.h"
#include "ui/combo.h"
#include "ui/dialogs.h"
#include "uicore/dialogs.h"
#include "ui/global_manager.h"
#include "ui/label.h"
#include "ui/window_impl_base.h"
#include "uicore/dispatch.h"
#include "uicore/testhook.h"

namespace {

const char* kTheme = R"(<?xml version="1.0" encoding="UTF-8"?>
<Global>
  <Font id="system_12" name="微软雅黑" size="13"/>
  <TextColor name="gray" value="#ff8e99a6"/>
  <TextColor name="panel" value="#fff7f9fc"/>
  <Class name="caption_btn" value="width=&quot;30&quot; height=&quot;30&quot; bkcolor=&quot;gray&quot;"/>
</Global>)";

const char* kLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="400,300" caption="0,0,0,30" mininfo="200,200">
  <VBox bkcolor="panel">
    <HBox height="30">
      <Label name="title" text="标题" font="system_12" width="auto"/>
      <Control/>
      <Combo name="choice" width="60"/>
      <Button class="caption_btn" name="maxbtn"/>
      <Button class="caption_btn" name="restorebtn" visible="false"/>
      <Button class="caption_btn" name="closebtn" bkcolor="#ffff0000"/>
    </HBox>
    <VBox name="middle">
      <Label name="centred" width="100" height="40" halign="center" valign="center"/>
    </VBox>
    <HBox name="hidden_row" height="0"><Label name="inside"/></HBox>
    <Unknown name="skipped"><Label name="lost"/></Unknown>
  </VBox>
</Window>)";

class TestWindow : public ui::WindowImplBase, public ui::IUIMessageFilter {
 public:
  std::wstring GetWindowClassName() const override { return L"TestWindow"; }
  std::wstring GetSkinFolder() override { return L"Test"; }
  std::wstring GetSkinFile() override { return L"win.xml"; }
  LRESULT OnClose(UINT msg, WPARAM wp, LPARAM lp, BOOL& handled) override {
    log->push_back("close " + std::to_string(wp));
    return WindowImplBase::OnClose(msg, wp, lp, handled);
  }
  LRESULT OnSize(UINT msg, WPARAM wp, LPARAM lp, BOOL& handled) override {
    log->push_back("size " + std::to_string(wp));
    return WindowImplBase::OnSize(msg, wp, lp, handled);
  }
  LRESULT FilterMessage(UINT msg, WPARAM wp, LPARAM, bool&) override {
    if (msg == ui::kWmSize) log->push_back("filter size " + std::to_string(wp));
    return 0;
  }
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
};

class KitWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    uicore::EnsureApplication();
    static yctest::TempDir skin;
    std::filesystem::create_directories(skin.path() / "themes/default/Test");
    yctest::WriteFile(skin.path() / "themes/default/global.xml", kTheme);
    yctest::WriteFile(skin.path() / "themes/default/Test/win.xml", kLayout);
    std::filesystem::create_directories(skin.path() / "lang/zh_CN");
    ASSERT_TRUE(ui::GlobalManager::Startup(QString::fromStdString(skin.dir()).toStdWString(), nullptr, false,
                                           L"themes\\default", L"lang\\zh_CN"));
  }

  TestWindow* Open() {
    auto* w = new TestWindow;
    EXPECT_TRUE(w->Create(nullptr, L"TestWindow", 0, 0, false, ui::UiRect{}));
    w->ShowWindow();
    w->AddMessageFilter(w);
    uicore::ProcessEvents(50);
    return w;
  }
};

TEST_F(KitWindowTest, BuildsTheLayoutWithThemeClassesAndPlacement) {
  TestWindow* w = Open();
  EXPECT_EQ(w->GetWindowRect().GetWidth(), 400);
  EXPECT_TRUE(dynamic_cast<ui::Label*>(w->FindControl(L"title")));
  EXPECT_TRUE(dynamic_cast<ui::Combo*>(w->FindControl(L"choice")));
  EXPECT_TRUE(dynamic_cast<ui::Button*>(w->FindControl(L"closebtn")));
  EXPECT_FALSE(w->FindControl(L"skipped"));
  EXPECT_FALSE(w->FindControl(L"lost"));

  // The class gives the size and colour; the element's own attribute wins.
  ui::Control* close = w->FindControl(L"closebtn");
  EXPECT_EQ(close->GetPos().GetWidth(), 30);
  EXPECT_EQ(close->GetPos().right, 400);
  EXPECT_EQ(close->Color(uicore::ColorSlot::Bk), QColor(0xffff0000u));
  EXPECT_EQ(w->FindControl(L"maxbtn")->Color(uicore::ColorSlot::Bk), QColor(0xff8e99a6u));

  // Alignment within a box, and a row of height 0 takes no room.
  ui::UiRect middle = w->FindControl(L"middle")->GetPos();
  ui::UiRect centred = w->FindControl(L"centred")->GetPos();
  EXPECT_EQ(centred.left - middle.left, middle.right - centred.right);
  EXPECT_EQ(centred.top - middle.top, middle.bottom - centred.bottom);
  EXPECT_EQ(middle.bottom, 300);
  EXPECT_FALSE(w->FindControl(L"hidden_row")->IsVisible());
  w->Close();
  uicore::ProcessEvents(20);
}

// The rows of the element that hold text pixels (darker than the panel).
int TextRows(ui::Control* c) {
  const QImage image = uicore::testhook::GrabElement(c);
  int first = -1, last = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return first < 0 ? 0 : last - first + 1;
}

// A label of several lines wraps a text wider than itself; one of a single
// line keeps it on one.
TEST_F(KitWindowTest, AMultiLineLabelWrapsItsText) {
  TestWindow* w = Open();
  ui::Control* label = w->FindControl(L"centred");
  label->SetText(QString::fromUtf8("截图部分完成：已保存一台，其余截图失败"));
  ui::ApplyAttributeList(*label, L"font=\"system_12\" normaltextcolor=\"#ff000000\" singleline=\"true\"");
  uicore::ProcessEvents(20);
  const int oneLine = TextRows(label);
  ui::ApplyControlAttribute(*label, L"singleline", L"false");
  uicore::ProcessEvents(20);
  EXPECT_GT(oneLine, 0);
  EXPECT_GT(TextRows(label), oneLine + 8);
  w->Close();
  uicore::ProcessEvents(20);
}

TEST_F(KitWindowTest, CloseAndSizeGoThroughTheHandlersThenTheFilters) {
  TestWindow* w = Open();
  auto log = w->log;
  log->clear();
  w->Maximize();
  uicore::testhook::WaitUntil([&] { return !log->empty(); }, 1000);
  ASSERT_GE(log->size(), 2u);
  EXPECT_EQ((*log)[0], "size 2");
  EXPECT_EQ((*log)[1], "filter size 2");
  EXPECT_FALSE(w->FindControl(L"maxbtn")->IsVisible());
  EXPECT_TRUE(w->FindControl(L"restorebtn")->IsVisible());

  log->clear();
  auto alive = w->GetWeakFlag();
  uicore::testhook::Click(w->FindControl(L"closebtn"));
  uicore::testhook::WaitUntil([&] { return alive.expired(); }, 1000);
  EXPECT_TRUE(alive.expired()) << "the window deletes itself once closed";
  ASSERT_FALSE(log->empty());
  EXPECT_EQ(log->front(), "close 2");
}

TEST_F(KitWindowTest, ComboReportsOnlyRealChoices) {
  TestWindow* w = Open();
  auto* combo = dynamic_cast<ui::Combo*>(w->FindControl(L"choice"));
  for (const wchar_t* text : {L"自动", L"高清", L"普清"}) {
    auto* item = new ui::ListContainerElement;
    item->SetText(text);
    item->SetFixedHeight(25);
    combo->Add(item);
  }
  std::vector<int> chosen;
  combo->AttachSelect([&](ui::EventArgs* a) {
    chosen.push_back(a->wParam);
    return true;
  });
  EXPECT_FALSE(combo->SelectItem(7));
  EXPECT_EQ(combo->GetCurSel(), -1);
  EXPECT_TRUE(combo->SelectItem(1));
  EXPECT_TRUE(combo->SelectItem(1));  // no change, no report
  EXPECT_EQ(chosen, std::vector<int>{1});
  EXPECT_EQ(combo->GetText(), L"高清");

  // Through the list, as a user picks.
  uicore::testhook::Click(combo);
  ASSERT_TRUE(combo->IsDropListOpen());
  uicore::ProcessEvents(30);
  uicore::Window* list = uicore::Window::All().back();
  std::vector<uicore::Element*> rows;
  for (uicore::Element* row : static_cast<uicore::Container*>(list->Root())->Items()) rows.push_back(row);
  ASSERT_EQ(rows.size(), 3u);
  uicore::testhook::Click(rows[2]);
  uicore::testhook::WaitUntil([&] { return !combo->IsDropListOpen(); }, 1000);
  EXPECT_EQ(chosen, (std::vector<int>{1, 2}));
  EXPECT_EQ(combo->GetText(), L"普清");
  w->Close();
  uicore::ProcessEvents(20);
}

// Counts, on the UI thread, the paints of one control and the tasks other
// threads post to the UI loop (each wakes the dispatcher with a user event).
class PaintsAndTasks : public QObject {
 public:
  explicit PaintsAndTasks(QWidget* control) : control_(control) { qApp->installEventFilter(this); }
  ~PaintsAndTasks() override { qApp->removeEventFilter(this); }
  void Reset() { paints = tasks = 0; }
  int paints = 0;
  int tasks = 0;

 protected:
  bool eventFilter(QObject* target, QEvent* e) override {
    if (e->type() == QEvent::Paint && control_ && target == control_) ++paints;
    if (e->type() == QEvent::User) ++tasks;
    return false;
  }

 private:
  QPointer<QWidget> control_;
};

// Requests from other threads repaint the control; the thousands made before
// the UI thread gets to them post one task, and the next requests after that
// task ran are heard again.
TEST_F(KitWindowTest, InvalidateFromOtherThreadsIsSafe) {
  TestWindow* w = Open();
  ui::Control* title = w->FindControl(L"title");
  PaintsAndTasks seen(title);
  for (int round = 0; round < 2; ++round) {
    seen.Reset();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([title] {
        for (int i = 0; i < 1000; ++i) title->Invalidate();
      });
    for (auto& t : threads) t.join();
    EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return seen.paints > 0; }, 10000)) << "round " << round;
    uicore::ProcessEvents(30);
    EXPECT_EQ(seen.tasks, 1) << "round " << round;
  }
  w->Close();
  uicore::ProcessEvents(20);
}

// A render thread keeps asking for repaints while the UI thread closes the
// window and destroys the control: requests before the end repaint it,
// requests after it do nothing.
TEST_F(KitWindowTest, RepaintRequestsRacingTheControlsEndAreSafe) {
  TestWindow* w = Open();
  ui::Control* title = w->FindControl(L"title");
  const QPointer<QObject> alive(title);
  const ui::RepaintHandle repaint = title->GetRepaintHandle();
  PaintsAndTasks seen(title);
  constexpr int kThreads = 3;
  std::atomic<bool> stop{false};
  std::atomic<int> requests[kThreads] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      while (!stop) {
        repaint.Invalidate();
        ++requests[t];
      }
    });
  // Each thread has made `more` requests since `since` was read.
  auto eachMade = [&](const std::vector<int>& since, int more) {
    for (int t = 0; t < kThreads; ++t)
      if (requests[t].load() < since[t] + more) return false;
    return true;
  };
  auto counts = [&] {
    std::vector<int> now;
    for (auto& r : requests) now.push_back(r.load());
    return now;
  };

  EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return seen.paints >= 3; }, 10000)) << "requests before the end repaint";
  w->Close();
  EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return alive.isNull(); }, 10000));
  // A request that passed the link just before the end posts its task once
  // more; such tasks run and find the control gone.
  const std::vector<int> atEnd = counts();
  while (!eachMade(atEnd, 2)) std::this_thread::yield();
  uicore::ProcessEvents(50);
  seen.Reset();
  const std::vector<int> afterEnd = counts();
  while (!eachMade(afterEnd, 1000)) std::this_thread::yield();
  uicore::ProcessEvents(50);
  EXPECT_EQ(seen.tasks, 0) << "requests after the end post nothing";
  stop = true;
  for (auto& t : threads) t.join();
}

}  // namespace

namespace {

// The names a folder chooser lists when it opens at `folder`; it is then
// cancelled.
std::vector<QString> ListedByFolderChooser(ui::Window* owner, const std::wstring& folder, bool listFiles) {
  std::vector<QString> names;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    // The folder is read in the background: wait for its rows.
    for (QListView* view : dialog->findChildren<QListView*>()) {
      const QModelIndex root = view->rootIndex();
      if (!root.isValid() || view->model()->rowCount(root) == 0) continue;
      for (int row = 0; row < view->model()->rowCount(root); ++row)
        names.push_back(view->model()->index(row, 0, root).data().toString());
      poll.stop();
      dialog->reject();
      return;
    }
  });
  poll.start(20);
  QTimer::singleShot(10000, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  EXPECT_EQ(ui::ChooseFolder(owner, L"选择截图保存目录", folder, listFiles), std::nullopt);
  std::sort(names.begin(), names.end());
  return names;
}

// A folder chooser can show what is in the folders (screenshots a user
// wants to find), or the folders alone.
TEST_F(KitWindowTest, AFolderChooserListsTheFilesInItsFoldersWhenAsked) {
  TestWindow* w = Open();
  uicore::ClearScriptedAnswers();
  yctest::TempDir shots;
  yctest::WriteFile(shots.file("20240305 14-07-09_AC1.png"), "png");
  std::filesystem::create_directory(shots.path() / "older");
  EXPECT_EQ(ListedByFolderChooser(w, shots.path().wstring(), true),
            (std::vector<QString>{"20240305 14-07-09_AC1.png", "older"}));
  EXPECT_EQ(ListedByFolderChooser(w, shots.path().wstring(), false), std::vector<QString>{"older"});
  w->Close();
  uicore::ProcessEvents(20);
}

TEST_F(KitWindowTest, DialogsGiveTheUsersAnswer) {
  TestWindow* w = Open();
  uicore::ClearScriptedAnswers();
  uicore::ScriptMessageBoxAnswer(ui::kIdOk);
  uicore::ScriptMessageBoxAnswer(ui::kIdCancel);
  EXPECT_EQ(ui::ShowMessageBox(w, L"远程手机即将重启，是否确定？", L"远程手机重启", ui::kMsgBoxOkCancel), ui::kIdOk);
  EXPECT_EQ(ui::ShowMessageBox(w, L"x", L"y", ui::kMsgBoxOkCancel), ui::kIdCancel);
  uicore::ScriptChooserAnswer(QString("/tmp"));
  uicore::ScriptChooserAnswer(std::nullopt);
  EXPECT_EQ(ui::ChooseFolder(w, L"选择截图保存目录", L"/home/u/截图"), std::optional<std::wstring>(L"/tmp"));
  EXPECT_EQ(ui::ChooseFolder(w, L"选择截图保存目录"), std::nullopt);
  // Without a folder of its own the chooser opens where the last choice was made.
  EXPECT_EQ(uicore::ShownChooserStartFolders(), (std::vector<QString>{QString("/home/u/截图"), QString("/tmp")}));
  w->Close();
  uicore::ProcessEvents(20);
}

}  // namespace
