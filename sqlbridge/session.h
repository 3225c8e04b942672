// The library's process-wide values: the connection, the kept result and its
// current row. Callers serialise their calls, so no lock guards them.
#pragma once

#include <mysql.h>

namespace sb {

struct Session {
  MYSQL* connection = nullptr;
  MYSQL_RES* result = nullptr;
  MYSQL_ROW row = nullptr;
  unsigned long* lengths = nullptr;  // of the current row's values
};

Session& TheSession();

void CloseConnection();
// Frees the kept result and forgets the current row.
void ReleaseResult();
// Makes the kept result's next row current; false past the last one.
bool FetchNextRow();
// Reads and frees every result the last statement has still pending, the
// current one included; false when the server reported an error on the way.
bool DiscardPendingResults(MYSQL* connection);
// The same for the results after the current one, which the caller has read.
bool DiscardFollowingResults(MYSQL* connection);

}  // namespace sb
