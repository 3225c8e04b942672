// What the built skin archive holds: the id map, well-formed layouts with the
// window sizes and controls the windows rely on, the fonts, the styles and
// every image at its size. The archive must also be reproducible.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cstdlib>
#include <set>

#include "archive_fixture.h"
#include "temp_dir.h"
#include "window_layouts.h"

namespace {

using Entries = std::map<std::string, std::string>;

// Unpacked once per test process and reused; ZipEntries throws when the built file is not a
// readable zip.
const Entries& Archive() {
  static const Entries entries = skintest::ZipEntries(skintest::BuiltArchive());
  return entries;
}

// A missing entry yields an empty string, so the checks on it fail instead of dereferencing end().
std::string Entry(const std::string& name) {
  const auto it = Archive().find(name);
  return it == Archive().end() ? std::string() : it->second;
}

// One element of an XML file: its tag, attributes and depth.
struct Element {
  std::string tag;
  std::map<std::string, std::string> attributes;
  // The root has depth 0, its children 1, and so on.
  int depth;
};

// Flattens the document in reading order. Parsing stops at the first error, so elements after it
// are absent; error gets the reader's message, or is left empty when the text parsed.
std::vector<Element> Elements(const std::string& xml, std::string* error = nullptr) {
  std::vector<Element> out;
  QXmlStreamReader reader(QByteArray::fromStdString(xml));
  int depth = 0;
  while (!reader.atEnd()) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      Element e{reader.name().toString().toStdString(), {}, depth++};
      for (const auto& a : reader.attributes()) {
        e.attributes[a.name().toString().toStdString()] = a.value().toString().toStdString();
      }
      out.push_back(std::move(e));
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  if (error) *error = reader.hasError() ? reader.errorString().toStdString() : std::string();
  return out;
}

std::vector<std::string> XmlEntries() {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : Archive()) {
    // Case-sensitive suffix test; the size check keeps substr in range and excludes a name that is
    // only ".xml".
    if (name.size() > 4 && name.substr(name.size() - 4) == ".xml") names.push_back(name);
  }
  return names;
}

TEST(SkinArchive, IdMapResolvesEveryWindowAndSharedFile) {
  std::map<std::string, std::string> ids;
  for (const auto& e : Elements(Entry("Skin.xml"))) {
    // at() throws when an entry lacks id or path; a repeated id keeps its last path here, while
    // ReadSkinIdMap keeps the first.
    if (e.tag == "xml" || e.tag == "Xml") ids[e.attributes.at("id")] = e.attributes.at("path");
  }
  // operator[] yields an empty path for an absent id, so a missing entry fails the comparison.
  EXPECT_EQ(ids["XML_STYLE"], "Style.xml");
  EXPECT_EQ(ids["XML_FONT"], "Font.xml");
  for (const auto& layout : skintest::ExpectedLayouts()) EXPECT_EQ(ids[layout.skinId], layout.file);
  for (const auto& [id, path] : ids) EXPECT_TRUE(Archive().count(path)) << id << " -> " << path;
  // Both spellings of the entry element occur, the style entry as "Xml".
  const std::string map = Entry("Skin.xml");
  EXPECT_NE(map.find(R"(<Xml id="XML_STYLE")"), std::string::npos);
  EXPECT_NE(map.find(R"(<xml id="XML_LOGIN_WND")"), std::string::npos);
}

TEST(SkinArchive, EveryXmlFileIsWellFormed) {
  for (const auto& name : XmlEntries()) {
    std::string error;
    Elements(Entry(name), &error);
    // An empty error string means the reader reached the end without error.
    EXPECT_EQ(error, "") << name;
  }
}

TEST(SkinArchive, WindowLayoutsHaveTheirSizesCaptionsAndIncludes) {
  for (const auto& layout : skintest::ExpectedLayouts()) {
    SCOPED_TRACE(layout.file);
    const auto elements = Elements(Entry(layout.file));
    // The root and the next two elements are read by index below.
    ASSERT_GE(elements.size(), 3u);
    const auto& window = elements[0];
    EXPECT_EQ(window.tag, "Window");
    // An absent attribute reads as "", which is what the sizebox check expects for every window
    // but MainWnd.xml.
    auto attr = [&](const char* key) {
      const auto it = window.attributes.find(key);
      return it == window.attributes.end() ? std::string() : it->second;
    };
    EXPECT_EQ(attr("size"), std::to_string(layout.width) + "," + std::to_string(layout.height));
    EXPECT_EQ(attr("mininfo"), std::to_string(layout.minWidth) + "," + std::to_string(layout.minHeight));
    // The fourth number is the one layout_build_test compares with the caption rect's bottom.
    EXPECT_EQ(attr("caption"), "0,0,0," + std::to_string(layout.captionHeight));
    EXPECT_EQ(attr("bktrans"), "true");
    EXPECT_EQ(attr("shadowsize"), "3");
    EXPECT_EQ(attr("shadowposition"), "1,1");
    EXPECT_EQ(attr("shadowcolor"), "#333333");
    EXPECT_EQ(attr("sizebox"), std::string(layout.file) == "MainWnd.xml" ? "10,10,10,10" : "");
    EXPECT_EQ(elements[1].tag, "Include");
    EXPECT_EQ(elements[1].attributes.at("source"), "XML_STYLE");
    const bool wantsFonts = std::string(layout.file) == "LoginWnd.xml" || std::string(layout.file) == "MainWnd.xml";
    // The tag test runs first, so at() is only reached on an Include; every other window must not
    // include the fonts as its third element.
    EXPECT_EQ(elements[2].tag == "Include" && elements[2].attributes.at("source") == "XML_FONT", wantsFonts);
  }
  // Style.xml's first child includes the fonts, which is how windows without their own font
  // include get them.
  const auto style = Elements(Entry("Style.xml"));
  ASSERT_GE(style.size(), 2u);
  EXPECT_EQ(style[1].tag, "Include");
  EXPECT_EQ(style[1].attributes.at("source"), "XML_FONT");
}

// Each name a window looks up occurs once in its layout, as the kind the
// window treats it as.
TEST(SkinArchive, LayoutsHoldEveryControlTheirWindowLooksUp) {
  for (const auto& layout : skintest::ExpectedLayouts()) {
    SCOPED_TRACE(layout.file);
    // A multimap keeps duplicate names, so the count check below catches a name used twice.
    std::multimap<std::string, std::string> kinds;
    for (const auto& e : Elements(Entry(layout.file))) {
      const auto name = e.attributes.find("name");
      if (name != e.attributes.end()) kinds.emplace(name->second, e.tag);
    }
    for (const auto& control : layout.controls) {
      // ASSERT ends the test at a missing or doubled name, so find() below never returns end().
      ASSERT_EQ(kinds.count(control.name), 1u) << control.name;
      EXPECT_EQ(kinds.find(control.name)->second, control.kind) << control.name;
    }
  }
}

TEST(SkinArchive, FontsCoverTheThreeKindsInEverySize) {
  // Keyed by numeric id; stoi throws on a non-numeric id and emplace keeps the first of two equal
  // ids.
  std::map<int, Element> fonts;
  for (const auto& e : Elements(Entry("Font.xml"))) {
    if (e.tag == "Font") fonts.emplace(std::stoi(e.attributes.at("id")), e);
  }
  // 44 = 16 regular (1010 to 1025) + 16 bold (1110 to 1125) + 11 underlined (1210 to 1220) + the
  // bold 1136.
  EXPECT_EQ(fonts.size(), 44u);
  std::set<int> expected{1136};
  for (int size = 10; size <= 25; ++size) expected.insert({1000 + size, 1100 + size});
  for (int size = 10; size <= 20; ++size) expected.insert(1200 + size);
  for (const int id : expected) {
    ASSERT_TRUE(fonts.count(id)) << id;
    const auto& a = fonts.at(id).attributes;
    EXPECT_EQ(a.at("name"), "微软雅黑");
    // The id encodes the font: its last two digits are the size and its hundreds the kind, e.g.
    // 1214 is size 14 with 12 for underline.
    EXPECT_EQ(std::stoi(a.at("size")), id % 100);
    EXPECT_EQ(a.at("bold"), id / 100 == 11 ? "true" : "false") << id;
    EXPECT_EQ(a.at("underline"), id / 100 == 12 ? "true" : "false") << id;
    EXPECT_EQ(a.at("shared"), "true");
  }
  // 1009 must stay undefined; the exception in the next test and the kit's fallback test depend on
  // it.
  EXPECT_FALSE(fonts.count(1009));
}

// Every font id and style name a layout or style uses is defined; the one
// exception is the message centre's 1009, which falls back to the default.
TEST(SkinArchive, FontsAndStylesThatLayoutsNameAreDefined) {
  std::set<std::string> styles;
  for (const auto& e : Elements(Entry("Style.xml"))) {
    // Both tag spellings count as a style; at() throws on a style without a name.
    if (e.tag == "Style" || e.tag == "style") styles.insert(e.attributes.at("name"));
  }
  // These style names are required even if no scanned attribute references them.
  for (const char* applied : {"Main_NewPhoneGroup", "Check_Default", "Cmb_SmallChild28", "Cmb_Child160", "Buy_Combo"}) {
    EXPECT_TRUE(styles.count(applied)) << applied;
  }
  std::set<std::string> fonts;
  for (const auto& e : Elements(Entry("Font.xml"))) {
    if (e.tag == "Font") fonts.insert(e.attributes.at("id"));
  }
  // Finds font ids embedded in other attribute values: a value holding font="1014" yields 1014.
  const QRegularExpression fontInValue(QStringLiteral("font=\"(\\d+)\""));
  for (const auto& name : XmlEntries()) {
    for (const auto& e : Elements(Entry(name))) {
      for (const auto& [key, value] : e.attributes) {
        if (key == "style") {
          EXPECT_TRUE(styles.count(value)) << name << ": style " << value;
        }
        std::vector<std::string> ids;
        // A font or itemfont value is taken whole as an id, in addition to any ids embedded in it.
        if (key == "font" || key == "itemfont") ids.push_back(value);
        auto matches = fontInValue.globalMatch(QString::fromStdString(value));
        while (matches.hasNext()) ids.push_back(matches.next().captured(1).toStdString());
        for (const auto& id : ids) {
          // The one allowed undefined id, in the one layout that uses it.
          if (name == "MessageCenterWnd.xml" && id == "1009") continue;
          EXPECT_TRUE(fonts.count(id)) << name << ": font " << id;
        }
      }
    }
  }
}

TEST(SkinArchive, ImagesHaveTheirSizes) {
  const std::vector<std::tuple<std::string, int, int>> images{
      {"Image/Common/Button/Close.png", 23, 23}, {"Image/Common/Button/Max.png", 23, 23},
      {"Image/Common/Button/Min.png", 23, 23}, {"Image/Common/Button/Restore.png", 16, 16},
      {"Image/Common/Cancel.png", 168, 22}, {"Image/Common/Check/Check14.png", 70, 14},
      {"Image/Common/Combo/Combo160.png", 640, 28}, {"Image/Common/Combo/ComboSmall28.png", 400, 28},
      {"Image/Common/Scrollbar/HorizontalScrollbar.png", 64, 24},
      {"Image/Common/Scrollbar/VerticalScrollbar.png", 24, 100},
      {"Image/Login/Advertising.png", 254, 273}, {"Image/Login/CustomerService.png", 20, 20},
      {"Image/Login/Logo.png", 155, 23}, {"Image/Login/WeChat.png", 31, 32},
      {"Image/Main/CaptionButton.png", 168, 22}, {"Image/Main/CustomerService.png", 16, 16},
      {"Image/Main/Menu.png", 23, 23}, {"Image/Main/MessageCenter.png", 17, 16},
      {"Image/Main/NewPhoneGroup.png", 16, 16}, {"Image/Main/PortraitDefault30.png", 30, 30},
      {"Image/Main/ScreenSwitch.png", 16, 16}, {"Image/Main/Setting.png", 23, 23},
      {"Image/Main/Sort.png", 32, 16}, {"Image/Main/ViewLast.png", 26, 26}, {"Image/Main/ViewNext.png", 26, 26},
      {"Image/Buy/AliPay.png", 236, 40}, {"Image/Buy/WeChatPay.png", 236, 40}, {"Image/Buy/Combo.png", 300, 80},
      {"Image/Buy/PayLogo.png", 143, 123}, {"Image/Buy/Card/VIP.png", 155, 200},
      {"Image/Buy/Card/GVIP.png", 155, 200}, {"Image/Buy/Card/KVIP.png", 155, 200},
      {"Image/Buy/Card/IPhone.png", 155, 200}, {"Image/Buy/Card/CDKEY.png", 155, 200},
      {"Image/Buy/Card/Renew.png", 155, 200}, {"Image/Buy/Card/CDKEYRenew.png", 155, 200},
      {"Image/PersonalCenter/ModifyPortrait.png", 176, 88}, {"menu/menu_bk.png", 50, 30},
      {"common1/treeview_a.png", 32, 16}, {"common1/treeview_b.png", 32, 16}};
  for (const auto& [path, width, height] : images) {
    const std::string bytes = Entry(path);
    QImage image;
    // A missing entry gives empty bytes, which fail to decode and stop the test here.
    ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(bytes), "PNG")) << path;
    EXPECT_EQ(image.width(), width) << path;
    EXPECT_EQ(image.height(), height) << path;
  }
}

// The tree's folder button is selected while its node is collapsed, so its
// normal image (treeview_b) must point down and its selected one (treeview_a)
// right: a down chevron is wider than tall, a right one taller than wide.
TEST(SkinArchive, TreeFolderImagesPointTheWayTheNodeIsOpen) {
  // Bounding box of the pixels with alpha above 128 in the image's top-left 16x16 square; a
  // chevron covering x 3 to 12 and y 6 to 10 gives a 10x5 box, wider than tall.
  auto inkBox = [](const std::string& path) {
    QImage image;
    image.loadFromData(QByteArray::fromStdString(Entry(path)), "PNG");
    QRect box;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16 && x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 128) box |= QRect(x, y, 1, 1);
    return box;
  };
  const QRect expanded = inkBox("common1/treeview_b.png");
  const QRect collapsed = inkBox("common1/treeview_a.png");
  // An empty box means nothing opaque was found, e.g. when the image failed to load.
  ASSERT_FALSE(expanded.isEmpty());
  ASSERT_FALSE(collapsed.isEmpty());
  EXPECT_GT(expanded.width(), expanded.height());
  EXPECT_GT(collapsed.height(), collapsed.width());
}

// Image descriptors ("file='…'") in layouts, styles, defaults and folder
// attributes all name files the archive holds.
TEST(SkinArchive, EveryImageALayoutNamesIsPresent) {
  // Only single-quoted descriptors are matched; one written with double quotes is not checked.
  const QRegularExpression file(QStringLiteral("file='([^']+)'"));
  int references = 0;
  for (const auto& name : XmlEntries()) {
    auto matches = file.globalMatch(QString::fromStdString(Entry(name)));
    while (matches.hasNext()) {
      const std::string path = matches.next().captured(1).toStdString();
      ++references;
      EXPECT_TRUE(Archive().count(path)) << name << " names " << path;
    }
  }
  // Guards against the pattern silently matching nothing.
  EXPECT_GT(references, 40);
}

TEST(SkinArchive, MenuLayoutHasTheSharedMenuDefaultAndTheEmptyPopUp) {
  const auto elements = Elements(Entry("Menu.xml"));
  bool menuDefault = false;
  bool popUp = false;
  for (const auto& e : elements) {
    // at() throws when a Default or Menu element lacks a name.
    if (e.tag == "Default" && e.attributes.at("name") == "Menu") menuDefault = true;
    if (e.tag == "Menu" && e.attributes.at("name") == "Menu_Pop") popUp = true;
  }
  EXPECT_TRUE(menuDefault);
  EXPECT_TRUE(popUp);
}

TEST(SkinArchive, BuildingTwiceGivesTheSameBytes) {
  yctest::TempDir dir;
  const std::string again = dir.file("Skin.zip");
  // Runs the builder on the layout folder into a fresh temporary file; the paths are wrapped in
  // single quotes for the shell.
  const std::string command = std::string(SKINBUILD_PATH " '" SKIN_LAYOUT_DIR "' '") + again + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Needs the writer's fixed dates and given entry order; any dependence on time or ordering would
  // change the bytes.
  EXPECT_TRUE(yctest::ReadFile(again) == skintest::BuiltArchive());
}

}  // namespace

