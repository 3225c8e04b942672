// Reading the kept result. A stored result lives on the client, so all of
// this works after the connection has been closed.
#include <cstdint>
#include <string>

#include "session.h"
#include "sqlbridge.h"
#include "statement_text.h"
#include "text/uk_text.h"
#include "value_text.h"

namespace {

int FieldCount() { return static_cast<int>(sb::TheSession().fieldCount); }

bool InRange(int index) { return index >= 0 && static_cast<unsigned>(index) < sb::TheSession().fieldCount; }

}  // namespace

int SB_MySql_GetQueryFetchRow() {
  if (!sb::TheSession().result) return 0;
  return sb::FetchNextRow() ? 1 : 0;
}

int SB_MySql_GetQueryFieldCount() { return FieldCount(); }

int SB_MySql_GetQueryRowCount() {
  MYSQL_RES* result = sb::TheSession().result;
  return result ? static_cast<int>(static_cast<uint32_t>(mysql_num_rows(result))) : 0;
}

CString SB_MySql_GetQueryFieldNmae(int index) {
  if (!InRange(index)) return {};
  const MYSQL_FIELD* field = mysql_fetch_field_direct(sb::TheSession().result, static_cast<unsigned>(index));
  return UK_MbcsToString(std::string(field->name, field->name_length));
}

CString SB_MySql_GetQueryString(int index) {
  const sb::Session& s = sb::TheSession();
  if (!s.row || !InRange(index) || !s.row[index]) return {};
  return sb::FromServerText(s.row[index], s.lengths[index]);
}

CString SB_MySql_GetQueryString(CString name) {
  // Names are compared as the server's UTF-8 bytes, which is the same as
  // comparing their UTF-16 forms.
  std::string wanted;
  if (!sb::ToServerText(name, wanted)) return {};
  MYSQL_RES* result = sb::TheSession().result;
  const int count = FieldCount();
  for (int i = 0; i < count; ++i) {
    const MYSQL_FIELD* field = mysql_fetch_field_direct(result, static_cast<unsigned>(i));
    if (std::string_view(field->name, field->name_length) == wanted) return SB_MySql_GetQueryString(i);
  }
  return {};
}
