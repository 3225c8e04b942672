// Reading the kept result. It is a copy on this side, so all of this works
// after the connection has been closed.
#include <cstdint>
#include <string>

#include "session.h"
#include "sqlbridge.h"
#include "statement_text.h"
#include "text/uk_text.h"
#include "value_text.h"

namespace {

const sb::KeptResult& Kept() { return sb::TheSession().result; }

bool InRange(int index) { return index >= 0 && static_cast<unsigned>(index) < Kept().FieldCount(); }

}  // namespace

int SB_MySql_GetQueryFetchRow() { return sb::TheSession().result.Next() ? 1 : 0; }

int SB_MySql_GetQueryFieldCount() { return static_cast<int>(Kept().FieldCount()); }

int SB_MySql_GetQueryRowCount() { return static_cast<int>(static_cast<uint32_t>(Kept().RowCount())); }

CString SB_MySql_GetQueryFieldNmae(int index) {
  if (!InRange(index)) return {};
  return UK_MbcsToString(Kept().FieldName(static_cast<unsigned>(index)));
}

CString SB_MySql_GetQueryString(int index) {
  if (!Kept().HasCurrentRow() || !InRange(index)) return {};
  const std::string_view value = Kept().Value(static_cast<unsigned>(index));
  return sb::FromServerText(value.data(), value.size());
}

CString SB_MySql_GetQueryString(CString name) {
  // Names are compared as the server's UTF-8 bytes, which is the same as
  // comparing their UTF-16 forms.
  std::string wanted;
  if (!sb::ToServerText(name, wanted)) return {};
  const unsigned count = Kept().FieldCount();
  for (unsigned i = 0; i < count; ++i) {
    if (Kept().FieldName(i) == wanted) return SB_MySql_GetQueryString(static_cast<int>(i));
  }
  return {};
}
