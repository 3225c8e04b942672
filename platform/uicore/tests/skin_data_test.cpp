// Skin data: zip resources read from memory, XML, colours, attribute lists,
// image descriptors, fonts and the image cache.
#include <gtest/gtest.h>

#include <QFontInfo>

#include "temp_dir.h"
#include "offscreen_app.h"
#include "png_fixture.h"
#include "uicore/attr_list.h"
#include "uicore/color.h"
#include "uicore/dispatch.h"
#include "uicore/fonts.h"
#include "uicore/image_cache.h"
#include "uicore/resource_registry.h"
#include "uicore/skin_files.h"
#include "uicore/zip_archive.h"
#include "uicore/xml_node.h"
#include "zip_fixture.h"

using namespace uicore;

// Module, type and name all match regardless of case. Only the 3 registered bytes count, not the
// string's terminating NUL.
TEST(ResourceRegistry, LooksUpByModuleTypeAndNameWithoutCase) {
  static const char bytes[] = "abc";
  RegisterResource("Skinpack", "ZIPRES", "IDR_SKIN_ZIPRES", bytes, 3);
  ResourceBytes found = FindResource("skinpack", "zipres", "idr_skin_zipres");
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.size, 3u);
  EXPECT_TRUE(FindResource("Other", "ZIPRES", "IDR_SKIN_ZIPRES").empty());
  UnregisterResource("Skinpack", "ZIPRES", "IDR_SKIN_ZIPRES");
  EXPECT_TRUE(FindResource("Skinpack", "ZIPRES", "IDR_SKIN_ZIPRES").empty());
}

// An empty module name is a valid key. Backslashes work as separators and names match in any case.
TEST(SkinFiles, ReadsZipEntriesByEitherSeparatorAndAnyCase) {
  static const std::string zip = uitest::MakeZip({{"Skin.xml", "<Res/>"}, {"Image/Common/Close.png", "png!"}});
  RegisterResource("", "ZIPRES", "SKIN", zip.data(), zip.size());
  SkinFiles files;
  ASSERT_TRUE(files.SetZipResource("", "ZIPRES", "SKIN"));
  std::string out;
  EXPECT_TRUE(files.Read("skin.XML", out));
  EXPECT_EQ(out, "<Res/>");
  EXPECT_TRUE(files.Read("Image\\common\\close.png", out));
  EXPECT_EQ(out, "png!");
  // A failed read leaves the output empty.
  EXPECT_FALSE(files.Read("Image/missing.png", out));
  EXPECT_TRUE(out.empty());
}

TEST(SkinFiles, RefusesBytesThatAreNoZipAndReadsAbsolutePathsFromDisk) {
  SkinFiles files;
  static const char junk[] = "PK\x03\x04 not really a zip";
  // Starting with a local file header signature is not enough; the rest must parse as an archive.
  EXPECT_FALSE(files.SetZip(junk, sizeof(junk)));
  EXPECT_FALSE(files.SetZipResource("", "ZIPRES", "nothing-registered"));
  yctest::TempDir dir;
  yctest::WriteFile(dir.file("a.txt"), "disk");
  std::string out;
  // An absolute path is read from disk rather than from the archive.
  EXPECT_TRUE(files.Read(QString::fromStdString(dir.file("a.txt")), out));
  EXPECT_EQ(out, "disk");
}

// The central directory's claim of an entry's unpacked size, set to `size`.
std::string WithClaimedSize(std::string zip, uint32_t size) {
  const size_t header = zip.find("PK\x01\x02");
  for (int i = 0; i < 4; ++i) zip[header + 24 + i] = char((size >> (8 * i)) & 0xFF);
  return zip;
}

// A damaged archive is read without harm: its entries' size claims are not
// trusted and a name too long for any skin is skipped.
TEST(ZipArchive, DamagedEntriesReadAsMissing) {
  const std::string plain = uitest::MakeZip({{"Skin.xml", "<Res/>"}});
  const struct {
    const char* name;
    std::string zip;
  } cases[] = {
      {"claims 2 GB", WithClaimedSize(plain, 0x7FFFFFFF)},
      {"claims less than it holds", WithClaimedSize(plain, 3)},
      {"claims more than it holds", WithClaimedSize(plain, 4096)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZipArchive zip;
    ASSERT_TRUE(zip.Open(c.zip.data(), c.zip.size()));
    // Starting with "stale" shows that a failed read clears the output.
    std::string out = "stale";
    EXPECT_FALSE(zip.Read("Skin.xml", out));
    EXPECT_TRUE(out.empty());
  }
  // A 3000-character name is dropped from Names, while the other entry stays readable.
  const std::string longName(3000, 'n');
  const std::string named = uitest::MakeZip({{longName, "x"}, {"Skin.xml", "<Res/>"}});
  ZipArchive zip;
  ASSERT_TRUE(zip.Open(named.data(), named.size()));
  EXPECT_EQ(zip.Names(), std::vector<std::string>{"Skin.xml"});
}

TEST(Xml, KeepsAttributeOrderAndNesting) {
  QString err;
  auto root = ParseXml("<?xml version=\"1.0\" encoding=\"utf-8\"?><Window size=\"330,200\" caption=\"0,0,0,36\">"
                       "<VerticalLayout><Label name=\"Lbl_Caption\" text=\"提示\"/></VerticalLayout></Window>",
                       &err);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name, "Window");
  // Attributes keep document order, so size comes first; Attr looks names up regardless of case.
  EXPECT_EQ(root->attributes[0].first, "size");
  EXPECT_EQ(root->Attr("CAPTION"), "0,0,0,36");
  ASSERT_EQ(root->children.size(), 1u);
  EXPECT_EQ(root->children[0]->children[0]->Attr("text"), QString::fromUtf8("提示"));
  // Mismatched tags fail and fill the error text.
  EXPECT_FALSE(ParseXml("<Window><Label></Window>", &err));
  EXPECT_FALSE(err.isEmpty());
}

TEST(Color, ParsesEveryFormTheSkinsUse) {
  struct Case {
    const char* text;
    unsigned argb;
    bool valid;
  };
  // Accepted forms are #, 0x or bare hex. Six digits get opaque alpha FF, and eight digits keep
  // their own alpha, even 00. Five digits, names and non-hex digits are invalid.
  const Case cases[] = {
      {"#FF0076F6", 0xFF0076F6u, true}, {"FF606266", 0xFF606266u, true}, {"0xFF338ACA", 0xFF338ACAu, true},
      {"0x303132", 0xFF303132u, true},  {"#333333", 0xFF333333u, true}, {"#00000000", 0x00000000u, true},
      {"#12345", 0, false},             {"red", 0, false},              {"#GG0076F6", 0, false},
  };
  for (const Case& c : cases) {
    QColor color = ParseColor(c.text);
    EXPECT_EQ(color.isValid(), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(color.rgba(), c.argb) << c.text;
    }
  }
}

TEST(AttrList, SplitsPairsWithBothQuotesAndNestedDescriptors) {
  // The unterminated last value is dropped, leaving four pairs. A single-quoted value may hold
  // double quotes, and a double-quoted value may hold a whole descriptor in single quotes.
  auto pairs = ParseAttrList(
      "padding=\"0,0,0,0\" width=\"16\" normalimage=\"file='common1/treeview_b.png' source='0,0,16,16' \" "
      "text='say \"hi\"' broken=\"unterminated");
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[1].second, "16");
  EXPECT_EQ(pairs[2].first, "normalimage");
  EXPECT_EQ(pairs[3].second, "say \"hi\"");
  ImageDesc d = ParseImageDesc(pairs[2].second);
  EXPECT_EQ(d.file, "common1/treeview_b.png");
  EXPECT_EQ(d.source, QRect(0, 0, 16, 16));
}

TEST(AttrList, ImageDescriptorsWithCornerFadeAndBarePaths) {
  ImageDesc d = ParseImageDesc("file='menu/menu_bk.png' corner='26,2,2,2' source='6,6,44,24' fade='128'");
  EXPECT_EQ(d.file, "menu/menu_bk.png");
  EXPECT_EQ(d.corner, (Edges{26, 2, 2, 2}));
  // source lists left, top, right and bottom with right and bottom exclusive: 6,6,44,24 becomes a
  // 38 x 18 rect whose inclusive corner is 43,23.
  EXPECT_EQ(d.source, QRect(QPoint(6, 6), QPoint(43, 23)));
  EXPECT_EQ(d.fade, 128);
  // A bare path with no key is taken as the file, and ParseEdges fills missing values with 0.
  EXPECT_EQ(ParseImageDesc("Image/Main/Menu.png").file, "Image/Main/Menu.png");
  EXPECT_TRUE(ParseImageDesc("").IsEmpty());
  EXPECT_EQ(ParseEdges("10,3"), (Edges{10, 3, 0, 0}));
}

class UiApp : public ::testing::Test {
 protected:
  // Started once for the whole suite, since fonts and images below use the application.
  static void SetUpTestSuite() { uitest::StartOffscreenApp(); }
};

TEST_F(UiApp, FontsFallBackToTheDefaultAndToACjkFace) {
  FontTable shared;
  FontSpec spec{QString::fromUtf8("微软雅黑"), 14, true, false, false};
  shared.Add(1114, spec);
  FontTable window(&shared);
  window.Add(1012, FontSpec{QString::fromUtf8("微软雅黑"), 12});
  // 1114 is not in the window's table, so it comes from the shared table, with its size and bold
  // flag.
  EXPECT_EQ(window.Get(1114).pixelSize(), 14);
  EXPECT_TRUE(window.Get(1114).bold());
  // An id found in neither table yields the default spec.
  EXPECT_EQ(window.Spec(1009).size, DefaultFontSpec().size);
  QFontInfo info(window.Get(1012));
  // The named family is absent here, so whichever CJK face Qt substitutes is accepted.
  EXPECT_TRUE(info.family().contains("Noto", Qt::CaseInsensitive) || info.family().contains("CJK")) << info.family().toStdString();
}

TEST_F(UiApp, ImageCacheReadsSkinAndDiskAndForgetsOneEntry) {
  static const std::string zip = uitest::MakeZip({{"Image/a.png", uitest::MakePng(4, 2, 0xFFFF0000u)}});
  SkinFiles files;
  ASSERT_TRUE(files.SetZip(zip.data(), zip.size()));
  ImageCache cache(&files);
  // Skin paths are matched with either separator and in any case.
  const QImage* a = cache.Get("image\\A.png");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->size(), QSize(4, 2));
  EXPECT_EQ(cache.Get("Image/missing.png"), nullptr);

  yctest::TempDir dir;
  QString onDisk = QString::fromStdString(dir.file("p.png"));
  yctest::WriteFile(dir.file("p.png"), uitest::MakePng(3, 3, 0xFF00FF00u));
  ASSERT_TRUE(cache.Get(onDisk));
  yctest::WriteFile(dir.file("p.png"), uitest::MakePng(5, 5, 0xFF0000FFu));
  // A cached disk image is kept until Remove, even after the file changes.
  EXPECT_EQ(cache.Get(onDisk)->size(), QSize(3, 3));  // still the cached one
  cache.Remove(onDisk);
  EXPECT_EQ(cache.Get(onDisk)->size(), QSize(5, 5));
  yctest::WriteFile(dir.file("bad.png"), "not an image");
  // An unreadable file yields null rather than an empty image.
  EXPECT_EQ(cache.Get(QString::fromStdString(dir.file("bad.png"))), nullptr);
}

// A picture from outside that declares more pixels than may be decoded is
// refused from its header: 36 million pixels in a few kilobytes would
// otherwise be decoded, and turned into 144 MB, on the UI thread.
TEST_F(UiApp, ImageCacheRefusesPicturesDeclaringTooManyPixels) {
  yctest::TempDir dir;
  // 6000 x 6000 is 36 million pixels, 144 MB at 4 bytes each, while the phone-sized 1080 x 2400 is
  // about 2.6 million and must still load.
  yctest::WriteFile(dir.file("bomb.png"), yctest::BlackPng(6000, 6000));
  yctest::WriteFile(dir.file("phone.png"), yctest::BlackPng(1080, 2400));
  // With no skin files, paths are read from disk only.
  ImageCache cache;
  EXPECT_EQ(cache.Get(QString::fromStdString(dir.file("bomb.png"))), nullptr);
  const QImage* phone = cache.Get(QString::fromStdString(dir.file("phone.png")));
  ASSERT_TRUE(phone);
  EXPECT_EQ(phone->size(), QSize(1080, 2400));
}
