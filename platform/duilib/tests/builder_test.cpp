// Building layouts: the id map, include chains, fonts, styles, defaults,
// unknown elements and attributes, and custom control classes.
#include "kit_fixture.h"

namespace kittest {

TEST_F(KitTest, IdMapAcceptsBothSpellingsAndNamesThatAreNoIds) {
  CResourceManager* rm = CResourceManager::GetInstance();
  EXPECT_EQ(rm->GetXmlPath(u"XML_STYLE"), CDuiString(u"Style.xml"));  // spelled Xml
  EXPECT_EQ(rm->GetXmlPath(u"XML_FONT"), CDuiString(u"Font.xml"));
  EXPECT_TRUE(rm->GetXmlPath(u"NO_SUCH_ID").IsEmpty());
  EXPECT_EQ(rm->ResolveXml(u"Menu.xml"), CDuiString(u"Menu.xml"));
  CDialogBuilder builder;
  CPaintManagerUI pm;
  CControlUI* root = builder.Create(u"Menu.xml", nullptr, nullptr, &pm);
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->GetInterface(u"Menu"));
  delete root;
}

TEST_F(KitTest, IncludeChainGivesLayoutsTheSharedFontsAndStyles) {
  KitWindow* w = Open(u"XML_MESSAGE_WND");
  // MessageWnd includes XML_STYLE, which includes XML_FONT.
  EXPECT_TRUE(w->GetPaintManager().HasFont(1016));
  EXPECT_EQ(w->GetPaintManager().GetFontSpec(1016).size, 16);
  EXPECT_TRUE(w->GetPaintManager().GetFontSpec(1016).bold);
  CControlUI* ok = w->Find(u"Btn_OK");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->GetFixedWidth(), 70);  // from the style Btn_Primary
  EXPECT_EQ(ok->GetBkColor(), 0xFF0076F6u);
  EXPECT_EQ(ok->GetText(), CDuiString(u"确认"));
  // Window settings from the layout.
  EXPECT_EQ(w->GetPaintManager().GetInitSize().cx, 330);
  EXPECT_EQ(w->WindowRect().size(), QSize(330, 200));
  EXPECT_EQ(w->GetPaintManager().GetCaptionRect().bottom, 36);
  w->Close(IDCANCEL);
}

TEST_F(KitTest, UnknownFontIdsUseTheDefaultAndUnknownThingsAreIgnored) {
  KitWindow* w = Open(u"XML_KIT_WND");
  CControlUI* tiny = w->Find(u"Lbl_Tiny");
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->TextFont().pixelSize(), uicore::DefaultFontSpec().size);
  EXPECT_EQ(w->GetPaintManager().GetFontSpec(1020).size, 20);  // window font
  EXPECT_EQ(w->Find(u"Nothing"), nullptr);                       // <Gadget> is no control
  CControlUI* custom = w->Find(u"Lbl_Custom");                  // made by CreateControl
  ASSERT_TRUE(custom);
  EXPECT_TRUE(custom->GetInterface(u"Text"));
  CControlUI* styled = w->Find(u"Lbl_Styled");
  EXPECT_EQ(styled->GetFixedHeight(), 28);  // a style defined twice keeps its value
  EXPECT_EQ(styled->GetTextColor(), 0xFF606266u);
  EXPECT_EQ(w->Find(u"Lbl_Loop")->GetFixedWidth(), 33);  // a style naming itself ends
  // The VScrollBar default reaches the scroll bars made by vscrollbar="true".
  auto* list = static_cast<CListUI*>(w->Find(u"List_Phone"));
  ASSERT_TRUE(list->GetList()->VerticalScrollBar());
  EXPECT_EQ(list->GetList()->VerticalScrollBar()->Thickness(), 6);
  w->Close(IDCANCEL);
}

TEST_F(KitTest, BrokenOrMissingLayoutsFailCleanly) {
  CDialogBuilder builder;
  CPaintManagerUI pm;
  EXPECT_EQ(builder.Create(u"XML_MISSING_WND", nullptr, nullptr, &pm), nullptr);
  EXPECT_FALSE(builder.GetLastError().IsEmpty());
  EXPECT_EQ(builder.Create(u"<Window><VerticalLayout></Window>", nullptr, nullptr, &pm), nullptr);
  EXPECT_EQ(builder.Create(u"<Window size=\"1,1\"/>", nullptr, nullptr, &pm), nullptr);
}

}  // namespace kittest
