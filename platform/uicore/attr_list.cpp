/*
 * Turns attribute text into values for UI resources. ParseAttrList splits name="value" or
 * name='value' pairs. ParseImageDesc maps the known keys onto an ImageDesc, using ParseEdges,
 * ParseSize and ParseBool for comma lists and flags.
 */
#include "uicore/attr_list.h"

#include <QStringList>

namespace uicore {

// Parsing stops at the first malformed pair and keeps the pairs before it: a="1" b=2 gives only a.
std::vector<std::pair<QString, QString>> ParseAttrList(const QString& text) {
  std::vector<std::pair<QString, QString>> out;
  const int n = text.size();
  int i = 0;
  while (i < n) {
    while (i < n && text[i].isSpace()) ++i;
    int nameStart = i;
    while (i < n && text[i] != '=' && !text[i].isSpace()) ++i;
    QString name = text.mid(nameStart, i - nameStart);
    while (i < n && text[i].isSpace()) ++i;
    if (i >= n || text[i] != '=') break;
    ++i;
    while (i < n && text[i].isSpace()) ++i;
    if (i >= n || (text[i] != '"' && text[i] != '\'')) break;
    QChar quote = text[i++];
    int valueStart = i;
    while (i < n && text[i] != quote) ++i;
    // A value with no closing quote is dropped, and so is the rest of the text.
    if (i >= n) break;
    out.emplace_back(name, text.mid(valueStart, i - valueStart));
    ++i;
  }
  return out;
}

Edges ParseEdges(const QString& text) {
  Edges e;
  QStringList parts = text.split(',');
  int* fields[4] = {&e.left, &e.top, &e.right, &e.bottom};
  // Missing fields keep their Edges defaults, and text that is not a number gives 0, as
  // QString::toInt does.
  for (int k = 0; k < 4 && k < parts.size(); ++k) *fields[k] = parts[k].trimmed().toInt();
  return e;
}

QSize ParseSize(const QString& text) {
  QStringList parts = text.split(',');
  int w = parts.size() > 0 ? parts[0].trimmed().toInt() : 0;
  int h = parts.size() > 1 ? parts[1].trimmed().toInt() : 0;
  return QSize(w, h);
}

bool ParseBool(const QString& text) { return text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }

static QRect EdgesToRect(const QString& text) {
  Edges e = ParseEdges(text);
  // Right and bottom are exclusive: "0,0,10,20" becomes a QRect from (0,0) to (9,19), that is 10
  // by 20.
  return QRect(QPoint(e.left, e.top), QPoint(e.right - 1, e.bottom - 1));
}

ImageDesc ParseImageDesc(const QString& text) {
  ImageDesc d;
  d.text = text;
  QString t = text.trimmed();
  if (t.isEmpty()) return d;
  // Text without '=' is taken whole as the file name.
  if (!t.contains('=')) {
    d.file = t;
    return d;
  }
  for (const auto& [key, value] : ParseAttrList(t)) {
    // Keys are matched without regard to case. Unknown keys are skipped, and a repeated key's last
    // value wins.
    QString k = key.toLower();
    if (k == QLatin1String("file") || k == QLatin1String("res"))
      d.file = value;
    else if (k == QLatin1String("source"))
      d.source = EdgesToRect(value);
    else if (k == QLatin1String("corner"))
      d.corner = ParseEdges(value);
    else if (k == QLatin1String("dest"))
      d.dest = EdgesToRect(value);
    else if (k == QLatin1String("fade"))
      d.fade = value.toInt();
    else if (k == QLatin1String("xtiled"))
      d.xtiled = ParseBool(value);
    else if (k == QLatin1String("ytiled"))
      d.ytiled = ParseBool(value);
    else if (k == QLatin1String("hole"))
      d.hole = ParseBool(value);
  }
  return d;
}

}  // namespace uicore
