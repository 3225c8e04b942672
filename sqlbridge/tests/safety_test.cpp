// What the library refuses or cleans up so that a statement never does more,
// or less, than its text says.
#include <gtest/gtest.h>

#include "sqlbridge.h"
#include "test_server.h"

namespace {

using sbtest::OpenLibrary;
using sbtest::Server;
using sbtest::SqlbridgeTest;
using SqlbridgeSafety = SqlbridgeTest;

// Builds before, one U+0000 unit, then after. The text is built from std::u16string with its full
// length, so the NUL stays inside it.
CString WithNul(const CString& before, const CString& after) {
  std::u16string text = before.str();
  text.push_back(u'\0');
  return CString(text + after.str());
}

// Each text with two statements is refused whole, including its first statement. The table still
// holds "kept", and the connection still answers.
TEST_F(SqlbridgeSafety, SeveralStatementsInOneTextRunNone) {
  ASSERT_TRUE(raw().Run("INSERT INTO " + table() + " (v) VALUES ('kept')"));
  EXPECT_EQ(SB_MySql_Exec(u"SELECT 1; DROP TABLE " + Table(), nullptr), 0);
  EXPECT_EQ(SB_MySql_Query(u"SELECT 1; DELETE FROM " + Table()), 0);
  EXPECT_EQ(SB_MySql_Exec(u"UPDATE " + Table() + u" SET v = 'changed'; SELECT 1", nullptr), 0);
  EXPECT_EQ(Contents(), "kept");
  EXPECT_EQ(SB_MySql_Query(u"SELECT v FROM " + Table()), 1);
}

// A NUL inside the text fails the call. Sending only the part before the NUL would delete every
// row, so Contents must still show both.
TEST_F(SqlbridgeSafety, StatementWithNulIsRefusedNotCut) {
  ASSERT_TRUE(raw().Run("INSERT INTO " + table() + " (v) VALUES ('one'), ('two')"));
  EXPECT_EQ(SB_MySql_Exec(WithNul(u"DELETE FROM " + Table(), u" WHERE id = 1"), nullptr), 0);
  EXPECT_EQ(SB_MySql_Query(WithNul(u"DELETE FROM " + Table(), u" WHERE id = 2")), 0);
  EXPECT_EQ(Contents(), "one|two");
}

// A lone high surrogate fails Exec, Query and even Open, rather than being replaced and sent.
TEST_F(SqlbridgeSafety, TextThatIsNotUnicodeIsRefusedNotReplaced) {
  const CString loneSurrogate(std::u16string(1, char16_t(0xD800)));
  EXPECT_EQ(SB_MySql_Exec(u"INSERT INTO " + Table() + u" (v) VALUES ('a" + loneSurrogate + u"')", nullptr), 0);
  EXPECT_EQ(SB_MySql_Query(u"SELECT '" + loneSurrogate + u"'"), 0);
  EXPECT_EQ(Contents(), "");
  const auto& s = Server();
  EXPECT_EQ(SB_MySql_Open(CString(s.host), CString(s.user), CString(s.password) + loneSurrogate,
                          CString(s.database), s.port),
            0);
}

// A SELECT through Exec or a procedure's several results must not leave
// anything unread that would make the next statement fail "out of sync".
TEST_F(SqlbridgeSafety, EveryPendingResultIsReadBeforeTheNextStatement) {
  // seq_1_to_2000 is a MariaDB sequence table of 1 to 2000, so the table gets 2000 rows with ids 1
  // to 2000.
  ASSERT_TRUE(raw().Run("INSERT INTO " + table() + " (v) SELECT seq FROM seq_1_to_2000"));
  ASSERT_TRUE(raw().Run("DROP PROCEDURE IF EXISTS p_" + table()));
  ASSERT_TRUE(raw().Run("CREATE PROCEDURE p_" + table() + "() BEGIN SELECT v FROM " + table() +
                        "; SELECT 'second'; END"));
  // Exec accepts a SELECT and returns 1. The next insert then succeeds with an id above 2000, so
  // the SELECT's rows were not left pending.
  EXPECT_EQ(SB_MySql_Exec(u"SELECT * FROM " + Table(), nullptr), 1);
  int id = 0;
  EXPECT_EQ(SB_MySql_Exec(u"INSERT INTO " + Table() + u" (v) VALUES ('after select')", &id), 1);
  EXPECT_GT(id, 2000);

  EXPECT_EQ(SB_MySql_Exec(u"CALL p_" + Table() + u"()", nullptr), 1);
  EXPECT_EQ(SB_MySql_Exec(u"INSERT INTO " + Table() + u" (v) VALUES ('after call')", nullptr), 1);

  // By now the table has 2002 rows (2000 plus 'after select' and 'after call'). The kept result is
  // the procedure's first set, all 2002 rows. The COUNT that follows only succeeds because the
  // second set was read too.
  ASSERT_EQ(SB_MySql_Query(u"CALL p_" + Table() + u"()"), 1);
  EXPECT_EQ(SB_MySql_GetQueryRowCount(), 2002);
  EXPECT_EQ(SB_MySql_GetQueryString(0), CString(u"1"));
  ASSERT_EQ(SB_MySql_Query(u"SELECT COUNT(*) FROM " + Table()), 1);
  EXPECT_EQ(SB_MySql_GetQueryString(0), CString(u"2002"));
  raw().Run("DROP PROCEDURE p_" + table());
}

// The server sends the columns, then fails while producing the rows.
TEST_F(SqlbridgeSafety, RowsThatCannotBeReadAreNotNoRows) {
  ASSERT_TRUE(raw().Run("INSERT INTO " + table() + " (v) VALUES ('a'), ('b'), ('c')"));
  // With ids 1 to 3 in descending order, the row for id 3 finds one u.v. The row for id 2 finds
  // two (ids 2 and 3), which makes the scalar subquery fail after the columns have been sent.
  const std::string failing =
      "SELECT id, (SELECT u.v FROM " + table() + " AS u WHERE u.id >= t.id) FROM " + table() + " AS t ORDER BY id DESC";
  MYSQL* r = raw().handle();
  // The raw client confirms the failure lies in the rows: the query itself is accepted and only
  // mysql_store_result returns null.
  ASSERT_EQ(mysql_real_query(r, failing.data(), failing.size()), 0) << "the statement must fail only in its rows";
  MYSQL_RES* rows = mysql_store_result(r);
  EXPECT_EQ(rows, nullptr);
  if (rows) mysql_free_result(rows);

  // The library reports this as a failure with no result, not as an empty result, and the
  // connection stays usable.
  EXPECT_EQ(SB_MySql_Query(CString(failing)), 0);
  EXPECT_EQ(SB_MySql_GetQueryFieldCount(), 0);
  EXPECT_EQ(SB_MySql_GetQueryRowCount(), 0);
  EXPECT_EQ(SB_MySql_Query(u"SELECT 1"), 1);
}

TEST_F(SqlbridgeSafety, SessionHasBackslashEscapesWhateverTheServerDefault) {
  // The test server's sessions start with NO_BACKSLASH_ESCAPES.
  ASSERT_NE(raw().Scalar("SELECT @@SESSION.sql_mode")->find("NO_BACKSLASH_ESCAPES"), std::string::npos);
  ASSERT_EQ(SB_MySql_Query(u"SELECT @@SESSION.sql_mode"), 1);
  const CString modes = SB_MySql_GetQueryString(0);
  // The library's session drops NO_BACKSLASH_ESCAPES and still has STRICT_TRANS_TABLES.
  EXPECT_EQ(modes.Find(CString(u"NO_BACKSLASH_ESCAPES")), -1) << modes.ToUtf8();
  EXPECT_NE(modes.Find(CString(u"STRICT_TRANS_TABLES")), -1) << modes.ToUtf8();
}

// Each escaped value is stored, and then its equality lookup matches exactly one row. So the
// escaped text is read back as the value itself, and Contents shows them all in order.
TEST_F(SqlbridgeSafety, EscapedHostileValuesStayValues) {
  const CString values[] = {
      u"O'Brien",
      u"x'); DROP TABLE " + Table() + u"; -- ",
      u"\\'",
      u"\\",
      u"abc\\",
      u"' OR '1'='1",
      u"\\' OR 1=1 -- ",
      u"''",
      u"云'手机😀",
  };
  std::string expected;
  for (const CString& value : values) {
    CString escaped;
    ASSERT_EQ(SB_MySql_EscapeString(value, escaped), 1);
    ASSERT_EQ(SB_MySql_Exec(u"INSERT INTO " + Table() + u" (v) VALUES ('" + escaped + u"')", nullptr), 1)
        << value.ToUtf8();
    ASSERT_EQ(SB_MySql_Query(u"SELECT COUNT(*) FROM " + Table() + u" WHERE v = '" + escaped + u"'"), 1);
    EXPECT_EQ(SB_MySql_GetQueryString(0), CString(u"1")) << value.ToUtf8();
    expected += (expected.empty() ? "" : "|") + value.ToUtf8();
  }
  EXPECT_EQ(Contents(), expected);

  // A refused escape empties the output instead of leaving "stale". A lone low surrogate is
  // refused the same way.
  CString escaped = u"stale";
  EXPECT_EQ(SB_MySql_EscapeString(WithNul(u"a", u"b"), escaped), 0);
  EXPECT_EQ(escaped, CString());
  EXPECT_EQ(SB_MySql_EscapeString(CString(std::u16string(1, char16_t(0xDC00))), escaped), 0);
}

TEST_F(SqlbridgeSafety, VerifiedTlsNeverFallsBackToPlain) {
  // The test server offers no TLS at all.
  const auto& s = Server();
  // Verified TLS against a server without TLS is refused and leaves no connection, so the next
  // Query fails.
  EXPECT_EQ(SB_MySql_Open(CString(s.host), CString(s.user), CString(s.password), CString(s.database), s.port,
                          SB_TLS_VERIFY),
            0);
  EXPECT_EQ(SB_MySql_Query(u"SELECT 1"), 0);
  EXPECT_EQ(SB_MySql_Open(CString(s.host), CString(s.user), CString(s.password), CString(s.database), s.port,
                          SB_TLS_OFF),
            1);
  // A mode value of 7 is refused. The last OpenLibrary reconnects so that TearDown has a
  // connection to close.
  EXPECT_EQ(SB_MySql_Open(CString(s.host), CString(s.user), CString(s.password), CString(s.database), s.port, 7),
            0);
  EXPECT_EQ(OpenLibrary(), 1);
}

}  // namespace
