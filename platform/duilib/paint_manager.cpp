/*
 * Ties each window handle to a manager that holds the window's own state: the context handed to
 * controls, its notifier and filter lists, option groups, local fonts, styles, default attribute
 * lists and window sizes. A process-wide Shared record holds the instance, resource path, shared
 * fonts, styles and defaults, and the handle-to-manager map. Lookups try the window's map first
 * and fall back to the shared one. Init must come before AttachDialog so that the handle is known
 * when settings and the root reach the window. Notifications are either delivered at once or
 * posted as tasks that find the manager again by handle when they run.
 */
#include "duilib/paint_manager.h"

#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <filesystem>

#include "duilib/control.h"
#include "duilib/label.h"
#include "duilib/list.h"
#include "duilib/menu.h"
#include "duilib/resource_manager.h"
#include "uicore/color.h"
#include "uicore/dispatch.h"
#include "uicore/image_cache.h"
#include "uicore/qtext.h"
#include "uicore/skin_files.h"
#include "uicore/window.h"

namespace DuiLib {
namespace {

// State seen by every manager. managers maps a handle to the manager that last called Init with
// it.
struct Shared {
  HINSTANCE instance = nullptr;
  QString resourcePath;
  int resourceType = UILIB_FILE;
  uicore::FontTable fonts;
  std::map<CDuiString, CDuiString> styles;
  std::map<CDuiString, CDuiString> defaults;
  std::map<HWND, CPaintManagerUI*> managers;
};

// Kept for the whole process: windows and workers may outlive main's objects.
Shared& TheShared() {
  // Function-local static, so it is built on first use and never freed, and no destructor order
  // applies to it.
  static Shared* s = new Shared;
  return *s;
}

// Lower-cases a control kind so that default attribute lists match whatever the case. For example
// "VScrollBar" and "vscrollbar" land on one key.
CDuiString KindKey(const CDuiString& kind) {
  CDuiString k = kind;
  k.MakeLower();
  return k;
}

}  // namespace

// The context given to controls points at fonts_ (built over the shared table) and at the shared
// image cache. Every control attached by AttachDialog therefore reads fonts and images through
// this manager.
CPaintManagerUI::CPaintManagerUI() : fonts_(&TheShared().fonts) {
  context_.fonts = &fonts_;
  context_.images = &uicore::SharedImages();
}

CPaintManagerUI::~CPaintManagerUI() {
  if (hwnd_) {
    auto& m = TheShared().managers;
    auto it = m.find(hwnd_);
    // The entry is erased only while it still names this manager. A later Init with the same
    // handle may have replaced it, and the newer manager's entry must stay.
    if (it != m.end() && it->second == this) m.erase(it);
  }
}

void CPaintManagerUI::SetInstance(HINSTANCE hInst) { TheShared().instance = hInst; }
HINSTANCE CPaintManagerUI::GetInstance() { return TheShared().instance; }

CDuiString CPaintManagerUI::GetInstancePath() {
  std::error_code ec;
  // Resolves the running executable through the Linux /proc/self/exe link and returns an empty
  // string on failure. For "/opt/app/bin/tool" the result is "/opt/app/bin/", with the trailing
  // slash added.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return CDuiString();
  std::string dir = exe.parent_path().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return CDuiString(dir);
}

void CPaintManagerUI::SetResourcePath(const CDuiString& path) {
  // The path goes both to Shared and to the shared skin reader. GetResourcePath reads it back from
  // the reader.
  TheShared().resourcePath = uicore::ToQ(path);
  uicore::SharedSkin().SetFolder(TheShared().resourcePath);
}
CDuiString CPaintManagerUI::GetResourcePath() { return uicore::FromQ(uicore::SharedSkin().Folder()); }
void CPaintManagerUI::SetResourceType(int type) { TheShared().resourceType = type; }
int CPaintManagerUI::GetResourceType() { return TheShared().resourceType; }

bool CPaintManagerUI::SetResourceZip(const void* data, unsigned int len, const CDuiString&) {
  // Cached images from the previous source are dropped before the zip takes over, so no image from
  // the old skin is served afterwards. The name argument is ignored.
  uicore::SharedImages().Clear();
  return uicore::SharedSkin().SetZip(data, len);
}

bool CPaintManagerUI::SetResourceZip(const CDuiString& zipPath, bool, const CDuiString&) {
  std::string bytes;
  QString p = uicore::ToQ(zipPath);
  // The zip file is read by a fresh reader that has only the shared folder set. If the read fails,
  // the shared reader and the image cache are left as they were.
  uicore::SkinFiles loose;
  loose.SetFolder(uicore::SharedSkin().Folder());
  if (!loose.Read(p, bytes)) return false;
  uicore::SharedImages().Clear();
  return uicore::SharedSkin().SetZip(bytes.data(), bytes.size());
}

bool CPaintManagerUI::HasResourceZip() { return uicore::SharedSkin().HasZip(); }

// Windows are laid out at 100%; the kit keeps no other scale.
void CPaintManagerUI::SetAllDPI(int) {}

// Empties the shared fonts, styles, defaults, cached images and the id map. It then clears the
// skin reader but restores its folder, so later loads still find files on disk. The instance and
// the handle-to-manager map are kept.
void CPaintManagerUI::Term() {
  Shared& s = TheShared();
  s.fonts.Clear();
  s.styles.clear();
  s.defaults.clear();
  uicore::SharedImages().Clear();
  CResourceManager::GetInstance()->Release();
  const QString folder = uicore::SharedSkin().Folder();
  uicore::SharedSkin().Clear();
  uicore::SharedSkin().SetFolder(folder);
}

bool CPaintManagerUI::ReadSkinFile(const CDuiString& path, std::string& out) {
  return uicore::SharedSkin().Read(uicore::ToQ(path), out);
}

// Registers this manager under hWnd so that FromWindow and posted notifications can find it. A
// null handle only records the name. A second manager initialised with the same handle replaces
// the first in the map.
void CPaintManagerUI::Init(HWND hWnd, const CDuiString& name) {
  hwnd_ = hWnd;
  name_ = name;
  if (hWnd) TheShared().managers[hWnd] = this;
}

// Returns null for unknown handles, including the handle of a manager that has been destroyed.
CPaintManagerUI* CPaintManagerUI::FromWindow(HWND hWnd) {
  auto& m = TheShared().managers;
  auto it = m.find(hWnd);
  return it == m.end() ? nullptr : it->second;
}

// The order matters. The root first gets the context and the manager so its subtree can resolve
// fonts, then the window settings are pushed, then the window receives the root. If hwnd_ has no
// window, the root is still kept for FindControl and Invalidate.
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  if (!root) return false;
  root_ = root;
  root->SetContext(&context_);
  root->SetManager(this, nullptr, true);
  ApplyWindowSettings();
  if (uicore::Window* w = uicore::WindowFromHandle(hwnd_)) w->SetRoot(root);
  return true;
}

// Pushes the values stored by the setters. The initial and maximum sizes are applied only when
// both sides are positive. The minimum size, caption and size box are always passed, zeros
// included. If there is no window for the handle, nothing happens.
void CPaintManagerUI::ApplyWindowSettings() {
  uicore::Window* w = uicore::WindowFromHandle(hwnd_);
  if (!w) return;
  if (initSize_.cx > 0 && initSize_.cy > 0) w->SetInitialSize(QSize(initSize_.cx, initSize_.cy));
  w->SetMinSize(QSize(minInfo_.cx, minInfo_.cy));
  if (maxInfo_.cx > 0 && maxInfo_.cy > 0) w->SetMaxSize(QSize(maxInfo_.cx, maxInfo_.cy));
  w->SetCaptionRect({caption_.left, caption_.top, caption_.right, caption_.bottom});
  w->SetSizeBox({sizeBox_.left, sizeBox_.top, sizeBox_.right, sizeBox_.bottom});
  w->SetShadow(shadow_);
}

CControlUI* CPaintManagerUI::FindControl(const CDuiString& name) const {
  return FindSubControlByName(root_, name);
}

// The core's search (containers through their items), also through the
// list rows that are out of view and so no items of their list's body.
static uicore::Element* FindNamed(QWidget* root, const QString& name) {
  // Depth-first search where the first match wins, and the node itself is checked before its
  // children.
  auto* element = qobject_cast<uicore::Element*>(root);
  if (element && element->objectName() == name) return element;
  // A list body is searched only through Rows(): null rows are skipped and the body's other
  // children are not visited.
  if (auto* body = qobject_cast<CListBodyUI*>(root)) {
    for (CControlUI* row : body->Rows())
      if (row)
        if (uicore::Element* found = FindNamed(row, name)) return found;
    return nullptr;
  }
  if (auto* container = qobject_cast<uicore::Container*>(root)) {
    for (uicore::Element* item : container->Items())
      if (uicore::Element* found = FindNamed(item, name)) return found;
    return nullptr;
  }
  // Other widgets are searched through their direct widget children in object order. Top-level
  // windows such as popups are skipped, so a name inside another window is not found here.
  for (QObject* child : root->children())
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
      if (uicore::Element* found = FindNamed(w, name)) return found;
  return nullptr;
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const CDuiString& name) const {
  // An empty name never matches. A found element that is no CControlUI gives null; the search does
  // not go on.
  if (!parent || name.IsEmpty()) return nullptr;
  return qobject_cast<CControlUI*>(FindNamed(parent, uicore::ToQ(name)));
}

void CPaintManagerUI::SendNotify(CControlUI* control, LPCTSTR type, WPARAM wParam, LPARAM lParam, bool async) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = control;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, async);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
  // The message is copied and its sender tracked by QPointer. When the task runs, the manager is
  // looked up again by handle. The task is dropped if that manager is gone or if a non-null sender
  // was deleted in the meantime; otherwise the message is delivered at once.
  if (async) {
    TNotifyUI copy = msg;
    QPointer<CControlUI> sender(msg.pSender);
    HWND hwnd = hwnd_;
    uicore::PostTask([copy, sender, hwnd]() mutable {
      CPaintManagerUI* pm = FromWindow(hwnd);
      if (!pm || (copy.pSender && !sender)) return;
      pm->SendNotify(copy, false);
    });
    return;
  }
  uicore::Window* w = uicore::WindowFromHandle(hwnd_);
  uicore::HandlerGuard guard(w);
  // A notifier may remove itself while being told: walk a copy.
  std::vector<INotifyUI*> notifiers = notifiers_;
  // Each notifier is checked against the live list before it is called, so one removed earlier in
  // the same round is skipped. Notifiers added during the round first hear the next message.
  for (INotifyUI* n : notifiers)
    if (std::find(notifiers_.begin(), notifiers_.end(), n) != notifiers_.end()) n->Notify(msg);
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
  // Null and duplicates are refused with false. The order of adding is the order of notification.
  if (!notifier || std::find(notifiers_.begin(), notifiers_.end(), notifier) != notifiers_.end()) return false;
  notifiers_.push_back(notifier);
  return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
  auto it = std::find(notifiers_.begin(), notifiers_.end(), notifier);
  if (it == notifiers_.end()) return false;
  notifiers_.erase(it);
  return true;
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) {
  if (!filter || std::find(filters_.begin(), filters_.end(), filter) != filters_.end()) return false;
  filters_.push_back(filter);
  return true;
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) {
  auto it = std::find(filters_.begin(), filters_.end(), filter);
  if (it == filters_.end()) return false;
  filters_.erase(it);
  return true;
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  // Filters are asked in order from a copy, so a filter removed during the walk is still asked
  // this time. The first one that sets handled supplies lRes and stops the rest. If none handles
  // the message, false comes back and lRes is untouched.
  std::vector<IMessageFilterUI*> filters = filters_;
  for (IMessageFilterUI* f : filters) {
    bool handled = false;
    LRESULT r = f->MessageHandler(uMsg, wParam, lParam, handled);
    if (handled) {
      lRes = r;
      return true;
    }
  }
  return false;
}

// Deletes the pointer as a MenuCmd, so only pointers allocated as MenuCmd may be passed in.
void CPaintManagerUI::DeletePtr(void* ptr) { delete static_cast<MenuCmd*>(ptr); }

// The second argument is ignored.
void CPaintManagerUI::RemoveImage(const CDuiString& path, bool) { uicore::SharedImages().Remove(uicore::ToQ(path)); }
void CPaintManagerUI::RemoveAllImages() { uicore::SharedImages().Clear(); }

// When shared is set, the font goes to the table every manager sees; otherwise only this manager's
// fonts_ gets the id.
void CPaintManagerUI::AddFont(int id, const CDuiString& face, int size, bool bold, bool underline, bool italic,
                              bool shared) {
  uicore::FontSpec spec{uicore::ToQ(face), size, bold, underline, italic};
  if (shared)
    TheShared().fonts.Add(id, spec);
  else
    fonts_.Add(id, spec);
}

void CPaintManagerUI::SetDefaultFont(const CDuiString& face, int size, bool bold, bool underline, bool italic,
                                     bool shared) {
  uicore::FontSpec spec{uicore::ToQ(face), size, bold, underline, italic};
  if (shared)
    TheShared().fonts.SetDefault(spec);
  else
    fonts_.SetDefault(spec);
}

// operator[] replaces any earlier style of the same name in the chosen map.
void CPaintManagerUI::AddStyle(const CDuiString& name, const CDuiString& value, bool shared) {
  (shared ? TheShared().styles : styles_)[name] = value;
}

// A window style shadows a shared style of the same name. A name found in neither map yields a
// reference to a function-local static, which stays valid for the whole program.
const CDuiString& CPaintManagerUI::GetStyle(const CDuiString& name) const {
  auto it = styles_.find(name);
  return it != styles_.end() ? it->second : GetSharedStyle(name);
}

const CDuiString& CPaintManagerUI::GetSharedStyle(const CDuiString& name) {
  static const CDuiString none;
  auto& s = TheShared().styles;
  auto it = s.find(name);
  return it == s.end() ? none : it->second;
}

// The kind is lower-cased, so "Button" and "button" share one entry.
void CPaintManagerUI::AddDefaultAttributeList(const CDuiString& kind, const CDuiString& list, bool shared) {
  (shared ? TheShared().defaults : defaults_)[KindKey(kind)] = list;
}

// Returns a copy, taken from the local map, then the shared map, then an empty string.
CDuiString CPaintManagerUI::GetDefaultAttributeList(const CDuiString& kind) const {
  auto it = defaults_.find(KindKey(kind));
  return it != defaults_.end() ? it->second : GetSharedDefaultAttributeList(kind);
}

CDuiString CPaintManagerUI::GetSharedDefaultAttributeList(const CDuiString& kind) {
  auto& d = TheShared().defaults;
  auto it = d.find(KindKey(kind));
  return it == d.end() ? CDuiString() : it->second;
}

void CPaintManagerUI::AddOptionGroup(const CDuiString& group, COptionUI* option) {
  // operator[] creates the group on first use. An option already in the group is not added twice.
  auto& v = groups_[group];
  if (std::find(v.begin(), v.end(), option) == v.end()) v.push_back(option);
}

void CPaintManagerUI::RemoveOptionGroup(const CDuiString& group, COptionUI* option) {
  auto it = groups_.find(group);
  if (it == groups_.end()) return;
  auto& v = it->second;
  // Removes every occurrence of the option. The group entry stays even when it becomes empty.
  v.erase(std::remove(v.begin(), v.end(), option), v.end());
}

std::vector<COptionUI*> CPaintManagerUI::GetOptionGroup(const CDuiString& group) const {
  auto it = groups_.find(group);
  return it == groups_.end() ? std::vector<COptionUI*>() : it->second;
}

// These values are only stored. They reach the window when ApplyWindowSettings runs during
// AttachDialog.
void CPaintManagerUI::SetInitSize(int cx, int cy) { initSize_ = SIZE{cx, cy}; }
void CPaintManagerUI::SetMinInfo(int cx, int cy) { minInfo_ = SIZE{cx, cy}; }
void CPaintManagerUI::SetMaxInfo(int cx, int cy) { maxInfo_ = SIZE{cx, cy}; }
void CPaintManagerUI::SetCaptionRect(RECT rc) { caption_ = rc; }
void CPaintManagerUI::SetSizeBox(RECT rc) { sizeBox_ = rc; }
// Colors go into the context that attached controls read.
void CPaintManagerUI::SetDefaultFontColor(DWORD color) { context_.defaultTextColor = DwordToColor(color); }
void CPaintManagerUI::SetDefaultDisabledColor(DWORD color) { context_.defaultDisabledColor = DwordToColor(color); }

SIZE CPaintManagerUI::GetClientSize() const {
  uicore::Window* w = uicore::WindowFromHandle(hwnd_);
  // Without a window the size is 0x0, because a default QRect has zero width and height.
  QRect r = w ? w->ClientRect() : QRect();
  return SIZE{r.width(), r.height()};
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
  if (control) control->SetFocus();
}

CControlUI* CPaintManagerUI::GetFocus() const {
  // Walks up from the application's focus widget to the first CControlUI, so focus on an inner
  // widget reports the control that owns it. Nothing limits the result to this manager's window.
  QWidget* f = QApplication::focusWidget();
  for (QWidget* w = f; w; w = w->parentWidget())
    if (auto* c = qobject_cast<CControlUI*>(w)) return c;
  return nullptr;
}

void CPaintManagerUI::Invalidate() {
  // update() only schedules a repaint of the root.
  if (root_) root_->update();
}

void CPaintManagerUI::UpdateLayout() {
  // LayoutNow lays the window out at once. The tests call this before they read geometry.
  if (uicore::Window* w = uicore::WindowFromHandle(hwnd_)) w->LayoutNow();
}

}  // namespace DuiLib
