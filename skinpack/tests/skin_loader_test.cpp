// Skp_Init hands the embedded archive to the kit, and refuses an archive that
// is missing, is not a zip, or has no usable id map.
#include <gtest/gtest.h>

#include <duilib/UIlib.h>
#include <uicore/resource_registry.h>

#include "archive_fixture.h"
#include "embedded_skin.h"
#include "skinpack.h"

namespace {

using skinpack::kResourceModule;
using skinpack::kResourceName;
using skinpack::kResourceType;

// Puts other bytes in place of the embedded archive for one test.
class SwappedArchive {
 public:
  // Saves whatever is registered under skinpack's keys when constructed; null unregisters them so
  // FindResource finds nothing.
  explicit SwappedArchive(const std::string* bytes)
      : saved_(uicore::FindResource(kResourceModule, kResourceType, kResourceName)) {
    if (bytes) {
      uicore::RegisterResource(kResourceModule, kResourceType, kResourceName, bytes->data(), bytes->size());
    } else {
      uicore::UnregisterResource(kResourceModule, kResourceType, kResourceName);
    }
  }
  ~SwappedArchive() {
    // Puts the saved bytes back, so later tests see the embedded archive again.
    uicore::RegisterResource(kResourceModule, kResourceType, kResourceName, saved_.data, saved_.size);
  }

 private:
  uicore::ResourceBytes saved_;
};

TEST(SkinpackInit, EmbeddedArchiveResolvesTheWindowsSkinIds) {
  ASSERT_EQ(Skp_Init(), 1);
  auto* resources = DuiLib::CResourceManager::GetInstance();
  EXPECT_EQ(resources->GetXmlPath(u"XML_LOGIN_WND"), CString(u"LoginWnd.xml"));
  EXPECT_EQ(resources->GetXmlPath(u"XML_MAIN_WND"), CString(u"MainWnd.xml"));
  EXPECT_EQ(resources->GetXmlPath(u"XML_STYLE"), CString(u"Style.xml"));
  Skp_Unit();
  // After Skp_Unit the kit holds no id entries.
  EXPECT_EQ(resources->GetXmlCount(), 0);
  // A second Skp_Unit in a row must also be harmless.
  Skp_Unit();
}

// Ending before any start leaves nothing loaded and does not stand in the
// way of a later start.
TEST(SkinpackInit, UnitWithoutInitIsHarmless) {
  Skp_Unit();
  auto* resources = DuiLib::CResourceManager::GetInstance();
  EXPECT_EQ(resources->GetXmlCount(), 0);
  // A start after an unpaired end still succeeds.
  ASSERT_EQ(Skp_Init(), 1);
  EXPECT_EQ(resources->GetXmlPath(u"XML_MAIN_WND"), CString(u"MainWnd.xml"));
  Skp_Unit();
  EXPECT_EQ(resources->GetXmlCount(), 0);
}

TEST(SkinpackInit, MissingArchiveGivesZeroAndUnitStaysSafe) {
  {
    SwappedArchive removed(nullptr);
    EXPECT_EQ(Skp_Init(), 0);
    // Ends the kit after the failed start; the block's end restores the embedded archive before
    // the next Skp_Init.
    Skp_Unit();
  }
  EXPECT_EQ(Skp_Init(), 1);
  Skp_Unit();
}

TEST(SkinpackInit, UnusableArchivesGiveZero) {
  const std::string validMap = R"(<Res><xml id="XML_A" path="A.xml"/></Res>)";
  const std::string zip = skintest::MakeZip({{"Skin.xml", validMap}});
  // "not a zip" starts with the local header signature but nothing valid follows; cutting the zip
  // in half drops the end-of-central-directory record, which a zip keeps at its end; a Skin.xml
  // inside a folder does not count as the root id map.
  const std::vector<std::pair<const char*, std::string>> cases{
      {"empty resource", std::string()},
      {"not a zip", "PK\x03\x04 definitely not a zip archive"},
      {"truncated zip", zip.substr(0, zip.size() / 2)},
      {"no Skin.xml", skintest::MakeZip({{"Style.xml", "<Res/>"}})},
      {"Skin.xml in a folder only", skintest::MakeZip({{"skin/Skin.xml", validMap}})},
      {"empty Skin.xml", skintest::MakeZip({{"Skin.xml", ""}})},
      {"malformed Skin.xml", skintest::MakeZip({{"Skin.xml", "<Res><xml id='A' path='A.xml'></Res>"}})},
      {"Skin.xml without entries", skintest::MakeZip({{"Skin.xml", "<Res></Res>"}})},
  };
  for (const auto& [what, bytes] : cases) {
    // One swap per case, undone at the end of each iteration; bytes refers to the vector's
    // element, which outlives it.
    SwappedArchive swapped(&bytes);
    EXPECT_EQ(Skp_Init(), 0) << what;
    Skp_Unit();
  }
  // The smallest accepted archive: one entry, spelled "Xml".
  const std::string smallest = skintest::MakeZip({{"Skin.xml", R"(<Res><Xml id="XML_STYLE" path="Style.xml"/></Res>)"}});
  SwappedArchive swapped(&smallest);
  EXPECT_EQ(Skp_Init(), 1);
  Skp_Unit();
}

}  // namespace
