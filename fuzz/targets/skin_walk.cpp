/*
 * Parses skin XML and walks the resulting tree depth first, passing every attribute value through
 * each of the kit's attribute parsers. Require checks the depth and each image's fade range along
 * the way.
 */
#include "skin_walk.h"

#include "fuzz_targets.h"
#include "uicore/attr_list.h"
#include "uicore/xml_node.h"

namespace ycfuzz {

namespace {

void ReadValue(const QString& value) {
  // Each entry of an attribute list is also read as an image descriptor of its own.
  for (const auto& [name, inner] : uicore::ParseAttrList(value)) uicore::ParseImageDesc(inner);
  uicore::ParseEdges(value);
  uicore::ParseSize(value);
  uicore::ParseBool(value);
  const uicore::ImageDesc image = uicore::ParseImageDesc(value);
  Require(image.fade >= 0 && image.fade <= 255, "an image's fade is 0..255");
}

void Walk(const uicore::XmlNode& node, int depth) {
  Require(depth < 10000, "no tree deeper than its text");
  for (const auto& [name, value] : node.attributes) ReadValue(value);
  for (const auto& child : node.children) Walk(*child, depth + 1);
}

}  // namespace

void ReadSkinXml(const std::string& bytes) {
  QString error;
  const std::unique_ptr<uicore::XmlNode> root = uicore::ParseXml(bytes, &error);
  if (root) Walk(*root, 0);
}

}  // namespace ycfuzz
