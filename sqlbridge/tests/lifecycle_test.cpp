// Opening, closing and what survives them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sqlbridge.h"
#include "test_server.h"

namespace {

using sbtest::OpenLibrary;
using sbtest::Server;
using sbtest::SqlbridgeTest;
using SqlbridgeLifecycle = SqlbridgeTest;

// Opens the library on the test server with the given password in place of the server's own, and
// returns what SB_MySql_Open returns: 1 when connected, 0 when refused.
int OpenWithPassword(const CString& password) {
  const auto& s = Server();
  return SB_MySql_Open(CString(s.host), CString(s.user), password, CString(s.database), s.port);
}

// True once the server has let go of the session.
bool SessionEnds(sbtest::RawConnection& raw, const std::string& id) {
  // Polls up to 200 times, 50 ms apart (about ten seconds), because the session can stay in the
  // process list briefly after the client drops it. A failed query gives nullopt, which never
  // equals "0".
  for (int i = 0; i < 200; ++i) {
    if (raw.Scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + id) == "0") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The result kept by Query survives Close. Its first row is current, the NULL third value reads as
// an empty string, and fetching past it returns 0. With no connection, Exec and Query fail, and
// the failed Query clears the kept result to zero fields and rows.
TEST_F(SqlbridgeLifecycle, KeptResultStaysReadableAfterClose) {
  ASSERT_TRUE(raw().Run("INSERT INTO " + table() + " (v) VALUES ('one'), ('two'), (NULL)"));
  ASSERT_EQ(SB_MySql_Query(u"SELECT v AS value FROM " + Table() + u" ORDER BY id"), 1);
  SB_MySql_Close();
  EXPECT_EQ(SB_MySql_GetQueryRowCount(), 3);
  EXPECT_EQ(SB_MySql_GetQueryFieldCount(), 1);
  EXPECT_EQ(SB_MySql_GetQueryFieldNmae(0), CString(u"value"));
  EXPECT_EQ(SB_MySql_GetQueryString(CString(u"value")), CString(u"one"));
  EXPECT_EQ(SB_MySql_GetQueryFetchRow(), 1);
  EXPECT_EQ(SB_MySql_GetQueryString(0), CString(u"two"));
  EXPECT_EQ(SB_MySql_GetQueryFetchRow(), 1);
  EXPECT_EQ(SB_MySql_GetQueryString(0), CString());
  EXPECT_EQ(SB_MySql_GetQueryFetchRow(), 0);

  EXPECT_EQ(SB_MySql_Exec(u"INSERT INTO " + Table() + u" (v) VALUES ('x')", nullptr), 0);
  EXPECT_EQ(SB_MySql_Query(u"SELECT 1"), 0);
  EXPECT_EQ(SB_MySql_GetQueryFieldCount(), 0);
  EXPECT_EQ(SB_MySql_GetQueryRowCount(), 0);
  SB_MySql_Close();
}

// A refused Open still closes the connection that was open. Its session ends and the later Exec
// fails without inserting anything, yet the result kept from "SELECT 'kept'" stays readable. An
// empty password is refused as well.
TEST_F(SqlbridgeLifecycle, WrongPasswordFailsAndDropsThePreviousConnection) {
  ASSERT_EQ(SB_MySql_Query(u"SELECT CONNECTION_ID()"), 1);
  const std::string first = SB_MySql_GetQueryString(0).ToUtf8();
  ASSERT_EQ(SB_MySql_Query(u"SELECT 'kept'"), 1);

  EXPECT_EQ(OpenWithPassword(CString(Server().password + "x")), 0);
  EXPECT_NE(SB_MySql_GetLastError().ToUtf8().find("Access denied"), std::string::npos);
  EXPECT_EQ(OpenWithPassword(CString()), 0);
  EXPECT_EQ(SB_MySql_Exec(u"INSERT INTO " + Table() + u" (v) VALUES ('x')", nullptr), 0);
  EXPECT_TRUE(SessionEnds(raw(), first));
  // Opening does not touch the kept result.
  EXPECT_EQ(SB_MySql_GetQueryString(0), CString(u"kept"));
  EXPECT_EQ(Contents(), "");
}

// Opening again while connected gives a session with a different id, and the server ends the first
// one.
TEST_F(SqlbridgeLifecycle, SecondOpenClosesTheFirst) {
  ASSERT_EQ(SB_MySql_Query(u"SELECT CONNECTION_ID()"), 1);
  const std::string first = SB_MySql_GetQueryString(0).ToUtf8();
  ASSERT_EQ(OpenLibrary(), 1);
  ASSERT_EQ(SB_MySql_Query(u"SELECT CONNECTION_ID()"), 1);
  EXPECT_NE(SB_MySql_GetQueryString(0).ToUtf8(), first);
  EXPECT_TRUE(SessionEnds(raw(), first));
}

// After either failure there is no connection, so Query fails until a successful OpenLibrary
// restores one.
TEST_F(SqlbridgeLifecycle, DeadServerOrUnknownDatabaseFailsCleanly) {
  const auto& s = Server();
  EXPECT_EQ(SB_MySql_Open(CString(s.host), CString(s.user), CString(s.password), CString(u"no_such_db"), s.port), 0);
  // Port 1 on loopback has no listener.
  EXPECT_EQ(SB_MySql_Open(CString(s.host), CString(s.user), CString(s.password), CString(s.database), 1), 0);
  EXPECT_EQ(SB_MySql_Query(u"SELECT 1"), 0);
  EXPECT_EQ(OpenLibrary(), 1);
  EXPECT_EQ(SB_MySql_Query(u"SELECT 1"), 1);
}

}  // namespace
