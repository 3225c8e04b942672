// Fonts by id. Sizes are pixel heights at 100% scale; the skins' Windows
// face "微软雅黑" and any face the system lacks fall back through fontconfig
// to Noto Sans CJK, so Chinese text always has glyphs.
#pragma once

#include <QFont>
#include <QString>
#include <map>

namespace uicore {

struct FontSpec {
  QString face;
  int size = 12;
  bool bold = false;
  bool underline = false;
  bool italic = false;
};

QFont MakeFont(const FontSpec& spec);

// The built-in default: "微软雅黑" 12 px.
FontSpec DefaultFontSpec();

class FontTable {
 public:
  explicit FontTable(const FontTable* fallback = nullptr) : fallback_(fallback) {}
  void SetFallback(const FontTable* fallback) { fallback_ = fallback; }

  void Add(int id, const FontSpec& spec) { fonts_[id] = spec; }
  void SetDefault(const FontSpec& spec) { default_ = spec; hasDefault_ = true; }
  void Clear() { fonts_.clear(); hasDefault_ = false; }
  bool Has(int id) const;
  // Unknown ids (and -1) give the default font of this table or its fallback.
  QFont Get(int id) const;
  FontSpec Spec(int id) const;
  FontSpec Default() const;

 private:
  const FontTable* fallback_;
  std::map<int, FontSpec> fonts_;
  FontSpec default_;
  bool hasDefault_ = false;
};

}  // namespace uicore
