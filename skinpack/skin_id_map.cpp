/*
 * Parses the id map with Qt's stream reader, looking only at the root's direct children.
 */
#include "skin_id_map.h"

#include <QXmlStreamReader>

namespace skinpack {

bool ReadSkinIdMap(const std::string& xml, std::map<std::string, std::string>& ids) {
  ids.clear();
  QXmlStreamReader reader(QByteArray::fromStdString(xml));
  if (!reader.readNextStartElement() || reader.name() != QStringLiteral("Res")) return false;
  while (reader.readNextStartElement()) {
    // The tag match ignores case; skipCurrentElement skips each child's content, so nested
    // elements are never read.
    if (reader.name().compare(QStringLiteral("xml"), Qt::CaseInsensitive) == 0) {
      const auto attributes = reader.attributes();
      const std::string id = attributes.value(QStringLiteral("id")).toString().toStdString();
      const std::string path = attributes.value(QStringLiteral("path")).toString().toStdString();
      // On a duplicate id, emplace keeps the first path.
      if (!id.empty() && !path.empty()) ids.emplace(id, path);
    }
    reader.skipCurrentElement();
  }
  // A parse error anywhere discards the ids already collected.
  if (reader.hasError()) {
    ids.clear();
    return false;
  }
  return true;
}

}  // namespace skinpack
