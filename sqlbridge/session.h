// The library's process-wide values: the connection, the kept result and its
// current row. Callers serialise their calls, so no lock guards them.
#pragma once

#include <mysql.h>

#include <string>

namespace sb {

struct Session {
  MYSQL* connection = nullptr;
  MYSQL_RES* result = nullptr;
  unsigned fieldCount = 0;           // of the kept result
  MYSQL_ROW row = nullptr;
  unsigned long* lengths = nullptr;  // of the current row's values
  std::string lastError;             // why the last Open, Exec or Query failed
  unsigned long maxStatementBytes = 0;  // the server's max_allowed_packet
};

// Constant-initialised, so it is ready before any static constructor runs;
// read without a call, as every value read goes through it.
extern constinit Session theSession;
inline Session& TheSession() { return theSession; }

void CloseConnection();
// Keeps the connection's error text as the reason of the failed call.
void NoteFailure(MYSQL* connection);
// Frees the kept result and forgets the current row.
void ReleaseResult();
// Keeps `result` (null for none) in place of the kept one, its first row current.
void KeepResult(MYSQL_RES* result);
// Makes the kept result's next row current; false past the last one.
bool FetchNextRow();
// Reads and frees every result the last statement has still pending, the
// current one included; false when the server reported an error on the way.
bool DiscardPendingResults(MYSQL* connection);
// The same for the results after the current one, which the caller has read.
bool DiscardFollowingResults(MYSQL* connection);

}  // namespace sb
