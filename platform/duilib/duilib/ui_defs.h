// Basic types of the DuiLib-style kit: text types, notification records and
// their type names, the notify-map macros, window styles and constants.
#pragma once

#include <base/cstring.h>
#include <base/wintypes.h>

#include <cstring>
#include <unordered_map>

#include "uicore/messages.h"

namespace DuiLib {

using LPCTSTR = const char16_t*;
using TCHAR = char16_t;
using CDuiString = CString;
using STRINGorID = CString;

class CControlUI;
class CPaintManagerUI;
class CNotifyPump;

// Notification type names.
#define DUI_MSGTYPE_CLICK u"click"
#define DUI_MSGTYPE_SELECTCHANGED u"selectchanged"
#define DUI_MSGTYPE_ITEMSELECT u"itemselect"
#define DUI_MSGTYPE_ITEMCLICK u"itemclick"
#define DUI_MSGTYPE_ITEMDBCLICK u"itemdbclick"
#define DUI_MSGTYPE_TEXTCHANGED u"textchanged"
#define DUI_MSGTYPE_RETURN u"return"
#define DUI_MSGTYPE_SETFOCUS u"setfocus"
#define DUI_MSGTYPE_KILLFOCUS u"killfocus"
#define DUI_MSGTYPE_WINDOWINIT u"windowinit"
#define DUI_MSGTYPE_DROPDOWN u"dropdown"
#define DUI_MSGTYPE_MENU u"menu"
#define DUI_MSGTYPE_TREEITEMRCLICK u"treeitemrclick"
#define DUI_MSGTYPE_TREEITEMDBCLICK u"treeitemdbclick"
#define DUI_MSGTYPE_VALUECHANGED u"valuechanged"
#define DUI_MSGTYPE_TIMER u"timer"
#define DUI_MSGTYPE_TABSELECT u"tabselect"

#ifndef _T
// Guarded so an existing definition wins; otherwise it pastes the u prefix onto a literal, so
// _T("ok") becomes u"ok", a char16_t text that fits LPCTSTR.
#define _T(x) u##x
#endif
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// The record every INotifyUI::Notify receives. sType holds one of the DUI_MSGTYPE names.
// CNotifyPump::NotifyPump uses sVirtualWnd to route the message to a virtual window before the
// class maps.
struct TNotifyUI {
  CDuiString sType;
  CDuiString sVirtualWnd;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

// CPaintManagerUI::MessageHandler runs these filters and returns true when one of them sets
// bHandled.
class IMessageFilterUI {
 public:
  virtual ~IMessageFilterUI() = default;
  virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  // A control for a class name the kit does not know; null lets the kit decide.
  virtual CControlUI* CreateControl(LPCTSTR pstrClass) = 0;
};

// Notify maps: a static table per class of (type, control name, handler),
// searched from the class to its bases.
struct DUI_MSGMAP_ENTRY {
  // DUI_ON_MSGTYPE entries store an empty control name here, while DUI_ON_MSGTYPE_CTRNAME entries
  // store the given name. The terminating entry built by DUI_END_MESSAGE_MAP has all three members
  // null.
  const char16_t* sMsgType;
  const char16_t* sCtrlName;
  // Each macro entry fills this with a captureless lambda, which converts to a plain function
  // pointer. The lambda casts the pump back to ThisClass before calling the member.
  void (*pfn)(CNotifyPump*, TNotifyUI&);
};
struct DUI_MSGMAP {
  // Points at the base class's GetThisMessageMap, so a search can move from a class's table to its
  // bases'.
  const DUI_MSGMAP* (*pfnGetBaseMap)();
  const DUI_MSGMAP_ENTRY* lpEntries;
};

// Opens a public section. The GetMessageMap override lets CNotifyPump reach the map of the most
// derived class through a base pointer.
#define DUI_DECLARE_MESSAGE_MAP()                              \
 public:                                                       \
  static const DuiLib::DUI_MSGMAP* GetThisMessageMap();        \
  const DuiLib::DUI_MSGMAP* GetMessageMap() const override;

// Defines the ThisClass alias that the DUI_ON_ macros cast to, so entries only compile between
// this macro and DUI_END_MESSAGE_MAP. The function-local statics are built once, on the first
// call.
#define DUI_BEGIN_MESSAGE_MAP(theClass, baseClass)                                       \
  const DuiLib::DUI_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const DuiLib::DUI_MSGMAP* theClass::GetThisMessageMap() {                              \
    using ThisClass = theClass;                                                          \
    static const DuiLib::DUI_MSGMAP* (*const baseMap)() = &baseClass::GetThisMessageMap; \
    static const DuiLib::DUI_MSGMAP_ENTRY entries[] = {
#define DUI_ON_MSGTYPE(msgtype, memberFxn) \
  {msgtype, u"", [](DuiLib::CNotifyPump* p, DuiLib::TNotifyUI& m) { static_cast<ThisClass*>(p)->memberFxn(m); }},
#define DUI_ON_MSGTYPE_CTRNAME(msgtype, ctrname, memberFxn) \
  {msgtype, ctrname, [](DuiLib::CNotifyPump* p, DuiLib::TNotifyUI& m) { static_cast<ThisClass*>(p)->memberFxn(m); }},
#define DUI_ON_CLICK_CTRNAME(ctrname, memberFxn) DUI_ON_MSGTYPE_CTRNAME(DUI_MSGTYPE_CLICK, ctrname, memberFxn)
#define DUI_ON_SELECTCHANGED_CTRNAME(ctrname, memberFxn) \
  DUI_ON_MSGTYPE_CTRNAME(DUI_MSGTYPE_SELECTCHANGED, ctrname, memberFxn)
// Closes the entries array with the null terminator and pairs it with the base map. It returns the
// address of a function-local static, which stays valid for the whole run.
#define DUI_END_MESSAGE_MAP()                                \
  {nullptr, nullptr, nullptr}                                \
  }                                                          \
  ;                                                          \
  static const DuiLib::DUI_MSGMAP map = {baseMap, entries};  \
  return &map;                                               \
  }

// Resource kinds of CPaintManagerUI::SetResourceType.
enum UILIB_RESOURCETYPE { UILIB_FILE = 1, UILIB_ZIP = 2, UILIB_RESOURCE = 3, UILIB_ZIPRESOURCE = 4 };

// Window styles and creation values; the kit reads only the topmost bit.
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000u;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000u;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000u;
constexpr DWORD WS_EX_TOPMOST = 0x00000008u;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080u;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100u;
// 0x96C80000 is WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS |
// WS_CLIPCHILDREN. UI_WNDSTYLE_FRAME below is WS_VISIBLE | WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS |
// WS_CLIPCHILDREN, without the popup bit.
constexpr DWORD UI_WNDSTYLE_DIALOG = 0x96C80000u;
constexpr DWORD UI_WNDSTYLE_FRAME = 0x16CF0000u;
// Converting 0x80000000 to int gives the most negative int on two's-complement targets.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

constexpr UINT WM_CREATE = uicore::kWmCreate;
constexpr UINT WM_DESTROY = uicore::kWmDestroy;
constexpr UINT WM_SIZE = uicore::kWmSize;
constexpr UINT WM_CLOSE = uicore::kWmClose;
constexpr UINT WM_KEYDOWN = uicore::kWmKeyDown;
constexpr UINT WM_TIMER = uicore::kWmTimer;
constexpr UINT WM_SYSCOMMAND = uicore::kWmSysCommand;
constexpr UINT WM_NCLBUTTONDBLCLK = uicore::kWmNcLButtonDblClk;
constexpr UINT WM_USER = uicore::kWmUser;
// A menu reports its chosen item with this message (wParam: MenuCmd*).
constexpr UINT WM_MENUCLICK = WM_USER + 3;
constexpr WPARAM SC_MINIMIZE = uicore::kScMinimize;
constexpr WPARAM SC_MAXIMIZE = uicore::kScMaximize;
constexpr WPARAM SC_RESTORE = uicore::kScRestore;
constexpr WPARAM SC_CLOSE = uicore::kScClose;
constexpr int VK_ESCAPE = uicore::kVkEscape;
constexpr int VK_RETURN = uicore::kVkReturn;
constexpr int IDOK = uicore::kIdOk;
constexpr int IDCANCEL = uicore::kIdCancel;

// Text style flags of CRenderEngine::DrawText and labels.
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// Name -> pointer table (the original's string hash map).
class CStdStringPtrMap {
 public:
  // nSize only reserves buckets; it does not cap the number of entries.
  explicit CStdStringPtrMap(int nSize = 83) { map_.reserve(static_cast<size_t>(nSize)); }
  void Resize(int nSize = 83) { map_.reserve(static_cast<size_t>(nSize)); }
  // The second parameter is ignored. A key stored with a null value reads the same as a missing
  // key.
  void* Find(const CDuiString& key, bool = true) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : it->second;
  }
  // Because emplace keeps an existing entry, a duplicate key leaves the old pointer in place and
  // returns false.
  bool Insert(const CDuiString& key, void* pData) { return map_.emplace(key, pData).second; }
  // Inserts or overwrites and returns the previous pointer, or null when the key was new.
  void* Set(const CDuiString& key, void* pData) {
    void* old = Find(key);
    map_[key] = pData;
    return old;
  }
  // True only when the key was present.
  bool Remove(const CDuiString& key) { return map_.erase(key) != 0; }
  void RemoveAll() { map_.clear(); }
  int GetSize() const { return static_cast<int>(map_.size()); }

 private:
  std::unordered_map<CDuiString, void*> map_;
};

// Case-insensitive and exact comparison of wide texts (0 when equal).
int CompareNoCase(LPCTSTR a, LPCTSTR b);
int CompareText(LPCTSTR a, LPCTSTR b);

}  // namespace DuiLib
