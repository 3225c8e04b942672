// A small read-only XML tree: element names, attributes in document order
// and children. Layouts, id maps and theme files are read into it.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace uicore {

struct XmlNode {
  QString name;
  std::vector<std::pair<QString, QString>> attributes;
  std::vector<std::unique_ptr<XmlNode>> children;

  // Attribute by name, compared without regard to case; empty when absent.
  QString Attr(const QString& key) const;
  bool HasAttr(const QString& key) const;
  bool IsNamed(const QString& n) const { return name.compare(n, Qt::CaseInsensitive) == 0; }
};

// Null with a message in error when the text is not well-formed XML.
std::unique_ptr<XmlNode> ParseXml(const std::string& bytes, QString* error = nullptr);

}  // namespace uicore
