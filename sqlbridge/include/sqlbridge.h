// Sqlbridge: one process-wide MySQL/MariaDB connection behind plain exports,
// with one kept result set and one current row; all text is CString (UTF-16).
//
// For one thread at a time: a caller that uses it from several threads
// serialises its calls itself.
//
// Text and statements:
// - Text travels as UTF-8 over a utf8mb4 connection. A statement or a
//   connection parameter that holds a NUL or is not valid UTF-16 is refused
//   (result 0), never cut or altered.
// - Every backslash of a statement is doubled before it is sent, so a quoted
//   'C:\data' is stored as C:\data. Each session is therefore opened with an
//   sql_mode without NO_BACKSLASH_ESCAPES, whatever the server's default.
// - One statement per call: a text with several statements is refused by the
//   server. Every result a statement yields is read or discarded before the
//   call returns, so the next statement always finds the connection ready.
// - Put values into statements only through SB_MySql_EscapeString, inside
//   single quotes.
//
// Values come back whole, NUL bytes included. A value that is not UTF-8 (a
// binary column) comes back with U+FFFD for every malformed byte: select
// HEX(column) to read binary data exactly. SQL NULL reads as an empty text.
#pragma once

#include "base/cstring.h"

#define SB_API __attribute__((visibility("default")))

// How Open protects the connection. Automatic: TLS with the server's
// certificate verified against the system's authorities for every host but
// the loopback ones (localhost, 127.0.0.0/8, ::1), plain on loopback.
enum SB_TlsMode : int {
  SB_TLS_AUTO = 0,
  SB_TLS_VERIFY = 1,  // verified TLS for every host, loopback included
  SB_TLS_OFF = 2,     // plain connection for every host
};

// 1 when connected. Any connection open before is closed first, also when
// this one fails. Port 0 takes the client library's default. The password is
// wiped from memory once the connection is made.
SB_API int SB_MySql_Open(CString host, CString user, CString password, CString database, int port);
SB_API int SB_MySql_Open(CString host, CString user, CString password, CString database, int port,
                         int tlsMode);
// Connecting may take 10 s, and waiting for the server to read or answer
// 60 s (SQLBRIDGE_TIMEOUT_SECONDS in the environment replaces all three);
// past that the call fails, so a server that hangs cannot hold a caller.
// A statement of the server's max_allowed_packet or more is refused before
// it is sent (the server would drop the connection), with the server's
// reason in SB_MySql_GetLastError; it is judged on its length before it is
// converted, so refusing even a huge one takes no memory and at most one
// pass over its text.
// Closes the connection; the kept result and current row stay readable.
SB_API void SB_MySql_Close();

// Why the last Open, Exec or Query failed, in the server's or the client
// library's words ("Got packet bigger than 'max_allowed_packet' bytes");
// empty after one that succeeded, or that failed before it reached the
// connection (no connection, a text that is not valid UTF-16).
SB_API CString SB_MySql_GetLastError();

// Statements are read where they are, never copied.
// 1 when the server accepted the statement; `insertId` (may be null) then
// gets the low 32 bits of the id it generated. The kept result is untouched.
SB_API int SB_MySql_Exec(const CString& statement, int* insertId);
// Replaces the kept result with the statement's result (none for a statement
// that returns no rows) and makes its first row current. 0 when the server
// refused the statement or its rows could not be read; the kept result is
// then empty.
SB_API int SB_MySql_Query(const CString& statement);

// 1 when a further row became current; 0 past the last row (no row is then
// current) or without a kept result.
SB_API int SB_MySql_GetQueryFetchRow();
SB_API int SB_MySql_GetQueryFieldCount();
// The low 32 bits of the kept result's row count.
SB_API int SB_MySql_GetQueryRowCount();
// The column's name; empty when out of range.
SB_API CString SB_MySql_GetQueryFieldNmae(int index);
// The column's value in the current row; empty when out of range, without a
// current row, or for SQL NULL.
SB_API CString SB_MySql_GetQueryString(int index);
// The value of the first column whose name equals `name` exactly
// (case-sensitive); empty when there is none.
SB_API CString SB_MySql_GetQueryString(CString name);

// `escaped` = `value` made safe to stand between single quotes in a
// statement: quotes are doubled (backslashes are left to the statement's own
// doubling). 0, with `escaped` empty, when the value holds a NUL or is not
// valid UTF-16.
SB_API int SB_MySql_EscapeString(CString value, CString& escaped);
