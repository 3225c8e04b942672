/*
 * Parses bytes with QXmlStreamReader into a tree of XmlNode that keeps element names, attributes
 * in document order and child elements; text and other tokens are dropped. Attribute lookups
 * ignore case and return the first match.
 */
#include "uicore/xml_node.h"

#include <QXmlStreamReader>

namespace uicore {

QString XmlNode::Attr(const QString& key) const {
  for (const auto& [k, v] : attributes)
    if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
  // A missing key and an attribute with an empty value both give an empty string; HasAttr tells
  // them apart.
  return {};
}

bool XmlNode::HasAttr(const QString& key) const {
  for (const auto& kv : attributes)
    if (kv.first.compare(key, Qt::CaseInsensitive) == 0) return true;
  return false;
}

std::unique_ptr<XmlNode> ParseXml(const std::string& bytes, QString* error) {
  QXmlStreamReader reader(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  std::unique_ptr<XmlNode> root;
  std::vector<XmlNode*> stack;
  while (!reader.atEnd()) {
    auto token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      auto node = std::make_unique<XmlNode>();
      node->name = reader.name().toString();
      for (const auto& a : reader.attributes()) node->attributes.emplace_back(a.name().toString(), a.value().toString());
      XmlNode* raw = node.get();
      if (stack.empty()) {
        // A second top-level element ends the loop, so the first tree is all that is kept.
        if (root) break;
        root = std::move(node);
      } else {
        stack.back()->children.push_back(std::move(node));
      }
      // The stack holds raw pointers into the tree that root owns; each end element pops one.
      stack.push_back(raw);
    } else if (token == QXmlStreamReader::EndElement) {
      if (!stack.empty()) stack.pop_back();
    }
  }
  // On a reader error any partial tree is discarded; empty input gives no root and the error "no
  // root element".
  if (reader.hasError() || !root) {
    if (error) *error = reader.hasError() ? reader.errorString() : QStringLiteral("no root element");
    return nullptr;
  }
  return root;
}

}  // namespace uicore
