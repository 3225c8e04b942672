/*
 * Reads the test server's connection settings from the key=value file named by YC_MARIADB_STATE,
 * once per process. It gives the tests a raw libmariadb connection and a fixture built on both.
 * The fixture's raw connection connects when the fixture is constructed, before SetUp. SetUp
 * derives a table name from the case, recreates that table through the raw connection and only
 * then opens the library. TearDown closes the library and drops the table.
 */
#include "test_server.h"

#include <cstdlib>
#include <fstream>
#include <map>

#include "sqlbridge.h"

namespace sbtest {

namespace {

// Lines without '=' are skipped, and the value is everything after the first '=', so a value may
// itself contain '='. A repeated key keeps its last value. A missing file or key leaves an empty
// string, and port 0 through atoi.
ServerInfo ReadServerInfo() {
  ServerInfo info;
  const char* path = getenv("YC_MARIADB_STATE");
  std::ifstream in(path ? path : "");
  std::map<std::string, std::string> values;
  for (std::string line; std::getline(in, line);) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  info.host = values["host"];
  info.user = values["user"];
  info.password = values["password"];
  info.database = values["database"];
  info.port = atoi(values["port"].c_str());
  return info;
}

}  // namespace

const ServerInfo& Server() {
  static const ServerInfo info = ReadServerInfo();
  // The settings are read only once, but this check runs on every call, so each test that asks
  // without a server fails.
  EXPECT_NE(info.port, 0) << "no test server: run through ctest, whose fixture starts it";
  return info;
}

RawConnection::RawConnection() {
  const ServerInfo& s = Server();
  mysql_ = mysql_init(nullptr);
  // The raw client also uses utf8mb4, so text it reads can be compared with the library's UTF-8.
  mysql_options(mysql_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  if (!mysql_real_connect(mysql_, s.host.c_str(), s.user.c_str(), s.password.c_str(), s.database.c_str(),
                          static_cast<unsigned>(s.port), nullptr, 0)) {
    ADD_FAILURE() << "raw connection failed: " << mysql_error(mysql_);
  }
}

RawConnection::~RawConnection() { mysql_close(mysql_); }

bool RawConnection::Run(const std::string& sql) {
  if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0) return false;
  // Reads and frees any result a statement returns, so the next query does not fail out of sync.
  // Statements without rows give null here.
  if (MYSQL_RES* r = mysql_store_result(mysql_)) mysql_free_result(r);
  return true;
}

std::optional<std::string> RawConnection::Scalar(const std::string& sql) {
  if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0) return std::nullopt;
  MYSQL_RES* r = mysql_store_result(mysql_);
  if (!r) return std::nullopt;
  std::optional<std::string> value;
  // A NULL first value gives nullopt just as no row does. The length from mysql_fetch_lengths
  // keeps bytes after an embedded NUL.
  if (MYSQL_ROW row = mysql_fetch_row(r); row && row[0]) value.emplace(row[0], mysql_fetch_lengths(r)[0]);
  mysql_free_result(r);
  return value;
}

int OpenLibrary() {
  const ServerInfo& s = Server();
  return SB_MySql_Open(CString(s.host), CString(s.user), CString(s.password), CString(s.database), s.port);
}

void SqlbridgeTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // ctest runs the cases side by side, so each has a table of its own.
  table_ = "t_";
  // For example, SqlbridgeSafety plus EveryPendingResultIsReadBeforeTheNextStatement makes a
  // 64-character name. The name is cut to 56 characters, so "p_" plus the name stays within
  // MariaDB's 64-character limit.
  for (char c : std::string(info->test_suite_name()) + "_" + info->name())
    table_ += isalnum(static_cast<unsigned char>(c)) ? c : '_';
  table_ = table_.substr(0, 56);  // leaves room for derived names
  // The drop comes first, so a table left by an interrupted run cannot make CREATE fail.
  ASSERT_TRUE(raw_.Run("DROP TABLE IF EXISTS " + table_));
  ASSERT_TRUE(raw_.Run("CREATE TABLE " + table_ + " (id INT AUTO_INCREMENT PRIMARY KEY, v TEXT)"));
  ASSERT_EQ(OpenLibrary(), 1);
}

void SqlbridgeTest::TearDown() {
  SB_MySql_Close();
  raw_.Run("DROP TABLE IF EXISTS " + table_);
}

std::string SqlbridgeTest::Contents() {
  // The inner COALESCE shows NULL values as "NULL", and the outer one turns an empty table into
  // "". A failed query reads "<error>".
  return raw_.Scalar("SELECT COALESCE(GROUP_CONCAT(COALESCE(v, 'NULL') ORDER BY id SEPARATOR '|'), '') FROM " +
                     table_)
      .value_or("<error>");
}

}  // namespace sbtest
