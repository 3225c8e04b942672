// The private MariaDB server that the test run starts (see
// scripts/mariadb-test-server.sh), a raw client connection to it for
// checking what the library did, and a fixture that opens the library on it
// with a table of the case's own.
#pragma once

#include <gtest/gtest.h>
#include <mysql.h>

#include <optional>
#include <string>

#include "base/cstring.h"

namespace sbtest {

struct ServerInfo {
  std::string host, user, password, database;
  int port = 0;
};

// The server the fixture started; fails the test when there is none.
const ServerInfo& Server();

// A plain libmariadb connection with the server's default session.
class RawConnection {
 public:
  RawConnection();
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  MYSQL* handle() const { return mysql_; }
  bool Run(const std::string& sql);
  // The first value of the first row, nullopt for no row or an error.
  std::optional<std::string> Scalar(const std::string& sql);

 private:
  MYSQL* mysql_ = nullptr;
};

int OpenLibrary();

// Opens the library and creates the table `table()` (id auto-increment,
// v text) for the case; drops it and closes the library afterwards.
class SqlbridgeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::string& table() const { return table_; }
  CString Table() const { return CString(table_); }
  RawConnection& raw() { return raw_; }
  // The values of column v in id order, as the raw connection reads them.
  std::string Contents();

 private:
  std::string table_;
  RawConnection raw_;
};

}  // namespace sbtest
