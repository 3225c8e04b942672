// The library's process-wide values: the connection, the kept result and its
// current row. Callers serialise their calls, so no lock guards them.
#pragma once

#include <mysql.h>

#include <string>

#include "kept_result.h"

namespace sb {

struct Session {
  MYSQL* connection = nullptr;
  KeptResult result;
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
// Reads and frees every result the last statement has still pending, the
// current one included; false when the server reported an error on the way.
bool DiscardPendingResults(MYSQL* connection);
// The same for the results after the current one, which the caller has read.
bool DiscardFollowingResults(MYSQL* connection);

}  // namespace sb
