// Opening and closing the one connection.
#include <arpa/inet.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <string_view>

#include "session.h"
#include "sqlbridge.h"
#include "statement_text.h"

namespace {

// The certificate directory passed as MYSQL_OPT_SSL_CAPATH, and only when TLS is verified.
constexpr char kSystemAuthorities[] = "/etc/ssl/certs";
constexpr unsigned kConnectSeconds = 10;
constexpr unsigned kReadWriteSeconds = 60;

// The time-out the environment sets for every wait, or `fallback`.
unsigned TimeoutSeconds(unsigned fallback) {
  const char* text = getenv("SQLBRIDGE_TIMEOUT_SECONDS");
  // An unset variable, unparsable text (strtol gives 0), or any value outside 1..86399 keeps
  // `fallback`. The one variable replaces both the connect time-out and the read/write time-out.
  const long value = text ? strtol(text, nullptr, 10) : 0;
  return value > 0 && value < 86400 ? static_cast<unsigned>(value) : fallback;
}

bool IsLoopbackHost(const std::string& host) {
  if (host.empty() || host == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// Called between mysql_init and mysql_real_connect; returns false at the first option the client
// library rejects.
bool ApplyOptions(MYSQL* connection, bool verifiedTls) {
  // The client's character set is part of the handshake, so the session
  // speaks utf8mb4 from its first statement on.
  if (mysql_options(connection, MYSQL_SET_CHARSET_NAME, "utf8mb4") != 0) return false;
  const unsigned connectSeconds = TimeoutSeconds(kConnectSeconds);
  const unsigned readWriteSeconds = TimeoutSeconds(kReadWriteSeconds);
  if (mysql_options(connection, MYSQL_OPT_CONNECT_TIMEOUT, &connectSeconds) != 0 ||
      mysql_options(connection, MYSQL_OPT_READ_TIMEOUT, &readWriteSeconds) != 0 ||
      mysql_options(connection, MYSQL_OPT_WRITE_TIMEOUT, &readWriteSeconds) != 0)
    return false;
  // Without verified TLS no SSL option is set at all.
  if (!verifiedTls) return true;
  // Enforcing makes connecting fail rather than go plain; verifying checks the server's
  // certificate against the directory above.
  const my_bool on = 1;
  return mysql_options(connection, MYSQL_OPT_SSL_ENFORCE, &on) == 0 &&
         mysql_options(connection, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on) == 0 &&
         mysql_options(connection, MYSQL_OPT_SSL_CAPATH, kSystemAuthorities) == 0;
}

// Statements have their backslashes doubled, which only means one literal
// backslash while NO_BACKSLASH_ESCAPES is off.
bool EnableBackslashEscapes(MYSQL* connection) {
  // Reads the session's comma-separated mode list, then removes only NO_BACKSLASH_ESCAPES from it.
  if (mysql_query(connection, "SELECT @@SESSION.sql_mode") != 0) return false;
  MYSQL_RES* result = mysql_store_result(connection);
  if (!result) return false;
  MYSQL_ROW row = mysql_fetch_row(result);
  // A missing row or a NULL value is treated as an empty mode list.
  const std::string modes = row && row[0] ? row[0] : "";
  mysql_free_result(result);
  // Leaves no pending result before the SET below is sent.
  if (!sb::DiscardFollowingResults(connection)) return false;

  std::string kept;
  size_t from = 0;
  bool found = false;
  // The <= visits the text after the last comma once, and an empty list once; from passes size
  // only after that. E.g. "A,NO_BACKSLASH_ESCAPES,B" leaves kept = "A,B".
  while (from <= modes.size()) {
    size_t comma = modes.find(',', from);
    if (comma == std::string::npos) comma = modes.size();
    const std::string_view mode(modes.data() + from, comma - from);
    if (mode == "NO_BACKSLASH_ESCAPES") {
      found = true;
    } else if (!mode.empty()) {
      if (!kept.empty()) kept += ',';
      kept += mode;
    }
    from = comma + 1;
  }
  // SET is sent only when the mode was present, so the usual case costs one query.
  if (found) {
    // The mode names come from the server itself and are plain words.
    const std::string set = "SET SESSION sql_mode = '" + kept + "'";
    if (mysql_real_query(connection, set.data(), set.size()) != 0) return false;
  }
  // Checks the server's own status flag after any change, so a session that still has the mode
  // makes the open fail.
  return (connection->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) == 0;
}

// The server drops a connection that sends a statement above its limit, so
// the limit is read once and statements are held to it on this side.
bool ReadServersPacketLimit(MYSQL* connection) {
  if (mysql_query(connection, "SELECT @@SESSION.max_allowed_packet") != 0) return false;
  MYSQL_RES* result = mysql_store_result(connection);
  if (!result) return false;
  MYSQL_ROW row = mysql_fetch_row(result);
  // A missing row, NULL or unparsable value gives 0, which fails the open through the limit > 0
  // check.
  const unsigned long limit = row && row[0] ? strtoul(row[0], nullptr, 10) : 0;
  mysql_free_result(result);
  // Stored even when 0; Connect then closes the connection.
  sb::TheSession().maxStatementBytes = limit;
  return sb::DiscardFollowingResults(connection) && limit > 0;
}

// Confirms the handshake ended with utf8mb4; any other name fails the open.
bool SessionIsUtf8mb4(MYSQL* connection) {
  const char* name = mysql_character_set_name(connection);
  return name && std::string_view(name) == "utf8mb4";
}

// Uses explicit_bzero rather than a plain memset, so the wipe is not dropped as a dead store
// before clear.
void Wipe(std::string& secret) {
  explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

void Wipe(CString& secret) {
  // Byte count is UTF-16 units times two.
  explicit_bzero(secret.str().data(), secret.str().size() * sizeof(char16_t));
  secret.Empty();
}

// The client library keeps its own copy of the password for reconnecting,
// which this library never does.
void WipeClientCopy(MYSQL* connection) {
  // Only the bytes up to the terminator are wiped; null means there is no copy to wipe.
  if (connection->passwd) explicit_bzero(connection->passwd, strlen(connection->passwd));
}

MYSQL* Connect(const std::string& host, const std::string& user, const std::string& password,
               const std::string& database, int port, int tlsMode) {
  // AUTO verifies TLS for hosts that are not loopback only; OFF, and AUTO on loopback, give false.
  const bool verifiedTls =
      tlsMode == SB_TLS_VERIFY || (tlsMode == SB_TLS_AUTO && !IsLoopbackHost(host));
  MYSQL* connection = mysql_init(nullptr);
  if (!connection) return nullptr;
  if (!ApplyOptions(connection, verifiedTls) ||
      !mysql_real_connect(connection, host.c_str(), user.c_str(), password.c_str(), database.c_str(),
                          static_cast<unsigned int>(port), nullptr, 0)) {
    // Called before mysql_close, while the handle still holds the error text.
    sb::NoteFailure(connection);
    mysql_close(connection);
    return nullptr;
  }
  // Wiped right after connecting, before any of the checks below can return.
  WipeClientCopy(connection);
  // Any failed check closes the connection, so a returned handle has utf8mb4, backslash escapes on
  // and a positive packet limit.
  if (!SessionIsUtf8mb4(connection) || !EnableBackslashEscapes(connection) || !ReadServersPacketLimit(connection)) {
    sb::NoteFailure(connection);
    mysql_close(connection);
    return nullptr;
  }
  return connection;
}

}  // namespace

// The five-argument form behaves as tlsMode SB_TLS_AUTO.
int SB_MySql_Open(CString host, CString user, CString password, CString database, int port) {
  return SB_MySql_Open(std::move(host), std::move(user), std::move(password), std::move(database), port,
                       SB_TLS_AUTO);
}

int SB_MySql_Open(CString host, CString user, CString password, CString database, int port,
                  int tlsMode) {
  // Closes first, so a failed open leaves no connection behind.
  sb::CloseConnection();
  sb::TheSession().lastError.clear();
  std::string hostText, userText, passwordText, databaseText;
  // The && stops at the first text that fails to convert.
  const bool converted = sb::ToServerText(host, hostText) && sb::ToServerText(user, userText) &&
                         sb::ToServerText(password, passwordText) &&
                         sb::ToServerText(database, databaseText);
  // The caller's UTF-16 copy of the password is wiped whether conversion succeeded or not.
  Wipe(password);
  // A tlsMode outside 0..2 fails like a bad text: lastError stays empty.
  if (!converted || tlsMode < SB_TLS_AUTO || tlsMode > SB_TLS_OFF) {
    Wipe(passwordText);
    return 0;
  }
  MYSQL* connection = Connect(hostText, userText, passwordText, databaseText, port, tlsMode);
  Wipe(passwordText);
  // Stores null on failure, so later calls find no connection.
  sb::TheSession().connection = connection;
  return connection ? 1 : 0;
}

void SB_MySql_Close() { sb::CloseConnection(); }
