/*
 * Converts between UTF-8 and wide strings, going through QString in both directions.
 */
#include "wide_text.h"

#include <QString>

namespace skylet {

std::wstring Wide(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toStdWString(); }

std::string Narrow(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

}  // namespace skylet
