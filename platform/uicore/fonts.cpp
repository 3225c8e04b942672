/*
 * Turns font specs into QFonts and resolves numbered font ids through a chain of tables. Each
 * table answers from its own map, then asks its fallback, then uses a built-in default spec, and
 * Get builds the font from whatever spec was resolved.
 */
#include "uicore/fonts.h"

#include <QStringList>

namespace uicore {

QFont MakeFont(const FontSpec& spec) {
  QFont font;
  QStringList families;
  if (!spec.face.isEmpty()) families << spec.face;
  // The spec's own face comes first, so Qt tries it before the Noto families.
  families << QStringLiteral("Noto Sans CJK SC") << QStringLiteral("Noto Sans CJK") << QStringLiteral("Noto Sans");
  font.setFamilies(families);
  font.setPixelSize(spec.size > 0 ? spec.size : 12);
  font.setBold(spec.bold);
  font.setUnderline(spec.underline);
  font.setItalic(spec.italic);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

FontSpec DefaultFontSpec() {
  FontSpec spec;
  spec.face = QStringLiteral("微软雅黑");
  spec.size = 12;
  return spec;
}

bool FontTable::Has(int id) const {
  if (fonts_.count(id)) return true;
  return fallback_ && fallback_->Has(id);
}

FontSpec FontTable::Default() const {
  if (hasDefault_) return default_;
  if (fallback_) return fallback_->Default();
  return DefaultFontSpec();
}

FontSpec FontTable::Spec(int id) const {
  auto it = fonts_.find(id);
  if (it != fonts_.end()) return it->second;
  // Has is checked first, so an id unknown to the whole chain gets this table's default rather
  // than the fallback's.
  if (fallback_ && fallback_->Has(id)) return fallback_->Spec(id);
  return Default();
}

QFont FontTable::Get(int id) const { return MakeFont(Spec(id)); }

}  // namespace uicore
