// Statements and reading results row by row and column by column.
#include <gtest/gtest.h>

#include "sqlbridge.h"
#include "test_server.h"

namespace {

using sbtest::SqlbridgeTest;
using SqlbridgeReading = SqlbridgeTest;

// The SQL text 'C:\data' is stored as those same seven characters, and 'a\nb\\' as six. Neither
// becomes a newline or a single backslash.
TEST_F(SqlbridgeReading, BackslashesReachTheServerAsLiteralText) {
  ASSERT_EQ(SB_MySql_Exec(u"INSERT INTO " + Table() + u" (v) VALUES ('C:\\data'), ('a\\nb\\\\')", nullptr), 1);
  EXPECT_EQ(Contents(), "C:\\data|a\\nb\\\\");
  ASSERT_EQ(SB_MySql_Query(u"SELECT v FROM " + Table() + u" WHERE v = 'C:\\data'"), 1);
  EXPECT_EQ(SB_MySql_GetQueryRowCount(), 1);
  EXPECT_EQ(SB_MySql_GetQueryString(0), CString(u"C:\\data"));
}

// The table is new for each case, so ids start at 1. Only calls given a pointer write the id: the
// second insert takes id 2 without reporting it, and the third reports 3. A failing insert leaves
// the variable at -1.
TEST_F(SqlbridgeReading, ExecReportsTheInsertIdOnlyWhereAsked) {
  int id = -1;
  ASSERT_EQ(SB_MySql_Exec(u"INSERT INTO " + Table() + u" (v) VALUES ('a')", &id), 1);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(SB_MySql_Exec(u"INSERT INTO " + Table() + u" (v) VALUES ('b')", nullptr), 1);
  ASSERT_EQ(SB_MySql_Exec(u"INSERT INTO " + Table() + u" (v) VALUES ('c')", &id), 1);
  EXPECT_EQ(id, 3);
  id = -1;
  EXPECT_EQ(SB_MySql_Exec(u"INSERT INTO no_such_table (v) VALUES ('c')", &id), 0);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(Contents(), "a|b|c");
}

// The first row is current right after Query, with no fetch needed. FetchRow returns 1 when it
// lands on another row and 0 once it moves past the last, after which every read is empty. The row
// count stays 2.
TEST_F(SqlbridgeReading, FirstRowIsCurrentAndFetchingMovesPastTheLast) {
  ASSERT_TRUE(raw().Run("INSERT INTO " + table() + " (v) VALUES ('one'), ('two')"));
  ASSERT_EQ(SB_MySql_Query(u"SELECT v, id FROM " + Table() + u" ORDER BY id"), 1);
  EXPECT_EQ(SB_MySql_GetQueryRowCount(), 2);
  EXPECT_EQ(SB_MySql_GetQueryFieldCount(), 2);
  EXPECT_EQ(SB_MySql_GetQueryString(0), CString(u"one"));
  EXPECT_EQ(SB_MySql_GetQueryString(1), CString(u"1"));
  EXPECT_EQ(SB_MySql_GetQueryFetchRow(), 1);
  EXPECT_EQ(SB_MySql_GetQueryString(CString(u"v")), CString(u"two"));
  EXPECT_EQ(SB_MySql_GetQueryFetchRow(), 0);
  EXPECT_EQ(SB_MySql_GetQueryString(0), CString());
  EXPECT_EQ(SB_MySql_GetQueryFetchRow(), 0);
  EXPECT_EQ(SB_MySql_GetQueryRowCount(), 2);
}

// A SELECT without rows still reports its two columns and their names, while every value read is
// empty and FetchRow returns 0.
TEST_F(SqlbridgeReading, SelectWithoutRows) {
  ASSERT_EQ(SB_MySql_Query(u"SELECT v, id FROM " + Table()), 1);
  EXPECT_EQ(SB_MySql_GetQueryRowCount(), 0);
  EXPECT_EQ(SB_MySql_GetQueryFieldCount(), 2);
  EXPECT_EQ(SB_MySql_GetQueryFieldNmae(1), CString(u"id"));
  EXPECT_EQ(SB_MySql_GetQueryString(0), CString());
  EXPECT_EQ(SB_MySql_GetQueryString(CString(u"v")), CString());
  EXPECT_EQ(SB_MySql_GetQueryFetchRow(), 0);
}

// A statement without rows sent through Query returns 1 and makes its change. It also replaces the
// earlier SELECT's result with one of no fields and no rows.
TEST_F(SqlbridgeReading, StatementsWithoutRowsThroughQueryReplaceTheKeptResult) {
  ASSERT_TRUE(raw().Run("INSERT INTO " + table() + " (v) VALUES ('one')"));
  ASSERT_EQ(SB_MySql_Query(u"SELECT v FROM " + Table()), 1);
  ASSERT_EQ(SB_MySql_Query(u"UPDATE " + Table() + u" SET v = 'uno'"), 1);
  EXPECT_EQ(SB_MySql_GetQueryFieldCount(), 0);
  EXPECT_EQ(SB_MySql_GetQueryRowCount(), 0);
  EXPECT_EQ(SB_MySql_GetQueryString(0), CString());
  EXPECT_EQ(SB_MySql_GetQueryFetchRow(), 0);
  EXPECT_EQ(Contents(), "uno");
}

// A refused statement clears the previous two-column result rather than leaving it readable.
TEST_F(SqlbridgeReading, RefusedQueryLeavesNoResult) {
  ASSERT_EQ(SB_MySql_Query(u"SELECT 1, 2"), 1);
  EXPECT_EQ(SB_MySql_Query(u"SELEKT 1"), 0);
  EXPECT_EQ(SB_MySql_GetQueryFieldCount(), 0);
  EXPECT_EQ(SB_MySql_GetQueryRowCount(), 0);
  EXPECT_EQ(SB_MySql_GetQueryString(0), CString());
}

// Name lookup returns an empty string for an unknown name just as for a NULL or empty value, so
// the two cannot be told apart this way.
TEST_F(SqlbridgeReading, ColumnLookupByIndexAndName) {
  ASSERT_EQ(SB_MySql_Query(u"SELECT 'first' AS Name, 'second' AS Name, NULL AS n, '' AS e, 'x' AS `名称`"), 1);
  struct Case {
    CString name;
    CString value;
  };
  const Case byName[] = {
      {u"Name", u"first"},  // duplicate names: the first answers
      {u"name", u""},       // names match case-sensitively
      {u"NAME ", u""},
      {u"", u""},
      {u"n", u""},  // SQL NULL
      {u"e", u""},
      {u"名称", u"x"},
      {u"missing", u""},
  };
  for (const Case& c : byName) EXPECT_EQ(SB_MySql_GetQueryString(c.name), c.value) << c.name.ToUtf8();

  EXPECT_EQ(SB_MySql_GetQueryFieldCount(), 5);
  // Indexes are zero-based: with five columns, 4 is the last, and 5 or -1 read empty.
  EXPECT_EQ(SB_MySql_GetQueryString(1), CString(u"second"));
  EXPECT_EQ(SB_MySql_GetQueryString(5), CString());
  EXPECT_EQ(SB_MySql_GetQueryString(-1), CString());
  EXPECT_EQ(SB_MySql_GetQueryFieldNmae(4), CString(u"名称"));
  EXPECT_EQ(SB_MySql_GetQueryFieldNmae(5), CString());
  EXPECT_EQ(SB_MySql_GetQueryFieldNmae(-1), CString());
}

// The value's length comes from the result, not from a terminator, so all five units come back,
// the zero inside included.
TEST_F(SqlbridgeReading, ValuesComeBackWholeWithTheirNulBytes) {
  ASSERT_EQ(SB_MySql_Query(u"SELECT CONCAT('ab', CHAR(0 USING utf8mb4), 'cd')"), 1);
  const CString value = SB_MySql_GetQueryString(0);
  EXPECT_EQ(value.str(), std::u16string(u"ab\0cd", 5));
}

// CHAR_LENGTH gives 9: three Chinese characters, ✓, 😀, 𠀀 and three spaces. Here 😀 and 𠀀 each take
// two UTF-16 units but count as one character on the server.
TEST_F(SqlbridgeReading, ChineseAndEmojiRoundTrip) {
  const CString text = u"云手机 ✓ 😀 𠀀";
  ASSERT_EQ(SB_MySql_Exec(u"INSERT INTO " + Table() + u" (v) VALUES ('" + text + u"')", nullptr), 1);
  // Stored as the text's own characters, as another client reads them.
  EXPECT_EQ(raw().Scalar("SELECT v FROM " + table()), text.ToUtf8());
  ASSERT_EQ(SB_MySql_Query(u"SELECT v, CHAR_LENGTH(v) FROM " + Table() + u" WHERE v = '" + text + u"'"), 1);
  EXPECT_EQ(SB_MySql_GetQueryString(0), text);
  EXPECT_EQ(SB_MySql_GetQueryString(1), CString(u"9"));
}

// The rows are kept as one run of bytes, so NULL, empty and longer values
// in every place must still come back from their own row and column.
TEST_F(SqlbridgeReading, EveryValueComesFromItsOwnRowAndColumn) {
  // Across the three rows, every column holds a NULL, an empty value and a longer or non-ASCII
  // value in different rows. A value read from the wrong offset would therefore differ from the
  // expected one.
  ASSERT_EQ(SB_MySql_Query(u"SELECT NULL AS a, '' AS b, '云手机' AS c, CONCAT('x', CHAR(0 USING utf8mb4)) AS d "
                           u"UNION ALL SELECT 'first', NULL, '', 'long value of the second row' "
                           u"UNION ALL SELECT '', 'é', NULL, NULL"),
            1);
  const std::u16string expected[3][4] = {
      {u"", u"", u"云手机", std::u16string(u"x\0", 2)},
      {u"first", u"", u"", u"long value of the second row"},
      {u"", u"é", u"", u""},
  };
  const CString names[4] = {u"a", u"b", u"c", u"d"};
  EXPECT_EQ(SB_MySql_GetQueryRowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
      EXPECT_EQ(SB_MySql_GetQueryString(column).str(), expected[row][column]);
      EXPECT_EQ(SB_MySql_GetQueryString(names[column]).str(), expected[row][column]);
      // Reading the same cell again must not move anything, so the third read still matches.
      EXPECT_EQ(SB_MySql_GetQueryString(column).str(), expected[row][column]) << "read a second time";
    }
    // FetchRow reports 1 after rows 0 and 1, which have a successor, and 0 after row 2.
    EXPECT_EQ(SB_MySql_GetQueryFetchRow(), row < 2 ? 1 : 0);
  }
  // Once fetching has moved past the last row, every column reads empty.
  for (int column = 0; column < 4; ++column) EXPECT_EQ(SB_MySql_GetQueryString(column), CString()) << column;
}

// The storage of one result serves the next: a small or empty result after
// a large one, and a large one after that, read only their own values.
TEST_F(SqlbridgeReading, EachResultReadsOnlyItsOwnValues) {
  // 2 << 20 is 2,097,152 bytes of 'a', far above the 256 bytes that value_text.cpp decodes on the
  // stack. Running the round twice makes the large result follow the small ones of the first
  // round.
  const int large = 2 << 20;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(SB_MySql_Query(CString::Formatted(u"SELECT REPEAT('a', %d), 'end' UNION ALL SELECT 'b', REPEAT('云', 3)",
                                                large)),
              1);
    EXPECT_EQ(SB_MySql_GetQueryRowCount(), 2);
    EXPECT_EQ(SB_MySql_GetQueryString(0).str(), std::u16string(size_t(large), u'a'));
    EXPECT_EQ(SB_MySql_GetQueryString(1), CString(u"end"));
    ASSERT_EQ(SB_MySql_GetQueryFetchRow(), 1);
    EXPECT_EQ(SB_MySql_GetQueryString(0), CString(u"b"));
    EXPECT_EQ(SB_MySql_GetQueryString(1), CString(u"云云云"));

    ASSERT_EQ(SB_MySql_Query(u"SELECT 'small', NULL"), 1);
    EXPECT_EQ(SB_MySql_GetQueryRowCount(), 1);
    EXPECT_EQ(SB_MySql_GetQueryFieldCount(), 2);
    EXPECT_EQ(SB_MySql_GetQueryString(0), CString(u"small"));
    EXPECT_EQ(SB_MySql_GetQueryString(1), CString());
    EXPECT_EQ(SB_MySql_GetQueryFetchRow(), 0);

    // A single NULL reads as an empty string, with one row still counted.
    ASSERT_EQ(SB_MySql_Query(u"SELECT NULL"), 1);
    EXPECT_EQ(SB_MySql_GetQueryRowCount(), 1);
    EXPECT_EQ(SB_MySql_GetQueryString(0), CString());
  }
}

TEST_F(SqlbridgeReading, SessionSpeaksUtf8mb4) {
  ASSERT_EQ(SB_MySql_Query(u"SELECT @@character_set_client, @@character_set_connection, @@character_set_results"),
            1);
  // The library's session reads utf8mb4 for the client, the connection and the results alike.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SB_MySql_GetQueryString(i), CString(u"utf8mb4")) << i;
}

}  // namespace
