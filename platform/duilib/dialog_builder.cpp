/*
 * Builds CControlUI trees from XML layouts. Create takes the layout inline when the text starts
 * with '<' and otherwise reads it through the resource manager. For a Window root it applies the
 * window attributes and resource children to the paint manager, then builds the first control
 * child. BuildOne creates a control by class name, from the built-in table or the callback, builds
 * its children, applies default and then node attributes, and attaches it to its parent. Include
 * elements load other files up to kMaxIncludeDepth levels, and fonts, styles and defaults go to
 * the given manager or to shared tables.
 */
#include "duilib/dialog_builder.h"

#include <functional>

#include "duilib/combo.h"
#include "duilib/containers.h"
#include "duilib/edit.h"
#include "duilib/label.h"
#include "duilib/list.h"
#include "duilib/menu.h"
#include "duilib/paint_manager.h"
#include "duilib/resource_manager.h"
#include "duilib/tree.h"
#include "uicore/attr_list.h"
#include "uicore/color.h"
#include "uicore/qtext.h"
#include "uicore/xml_node.h"

namespace DuiLib {

using uicore::FromQ;
using uicore::ToQ;

namespace {

// Includes nested this deep are skipped: ApplyResourceNode returns false and BuildOne returns
// null.
constexpr int kMaxIncludeDepth = 16;

// Elements with these names are never built as controls.
bool IsResourceNode(const uicore::XmlNode& n) {
  return n.IsNamed("Font") || n.IsNamed("Style") || n.IsNamed("Default") || n.IsNamed("Image") ||
         n.IsNamed("Include") || n.IsNamed("Res");
}

bool AttrBool(const uicore::XmlNode& n, const char* key) { return uicore::ParseBool(n.Attr(key)); }

}  // namespace

// Names match regardless of case. Each call returns a new control, or null for unknown names so
// the caller can ask its callback.
CControlUI* CDialogBuilder::CreateBuiltin(const CDuiString& className) {
  using Factory = std::function<CControlUI*()>;
  static const std::pair<const char16_t*, Factory> kControls[] = {
      {u"Control", [] { return new CControlUI; }},
      {u"Container", [] { return new CContainerUI; }},
      {u"VerticalLayout", [] { return new CVerticalLayoutUI; }},
      {u"HorizontalLayout", [] { return new CHorizontalLayoutUI; }},
      {u"TabLayout", [] { return new CTabLayoutUI; }},
      {u"TileLayout", [] { return new CTileLayoutUI; }},
      {u"Label", [] { return new CLabelUI; }},
      {u"Text", [] { return new CTextUI; }},
      {u"Button", [] { return new CButtonUI; }},
      {u"Option", [] { return new COptionUI; }},
      {u"CheckBox", [] { return new CCheckBoxUI; }},
      {u"Progress", [] { return new CProgressUI; }},
      {u"Edit", [] { return new CEditUI; }},
      {u"RichEdit", [] { return new CRichEditUI; }},
      {u"Combo", [] { return new CComboUI; }},
      {u"List", [] { return new CListUI; }},
      {u"ListHeader", [] { return new CListHeaderUI; }},
      {u"ListHeaderItem", [] { return new CListHeaderItemUI; }},
      {u"ListLabelElement", [] { return new CListLabelElementUI; }},
      {u"ListContainerElement", [] { return new CListContainerElementUI; }},
      {u"TreeView", [] { return new CTreeViewUI; }},
      {u"TreeNode", [] { return new CTreeNodeUI; }},
      {u"Menu", [] { return new CMenuUI; }},
      {u"MenuElement", [] { return new CMenuElementUI; }},
  };
  for (const auto& [name, make] : kControls)
    if (className.CompareNoCase(name) == 0) return make();
  return nullptr;
}

// The name or id is resolved to a path by the resource manager; the function returns false when
// the file cannot be read.
bool CDialogBuilder::LoadFile(const CDuiString& nameOrId, std::string& bytes) {
  CDuiString path = CResourceManager::GetInstance()->ResolveXml(nameOrId);
  return CPaintManagerUI::ReadSkinFile(path, bytes);
}

CControlUI* CDialogBuilder::Create(STRINGorID xml, LPCTSTR, IDialogBuilderCallback* pCallback,
                                   CPaintManagerUI* pManager, CControlUI* pParent) {
  // The callback is kept for BuildOne, the second argument is unused, and error_ is reset on every
  // call.
  callback_ = pCallback;
  error_.Empty();
  std::string bytes;
  // Text starting with '<' is the layout itself, for example "<Button text=\"OK\"/>".
  if (!xml.IsEmpty() && xml[0] == u'<') {
    bytes = xml.ToUtf8();
  } else if (!LoadFile(xml, bytes)) {
    error_ = CDuiString(u"cannot read layout ") + xml;
    return nullptr;
  }
  QString parseError;
  auto root = uicore::ParseXml(bytes, &parseError);
  if (!root) {
    error_ = CDuiString(u"bad layout ") + xml + u": " + FromQ(parseError);
    return nullptr;
  }
  CControlUI* result = nullptr;
  // Window attributes are applied only when there is a manager. Resource children are applied in
  // document order even after the result exists, but only the first child that builds becomes the
  // result and later control children are skipped.
  if (root->IsNamed("Window")) {
    if (pManager) ApplyWindowNode(*root, pManager);
    for (const auto& child : root->children) {
      if (IsResourceNode(*child)) {
        ApplyResourceNode(*child, pManager, 0);
      } else if (!result) {
        result = BuildOne(*child, pParent, pManager, 0);
      }
    }
  } else {
    result = BuildOne(*root, pParent, pManager, 0);
  }
  // Only a missing control sets this message; an earlier read or parse error is kept.
  if (!result && error_.IsEmpty()) error_ = CDuiString(u"no control in layout ") + xml;
  return result;
}

void CDialogBuilder::ApplyWindowNode(const uicore::XmlNode& node, CPaintManagerUI* pm) {
  // The shadow is set once after all attributes, so attribute order does not matter. Without
  // showshadow true, shadow attributes have no effect, and the size stays 0 unless shadowsize
  // gives a non-negative value.
  bool showShadow = false;
  uicore::ShadowLook shadow;
  shadow.size = 0;
  for (const auto& [key, value] : node.attributes) {
    const QString k = key.toLower();
    if (k == "showshadow") {
      showShadow = uicore::ParseBool(value);
    } else if (k == "shadowsize") {
      shadow.size = std::max(0, value.toInt());
    } else if (k == "shadowposition") {
      const QSize at = uicore::ParseSize(value);
      shadow.offset = QPoint(at.width(), at.height());
    } else if (k == "shadowcolor") {
      shadow.color = uicore::ParseColor(value);
    } else if (k == "size") {
      QSize s = uicore::ParseSize(value);
      pm->SetInitSize(s.width(), s.height());
    } else if (k == "mininfo") {
      QSize s = uicore::ParseSize(value);
      pm->SetMinInfo(s.width(), s.height());
    } else if (k == "maxinfo") {
      QSize s = uicore::ParseSize(value);
      pm->SetMaxInfo(s.width(), s.height());
    } else if (k == "caption") {
      uicore::Edges e = uicore::ParseEdges(value);
      pm->SetCaptionRect(RECT{e.left, e.top, e.right, e.bottom});
    } else if (k == "sizebox") {
      uicore::Edges e = uicore::ParseEdges(value);
      pm->SetSizeBox(RECT{e.left, e.top, e.right, e.bottom});
    } else if (k == "roundcorner") {
      QSize s = uicore::ParseSize(value);
      pm->SetRoundCorner(s.width(), s.height());
    } else if (k == "defaultfontcolor") {
      pm->SetDefaultFontColor(ColorToDword(uicore::ParseColor(value)));
    } else if (k == "disabledfontcolor") {
      pm->SetDefaultDisabledColor(ColorToDword(uicore::ParseColor(value)));
    }
  }
  if (showShadow) pm->SetShadow(shadow);
}

// Returns false only when an Include fails; unknown or Image nodes return true.
bool CDialogBuilder::ApplyResourceNode(const uicore::XmlNode& node, CPaintManagerUI* pm, int depth) {
  const bool shared = AttrBool(node, "shared");
  if (node.IsNamed("Font")) {
    const CDuiString face = FromQ(node.Attr("name"));
    const int size = node.Attr("size").toInt();
    const bool bold = AttrBool(node, "bold"), underline = AttrBool(node, "underline"), italic = AttrBool(node, "italic");
    const bool hasId = node.HasAttr("id");
    // Without a manager (a shared skin file read on its own) fonts are shared.
    CPaintManagerUI scratch;
    // scratch is a local manager used only when pm is null, so the shared tables can be reached
    // through member calls; it is destroyed on return.
    CPaintManagerUI* target = pm ? pm : &scratch;
    // A font with both id and default="true" is registered under its id and also becomes the
    // default.
    if (hasId) target->AddFont(node.Attr("id").toInt(), face, size, bold, underline, italic, shared || !pm);
    if (AttrBool(node, "default")) target->SetDefaultFont(face, size, bold, underline, italic, shared || !pm);
    return true;
  }
  if (node.IsNamed("Style")) {
    CDuiString name = FromQ(node.Attr("name")), value = FromQ(node.Attr("value"));
    // A temporary manager with the shared flag set stores the style in the shared table when there
    // is no window.
    if (pm)
      pm->AddStyle(name, value, shared);
    else
      CPaintManagerUI().AddStyle(name, value, true);
    return true;
  }
  if (node.IsNamed("Default")) {
    CDuiString name = FromQ(node.Attr("name")), value = FromQ(node.Attr("value"));
    if (pm)
      pm->AddDefaultAttributeList(name, value, shared);
    else
      CPaintManagerUI().AddDefaultAttributeList(name, value, true);
    return true;
  }
  if (node.IsNamed("Res")) {
    // Res only groups resources, so its children stay at the same include depth.
    for (const auto& child : node.children)
      if (IsResourceNode(*child)) ApplyResourceNode(*child, pm, depth);
    return true;
  }
  if (node.IsNamed("Include")) {
    if (depth >= kMaxIncludeDepth) return false;
    std::string bytes;
    if (!LoadFile(FromQ(node.Attr("source")), bytes)) return false;
    auto root = uicore::ParseXml(bytes);
    if (!root) return false;
    // Here only the included file's resources and Window attributes are used; its controls are
    // ignored.
    if (root->IsNamed("Window") && pm) ApplyWindowNode(*root, pm);
    for (const auto& child : root->children)
      if (IsResourceNode(*child)) ApplyResourceNode(*child, pm, depth + 1);
    return true;
  }
  return true;  // Image declarations: images load when drawn.
}

// Returns the last child that built, or null when none did.
CControlUI* CDialogBuilder::BuildControls(const uicore::XmlNode& node, CControlUI* parent, CPaintManagerUI* pm,
                                          int depth) {
  CControlUI* last = nullptr;
  for (const auto& child : node.children)
    if (CControlUI* c = BuildOne(*child, parent, pm, depth)) last = c;
  return last;
}

static void AddToParent(CControlUI* parent, CControlUI* control) {
  // Parents that answer "Container" go through CContainerUI::Add, which passes the manager down;
  // other parents use the base container Add directly.
  if (auto* container = static_cast<CContainerUI*>(parent->GetInterface(u"Container")))
    container->Add(control);
  else
    parent->uicore::Container::Add(control);
}

CControlUI* CDialogBuilder::BuildOne(const uicore::XmlNode& node, CControlUI* parent, CPaintManagerUI* pm, int depth) {
  if (node.IsNamed("Include")) {
    if (depth >= kMaxIncludeDepth) return nullptr;
    std::string bytes;
    if (!LoadFile(FromQ(node.Attr("source")), bytes)) return nullptr;
    auto root = uicore::ParseXml(bytes);
    if (!root) return nullptr;
    // Missing, zero, negative or non-numeric counts become 1. With count="3" the file is parsed
    // once and its subtree built three times, and its resources are applied three times too.
    const int count = std::max(1, node.HasAttr("count") ? node.Attr("count").toInt() : 1);
    CControlUI* last = nullptr;
    for (int i = 0; i < count; ++i) {
      if (root->IsNamed("Window")) {
        for (const auto& child : root->children) {
          if (IsResourceNode(*child))
            ApplyResourceNode(*child, pm, depth + 1);
          else if (CControlUI* c = BuildOne(*child, parent, pm, depth + 1))
            last = c;
        }
      } else if (CControlUI* c = BuildOne(*root, parent, pm, depth + 1)) {
        last = c;
      }
    }
    return last;
  }
  // Resource nodes placed among controls are applied but produce no control.
  if (IsResourceNode(node)) {
    ApplyResourceNode(node, pm, depth);
    return nullptr;
  }
  const CDuiString className = FromQ(node.name);
  CControlUI* control = CreateBuiltin(className);
  // The callback is asked only for names missing from the built-in table, so it cannot replace
  // built-in classes.
  if (!control && callback_) control = callback_->CreateControl(className.GetString());
  // An unknown class is skipped together with its whole subtree.
  if (!control) return nullptr;
  // The manager is set before children and attributes so that style and default lookups in
  // SetAttribute can reach it.
  control->SetManager(pm, parent, false);
  // Children are built and attached before this control's own attributes are applied.
  BuildControls(node, control, pm, depth);
  CDuiString defaults = pm ? pm->GetDefaultAttributeList(className) : CPaintManagerUI::GetSharedDefaultAttributeList(className);
  // Defaults are applied first so the node's own attributes override them; for example, a default
  // textcolor for Button yields to a textcolor on the element.
  if (!defaults.IsEmpty()) control->ApplyAttributeList(defaults);
  for (const auto& [key, value] : node.attributes) control->SetAttribute(FromQ(key), FromQ(value));
  // Attaching happens last, after the control and its subtree are fully configured.
  if (parent) AddToParent(parent, control);
  return control;
}

}  // namespace DuiLib
