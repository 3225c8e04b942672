// Conversions between the suite's CString and Qt's QString (both UTF-16).
#pragma once

#include <base/cstring.h>

#include <QString>

namespace uicore {

inline QString ToQ(const CString& s) {
  return QString::fromUtf16(s.GetString(), s.GetLength());
}
inline CString FromQ(const QString& s) { return CString(s.toStdU16String()); }

}  // namespace uicore
