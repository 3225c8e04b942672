// Running statements: Exec reads no rows, Query keeps the first result set.
#include <cstdint>
#include <string>

#include "session.h"
#include "sqlbridge.h"
#include "statement_text.h"

namespace {

// Fails the call with the connection's reason.
template <typename T>
T Failed(MYSQL* connection, T result) {
  sb::NoteFailure(connection);
  return result;
}

// Sends the statement; null when it cannot be sent or the server refused it.
MYSQL* Send(const CString& statement) {
  sb::TheSession().lastError.clear();
  std::string sql;
  if (!sb::ToStatementText(statement, sql)) return nullptr;
  MYSQL* connection = sb::TheSession().connection;
  if (!connection) return nullptr;
  // The server would answer a larger one by closing the connection.
  if (sql.size() >= sb::TheSession().maxStatementBytes) {
    sb::TheSession().lastError = "Got a packet bigger than 'max_allowed_packet' bytes";
    return nullptr;
  }
  if (mysql_real_query(connection, sql.data(), sql.size()) != 0) return Failed<MYSQL*>(connection, nullptr);
  return connection;
}

}  // namespace

int SB_MySql_Exec(CString statement, int* insertId) {
  MYSQL* connection = Send(statement);
  if (!connection) return 0;
  const auto id = static_cast<uint32_t>(mysql_insert_id(connection));
  if (!sb::DiscardPendingResults(connection)) return Failed(connection, 0);
  if (insertId) *insertId = static_cast<int>(id);
  return 1;
}

int SB_MySql_Query(CString statement) {
  sb::KeptResult& kept = sb::TheSession().result;
  kept.Clear();
  MYSQL* connection = Send(statement);
  if (!connection) return 0;
  if (mysql_field_count(connection) != 0) {
    MYSQL_RES* rows = mysql_use_result(connection);
    if (!rows || !kept.Read(rows, connection)) {
      sb::NoteFailure(connection);
      // In the client library's words for the same failure.
      if (sb::TheSession().lastError.empty()) sb::TheSession().lastError = "Client run out of memory";
      if (rows) mysql_free_result(rows);
      sb::DiscardFollowingResults(connection);
      return 0;
    }
    mysql_free_result(rows);
  }
  if (!sb::DiscardFollowingResults(connection)) {
    kept.Clear();
    return Failed(connection, 0);
  }
  return 1;
}

CString SB_MySql_GetLastError() { return CString(sb::TheSession().lastError); }
