// Values made safe to stand between single quotes in a statement.
#include <string>

#include "sqlbridge.h"
#include "statement_text.h"

int SB_MySql_EscapeString(CString value, CString& escaped) {
  escaped.Empty();
  std::string checked;
  if (!sb::ToServerText(value, checked)) return 0;
  value.Replace(CString(u"'"), CString(u"''"));
  escaped = std::move(value);
  return 1;
}
