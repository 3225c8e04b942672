/*
 * Window wraps the core window in the kit's types: lookup by name, rectangles as edges, a back
 * buffer sized to the client area, and message filters run after each message. WindowImplBase
 * builds a window from the subclass's skin folder and file: it reads the layout, creates the host,
 * applies the layout's window attributes, builds the root, wires the caption buttons and then
 * calls InitWindow. The final message deletes the object, so such windows must be created with
 * new.
 */
#include "ui/window_impl_base.h"

#include <algorithm>

#include "ui/builder.h"
#include "ui/global_manager.h"
#include "uicore/attr_list.h"

namespace ui {

Window::Window() = default;
Window::~Window() = default;

// Null when no root is built or the named element is not a kit Control.
Control* Window::FindControl(const std::wstring& name) const {
  if (!Root()) return nullptr;
  return dynamic_cast<Control*>(uicore::FindElement(Root(), QString::fromStdWString(name)));
}

void Window::AddMessageFilter(IUIMessageFilter* filter) {
  // Null and repeated filters are ignored, so each runs at most once per message.
  if (filter && std::find(filters_.begin(), filters_.end(), filter) == filters_.end()) filters_.push_back(filter);
}

void Window::RemoveMessageFilter(IUIMessageFilter* filter) {
  filters_.erase(std::remove(filters_.begin(), filters_.end(), filter), filters_.end());
}

void Window::SetCaptionRect(const UiRect& c) { uicore::Window::SetCaptionRect({c.left, c.top, c.right, c.bottom}); }

UiRect Window::GetWindowRect() const {
  QRect r = WindowRect();
  // Width and height become one-past edges, e.g. left 10 and width 200 give right 210.
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void Window::SetPos(const UiRect& rect, bool, UINT) {
  // Moves then resizes; the two flags are ignored.
  MoveTo(rect.left, rect.top);
  ResizeTo(rect.GetWidth(), rect.GetHeight());
}

void Window::SetWindowTitle(const std::wstring& title) { SetTitle(QString::fromStdWString(title)); }
std::wstring Window::GetWindowTitle() const { return Title().toStdWString(); }

QImage& Window::BackBuffer() {
  QSize size = ClientRect().size();
  // Reallocated only when the client size changes; the new image starts with undefined pixels, so
  // a resize drops what was drawn.
  if (backBuffer_.size() != size) backBuffer_ = QImage(size, QImage::Format_RGB32);
  return backBuffer_;
}

void Window::Close(UINT result) {
  // Nothing happens for a window no longer alive; the result travels in wParam.
  if (IsAlive()) Send(kWmClose, result, 0);
}

LRESULT Window::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (msg == kWmClose)
    uicore::Window::Close(wp ? int(wp) : kIdCancel);
  else
    result = uicore::Window::HandleMessage(msg, wp, lp);
  // Filters run after the window's own handling, and their result is discarded here.
  RunFilters(msg, wp, lp);
  return result;
}

LRESULT Window::RunFilters(UINT msg, WPARAM wp, LPARAM lp) {
  // A filter may remove itself while running.
  std::vector<IUIMessageFilter*> now = filters_;
  bool handled = false;
  LRESULT result = 0;
  for (IUIMessageFilter* filter : now) {
    result = filter->FilterMessage(msg, wp, lp, handled);
    // A filter that sets handled stops the later ones for this message.
    if (handled) break;
  }
  return result;
}

WindowImplBase::WindowImplBase() = default;
WindowImplBase::~WindowImplBase() = default;

HWND WindowImplBase::Create(HWND parent, const std::wstring& windowName, UINT, UINT, bool, const UiRect& rect) {
  const std::wstring folder = GetSkinFolder();
  // Set before building so images resolved while building and in InitWindow look in this window's
  // folder.
  GlobalManager::SetCurrentSkinFolder(folder);
  SetSkinFolder(folder);
  std::string xml;
  // The layout path is relative to the theme folder, e.g. "msgbox/msgbox.xml".
  if (!GlobalManager::ReadSkinFile(folder + L"/" + GetSkinFile(), xml)) return nullptr;
  std::unique_ptr<uicore::XmlNode> layout = uicore::ParseXml(xml);
  // A layout without elements fails before any host window exists.
  if (!layout || layout->children.empty()) return nullptr;

  HWND hwnd = CreateHost(parent, QString::fromStdWString(windowName));
  if (!hwnd) return nullptr;
  SetClassName(QString::fromStdWString(GetWindowClassName()));
  if (layout->HasAttr("size")) SetInitialSize(uicore::ParseSize(layout->Attr("size")));
  if (layout->HasAttr("mininfo")) SetMinSize(uicore::ParseSize(layout->Attr("mininfo")));
  if (layout->HasAttr("caption")) uicore::Window::SetCaptionRect(uicore::ParseEdges(layout->Attr("caption")));
  if (layout->HasAttr("sizebox")) SetSizeBox(uicore::ParseEdges(layout->Attr("sizebox")));
  // Windows carry the client's drop shadow unless the layout says otherwise.
  if (!layout->HasAttr("shadowattached") || uicore::ParseBool(layout->Attr("shadowattached")))
    SetShadow(uicore::ShadowLook{3, QPoint(1, 1), QColor(0x33, 0x33, 0x33)});

  // The subclass's CreateControl gets each element name first; the program's factory gets only
  // those it returns null for.
  ControlFactory factory = [this](const std::wstring& kind) {
    Control* own = CreateControl(kind);
    return own ? own : GlobalManager::CreateControl(kind);
  };
  for (const auto& node : layout->children) {
    // Only the first child that builds becomes root; later siblings are ignored, and with none
    // FindControl always gives null.
    if (Control* root = BuildControl(*node, factory)) {
      SetRoot(root);
      break;
    }
  }
  // An empty rectangle keeps the size from the layout.
  if (!rect.IsEmpty()) SetPos(rect, false, 0);
  // Wired before InitWindow, whose own click callbacks then run after these; these return true, so
  // the later ones still run.
  WireCaptionButtons();
  InitWindow();
  return hwnd;
}

void WindowImplBase::WireCaptionButtons() {
  auto wire = [this](const wchar_t* name, std::function<void()> action) {
    if (Control* button = FindControl(name))
      button->AttachClick(ToWeakCallback([action](EventArgs*) {
        action();
        return true;
      }));
  };
  wire(L"minbtn", [this] { Minimize(); });
  wire(L"maxbtn", [this] { Maximize(); });
  wire(L"restorebtn", [this] { Restore(); });
  wire(L"closebtn", [this] { Close(kIdCancel); });
}

LRESULT WindowImplBase::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // The handlers set this flag, but it does not change which path runs.
  BOOL handled = 1;
  LRESULT result = 0;
  if (msg == kWmClose) {
    result = OnClose(msg, wp, lp, handled);
  } else if (msg == kWmSize) {
    result = OnSize(msg, wp, lp, handled);
  } else {
    result = uicore::Window::HandleMessage(msg, wp, lp);
  }
  RunFilters(msg, wp, lp);
  return result;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  bHandled = 1;
  uicore::Window::Close(wParam ? int(wParam) : kIdCancel);
  return 0;
}

LRESULT WindowImplBase::OnSize(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  // The maximize and restore buttons take turns.
  Control* maxButton = FindControl(L"maxbtn");
  Control* restoreButton = FindControl(L"restorebtn");
  // Only maximize and restore switch the buttons; minimizing leaves them as they were.
  if (maxButton && restoreButton && (wParam == kSizeMaximized || wParam == kSizeRestored)) {
    maxButton->SetVisible(wParam != kSizeMaximized);
    restoreButton->SetVisible(wParam == kSizeMaximized);
  }
  bHandled = 1;
  // The size message still reaches the core after the buttons are switched.
  return uicore::Window::HandleMessage(msg, wParam, lParam);
}

// No pointer to the window may be used after this.
void WindowImplBase::OnFinalMessage() { delete this; }

}  // namespace ui
