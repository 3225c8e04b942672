// Attribute lists ("name=\"value\" other=\"value\""), number lists
// ("l,t,r,b") and image descriptors ("file='a.png' source='0,0,16,16'").
#pragma once

#include <QRect>
#include <QString>
#include <utility>
#include <vector>

namespace uicore {

struct Edges {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Edges&) const = default;
};

// Pairs in order. Values are quoted with " or '; a value may hold the other
// quote. Malformed tails are dropped.
std::vector<std::pair<QString, QString>> ParseAttrList(const QString& text);

// Up to four integers separated by commas; missing ones are 0.
Edges ParseEdges(const QString& text);
// "w,h"
QSize ParseSize(const QString& text);
bool ParseBool(const QString& text);

struct ImageDesc {
  QString file;
  QRect source;        // empty: the whole image
  Edges corner;        // nine-grid borders kept unscaled
  QRect dest;          // empty: the whole target rectangle
  int fade = 255;
  bool xtiled = false;
  bool ytiled = false;
  bool hole = false;   // nine-grid without its middle
  QString text;        // the descriptor as given, for equality and readback
  bool IsEmpty() const { return file.isEmpty(); }
};

// A bare path or a descriptor of key='value' pairs.
ImageDesc ParseImageDesc(const QString& text);

}  // namespace uicore
