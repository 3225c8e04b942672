// CDialogBuilder: builds a control tree from a layout (a skin id, a path in
// the skin, or XML text). The Window element's attributes, fonts, styles,
// defaults and includes go to the paint manager; unknown attributes and
// elements are ignored; class names the kit does not know are asked of the
// callback.
#pragma once

#include "duilib/control.h"

namespace uicore {
struct XmlNode;
}

namespace DuiLib {

class CDialogBuilder {
 public:
  // Null when the layout cannot be read or parsed or holds no control.
  CControlUI* Create(STRINGorID xml, LPCTSTR type = nullptr, IDialogBuilderCallback* pCallback = nullptr,
                     CPaintManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);
  // Why the last Create failed (for logs and tests).
  const CDuiString& GetLastError() const { return error_; }

  // A control of the kit by its layout name ("Button", "TreeView"); null
  // for unknown names.
  static CControlUI* CreateBuiltin(const CDuiString& className);

 private:
  bool LoadFile(const CDuiString& nameOrId, std::string& bytes);
  void ApplyWindowNode(const uicore::XmlNode& node, CPaintManagerUI* pm);
  bool ApplyResourceNode(const uicore::XmlNode& node, CPaintManagerUI* pm, int depth);
  CControlUI* BuildControls(const uicore::XmlNode& node, CControlUI* parent, CPaintManagerUI* pm, int depth);
  CControlUI* BuildOne(const uicore::XmlNode& node, CControlUI* parent, CPaintManagerUI* pm, int depth);

  IDialogBuilderCallback* callback_ = nullptr;
  CDuiString error_;
};

}  // namespace DuiLib
