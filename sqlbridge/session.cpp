#include "session.h"

#include "base/failure_log.h"

namespace sb {

constinit Session theSession;

void CloseConnection() {
  Session& s = TheSession();
  if (s.connection) mysql_close(s.connection);
  s.connection = nullptr;
}

void NoteFailure(MYSQL* connection) {
  TheSession().lastError = mysql_error(connection);
  // The number only: the server's text may quote the statement.
  yc::LogFailure("sqlbridge: MySQL error %u", mysql_errno(connection));
}

namespace {

// Freeing a result that was opened for reading row by row reads its rest.
bool DiscardCurrentResult(MYSQL* connection) {
  if (mysql_field_count(connection) == 0) return true;
  MYSQL_RES* rows = mysql_use_result(connection);
  if (!rows) return false;
  mysql_free_result(rows);
  return mysql_errno(connection) == 0;
}

}  // namespace

bool DiscardFollowingResults(MYSQL* connection) {
  bool ok = true;
  for (;;) {
    const int next = mysql_next_result(connection);
    if (next < 0) return ok;
    if (next > 0) return false;
    ok = DiscardCurrentResult(connection) && ok;
  }
}

bool DiscardPendingResults(MYSQL* connection) {
  const bool current = DiscardCurrentResult(connection);
  return DiscardFollowingResults(connection) && current;
}

}  // namespace sb
