// Skp_Init accepts the embedded archive and refuses archives it cannot use.
#include <gtest/gtest.h>

#include "archive_fixture.h"
#include "skin_loader.h"
#include "skinpack.h"

namespace {

int Load(const std::string& bytes) {
  return skinpack::LoadSkinArchive(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(SkinpackInit, EmbeddedArchiveIsHandedOverAndReleased) {
  EXPECT_EQ(Skp_Init(), 1);
  Skp_Unit();
  Skp_Unit();
}

TEST(SkinpackInit, UnitWithoutInitIsHarmless) { Skp_Unit(); }

TEST(SkinpackInit, MissingArchiveGivesZero) {
  EXPECT_EQ(skinpack::LoadSkinArchive(nullptr, 0), 0);
  EXPECT_EQ(Load(std::string()), 0);
}

struct BrokenArchive {
  const char* what;
  std::string bytes;
};

TEST(SkinpackInit, UnusableArchivesGiveZero) {
  const std::string validMap = R"(<Res><xml id="XML_A" path="A.xml"/></Res>)";
  const std::string zip = skintest::MakeZip({{"Skin.xml", validMap}});
  const std::vector<BrokenArchive> cases{
      {"not a zip", "PK\x03\x04 definitely not a zip archive"},
      {"truncated zip", zip.substr(0, zip.size() / 2)},
      {"no Skin.xml", skintest::MakeZip({{"Style.xml", "<Res/>"}})},
      {"Skin.xml in a folder only", skintest::MakeZip({{"skin/Skin.xml", validMap}})},
      {"empty Skin.xml", skintest::MakeZip({{"Skin.xml", ""}})},
      {"malformed Skin.xml", skintest::MakeZip({{"Skin.xml", "<Res><xml id='A' path='A.xml'></Res>"}})},
      {"Skin.xml without entries", skintest::MakeZip({{"Skin.xml", "<Res></Res>"}})},
      {"entries without paths", skintest::MakeZip({{"Skin.xml", "<Res><xml id='A'/><Xml path='B.xml'/></Res>"}})},
      {"wrong root", skintest::MakeZip({{"Skin.xml", "<Window><xml id='A' path='A.xml'/></Window>"}})},
  };
  for (const auto& c : cases) EXPECT_EQ(Load(c.bytes), 0) << c.what;
}

TEST(SkinpackInit, SmallestUsableArchiveLoads) {
  EXPECT_EQ(Load(skintest::MakeZip({{"Skin.xml", R"(<Res><Xml id="XML_STYLE" path="Style.xml"/></Res>)"}})), 1);
}

}  // namespace
