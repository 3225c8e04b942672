// Running statements: Exec reads no rows, Query keeps the first result set.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
  sb::Session& session = sb::TheSession();
  session.lastError.clear();
  MYSQL* connection = session.connection;
  if (!connection) return nullptr;
  // The server would answer a statement of its packet limit or more by
  // closing the connection. It is judged before it is converted: each UTF-16
  // unit becomes one to three bytes (a doubled backslash two, a surrogate
  // pair four for its two units), so only a length in between is counted.
  const std::u16string_view text = statement.str();
  const size_t limit = session.maxStatementBytes;
  bool tooLarge = text.size() >= limit;
  if (!tooLarge && text.size() >= limit / 3) {
    const std::optional<size_t> bytes = sb::StatementTextSize(text);
    if (!bytes) return nullptr;
    tooLarge = *bytes >= limit;
  }
  if (tooLarge) {
    session.lastError = "Got a packet bigger than 'max_allowed_packet' bytes";
    return nullptr;
  }
  std::string sql;
  if (!sb::ToStatementText(statement, sql)) return nullptr;
  if (mysql_real_query(connection, sql.data(), sql.size()) != 0) return Failed<MYSQL*>(connection, nullptr);
  return connection;
}

}  // namespace

int SB_MySql_Exec(const CString& statement, int* insertId) {
  MYSQL* connection = Send(statement);
  if (!connection) return 0;
  const auto id = static_cast<uint32_t>(mysql_insert_id(connection));
  if (!sb::DiscardPendingResults(connection)) return Failed(connection, 0);
  if (insertId) *insertId = static_cast<int>(id);
  return 1;
}

int SB_MySql_Query(const CString& statement) {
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
