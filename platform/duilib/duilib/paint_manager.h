// CPaintManagerUI: the per-window manager of the kit (root control, fonts,
// styles, defaults, notifiers, message filters, option groups) and the
// process-wide skin settings (instance, resource path, type and zip, shared
// fonts, styles and defaults, the image cache).
#pragma once

#include <QString>
#include <map>
#include <vector>

#include "duilib/ui_defs.h"
#include "uicore/element.h"
#include "uicore/fonts.h"
#include "uicore/window_shadow.h"

namespace DuiLib {

class COptionUI;

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // Process-wide skin settings.
  static void SetInstance(HINSTANCE hInst);
  static HINSTANCE GetInstance();
  // The executable's folder with a trailing "/".
  static CDuiString GetInstancePath();
  static void SetResourcePath(const CDuiString& path);
  static CDuiString GetResourcePath();
  static void SetResourceType(int type);
  static int GetResourceType();
  // The zip held in memory (copied); false when the bytes are not a zip.
  static bool SetResourceZip(const void* data, unsigned int len, const CDuiString& password = CDuiString());
  // A zip file, relative to the resource path or absolute.
  static bool SetResourceZip(const CDuiString& zipPath, bool cached = false, const CDuiString& password = CDuiString());
  static bool HasResourceZip();
  static void SetAllDPI(int dpi);
  // Releases the shared skin: zip, id map, shared fonts, styles, defaults, images.
  static void Term();
  // Reads a skin file (relative to the zip or the resource path, or absolute).
  static bool ReadSkinFile(const CDuiString& path, std::string& out);

  void Init(HWND hWnd, const CDuiString& name = CDuiString());
  HWND GetPaintWindow() const { return hwnd_; }
  CDuiString GetName() const { return name_; }
  // The manager of a window, null when it has none.
  static CPaintManagerUI* FromWindow(HWND hWnd);

  bool AttachDialog(CControlUI* root);
  CControlUI* GetRoot() const { return root_; }
  CControlUI* FindControl(const CDuiString& name) const;
  CControlUI* FindSubControlByName(CControlUI* parent, const CDuiString& name) const;

  void SendNotify(CControlUI* control, LPCTSTR type, WPARAM wParam = 0, LPARAM lParam = 0, bool async = false);
  void SendNotify(TNotifyUI& msg, bool async = false);
  bool AddNotifier(INotifyUI* notifier);
  bool RemoveNotifier(INotifyUI* notifier);
  bool AddMessageFilter(IMessageFilterUI* filter);
  bool RemoveMessageFilter(IMessageFilterUI* filter);
  // Runs the message filters; true when one handled the message.
  bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

  // Releases a record the kit handed out (a menu's MenuCmd).
  void DeletePtr(void* ptr);
  // Drops an image from the cache so the file is read again.
  void RemoveImage(const CDuiString& path, bool shared = false);
  void RemoveAllImages();

  // Fonts by id; shared ones are seen by every window.
  void AddFont(int id, const CDuiString& face, int size, bool bold, bool underline, bool italic, bool shared = false);
  void SetDefaultFont(const CDuiString& face, int size, bool bold, bool underline, bool italic, bool shared = false);
  bool HasFont(int id) const { return fonts_.Has(id); }
  const uicore::FontTable& Fonts() const { return fonts_; }
  uicore::FontSpec GetFontSpec(int id) const { return fonts_.Spec(id); }

  // Styles ("style=") and per-kind default attribute lists.
  void AddStyle(const CDuiString& name, const CDuiString& value, bool shared = false);
  // Empty when there is no such style.
  const CDuiString& GetStyle(const CDuiString& name) const;
  static const CDuiString& GetSharedStyle(const CDuiString& name);
  static CDuiString GetSharedDefaultAttributeList(const CDuiString& kind);
  void AddDefaultAttributeList(const CDuiString& kind, const CDuiString& list, bool shared = false);
  CDuiString GetDefaultAttributeList(const CDuiString& kind) const;

  // Option groups: the options of one group in this window.
  void AddOptionGroup(const CDuiString& group, COptionUI* option);
  void RemoveOptionGroup(const CDuiString& group, COptionUI* option);
  std::vector<COptionUI*> GetOptionGroup(const CDuiString& group) const;

  // Window settings from the layout's Window element.
  void SetInitSize(int cx, int cy);
  SIZE GetInitSize() const { return initSize_; }
  void SetMinInfo(int cx, int cy);
  void SetMaxInfo(int cx, int cy);
  SIZE GetMinInfo() const { return minInfo_; }
  void SetCaptionRect(RECT rc);
  RECT GetCaptionRect() const { return caption_; }
  void SetSizeBox(RECT rc);
  RECT GetSizeBox() const { return sizeBox_; }
  void SetRoundCorner(int cx, int cy) { round_ = {cx, cy}; }
  // The window's drop shadow, drawn outside it (showshadow, shadowsize,
  // shadowposition, shadowcolor).
  void SetShadow(const uicore::ShadowLook& look) { shadow_ = look; }
  const uicore::ShadowLook& GetShadow() const { return shadow_; }
  void SetDefaultFontColor(DWORD color);
  void SetDefaultDisabledColor(DWORD color);
  SIZE GetClientSize() const;

  void SetFocus(CControlUI* control);
  CControlUI* GetFocus() const;
  void Invalidate();
  // Lays the window out now (tests and size queries).
  void UpdateLayout();

  const uicore::SkinContext* Context() const { return &context_; }

 private:
  void ApplyWindowSettings();

  HWND hwnd_ = nullptr;
  CDuiString name_;
  CControlUI* root_ = nullptr;
  std::vector<INotifyUI*> notifiers_;
  std::vector<IMessageFilterUI*> filters_;
  uicore::FontTable fonts_;
  std::map<CDuiString, CDuiString> styles_;
  std::map<CDuiString, CDuiString> defaults_;
  std::map<CDuiString, std::vector<COptionUI*>> groups_;
  SIZE initSize_, minInfo_, maxInfo_, round_;
  RECT caption_, sizeBox_;
  uicore::ShadowLook shadow_;
  uicore::SkinContext context_;
};

}  // namespace DuiLib
