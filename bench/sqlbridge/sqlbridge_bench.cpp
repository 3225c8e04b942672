// Sqlbridge beside raw libmariadb on the same server in the same run:
// 10,000 single-row INSERTs (in one transaction, so that the disk's flushes
// do not drown the clients' work), and a 100,000-row SELECT read value by value
// (the library hands out each value as a CString, raw libmariadb as a
// std::string). The two sides run as interleaved pairs in one run, each
// timed in CPU time of this thread (what the client spends; the server's
// share and a busy machine's waits are not counted), and the median of the
// pairs' ratios is printed beside the goal (the library at 0.95x raw speed or
// better) with a met/NOT MET verdict and the load the run saw.
//
// Then statements over the server's max_allowed_packet, of 64 Mi and 1 Gi
// ASCII characters and of three-byte characters whose length alone does not
// decide: each must be refused with no more memory than the caller's own
// statement (peak resident memory during the call, goal under 1 MiB) and at
// once (goal under 50 ms), and the connection must serve the next statement.
//
// Uses the server named by YC_MARIADB_STATE (a state file written by
// scripts/mariadb-test-server.sh), else starts a private one for the run.
#include <mysql.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../bench_stats.h"
#include "sqlbridge.h"

namespace {

constexpr int kInserts = 10000;
constexpr int kRows = 100000;
constexpr double kGoal = 0.95;
constexpr int kPairs = 21;
constexpr double kRefusalGoalMiB = 1;
constexpr double kRefusalGoalMs = 50;

struct Server {
  std::map<std::string, std::string> values;
  std::string Get(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? "" : it->second;
  }
};

Server ReadState(const std::string& path) {
  Server server;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) server.values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return server;
}

MYSQL* RawConnect(const Server& s) {
  MYSQL* m = mysql_init(nullptr);
  mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  if (!mysql_real_connect(m, s.Get("host").c_str(), s.Get("user").c_str(), s.Get("password").c_str(),
                          s.Get("database").c_str(), static_cast<unsigned>(atoi(s.Get("port").c_str())), nullptr,
                          0)) {
    std::fprintf(stderr, "cannot connect: %s\n", mysql_error(m));
    exit(1);
  }
  return m;
}

void RawRun(MYSQL* m, const std::string& sql) {
  if (mysql_real_query(m, sql.data(), sql.size()) != 0) {
    std::fprintf(stderr, "%s: %s\n", sql.c_str(), mysql_error(m));
    exit(1);
  }
  if (MYSQL_RES* r = mysql_store_result(m)) mysql_free_result(r);
}

std::string RawScalar(MYSQL* m, const char* sql) {
  std::string value;
  if (mysql_query(m, sql) != 0) return value;
  if (MYSQL_RES* r = mysql_store_result(m)) {
    if (MYSQL_ROW row = mysql_fetch_row(r); row && row[0]) value = row[0];
    mysql_free_result(r);
  }
  return value;
}

double CpuSeconds(const std::function<void()>& run) {
  const double start = benchstats::ThreadCpuSeconds();
  run();
  return benchstats::ThreadCpuSeconds() - start;
}

// Interleaved pairs, the order alternating, so that both sides see the same
// moments of the machine; the median pair decides.
void Compare(const char* what, int count, const std::function<void()>& library, const std::function<void()>& raw) {
  std::vector<double> ratios, ours, reference;
  for (int i = 0; i < kPairs; ++i) {
    double a, b;
    if (i % 2 == 0) {
      a = CpuSeconds(library);
      b = CpuSeconds(raw);
    } else {
      b = CpuSeconds(raw);
      a = CpuSeconds(library);
    }
    ours.push_back(a);
    reference.push_back(b);
    ratios.push_back(b / a);
  }
  const double ratio = benchstats::Percentile(ratios, 0.5);
  std::printf("%-30s Sqlbridge %9.0f/s   raw libmariadb %9.0f/s   (CPU time, medians)\n", what,
              count / benchstats::Percentile(ours, 0.5), count / benchstats::Percentile(reference, 0.5));
  std::printf("%-30s ratio %.2f [%.2f-%.2f] over %d pairs (goal >= %.2f): %s\n", "", ratio,
              benchstats::Percentile(ratios, 0), benchstats::Percentile(ratios, 1), kPairs, kGoal,
              ratio >= kGoal ? "met" : "NOT MET");
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, field.size() + 1, field + ":") == 0) return std::atol(line.c_str() + field.size() + 1);
  return 0;
}

// Refuses `statement` and says what the refusal cost beside the goals.
void Refuse(const char* what, const CString& statement) {
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const long before = StatusKiB("VmRSS");
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const int accepted = SB_MySql_Query(statement);
  clock_gettime(CLOCK_MONOTONIC, &end);
  const double mib = double(StatusKiB("VmHWM") - before) / 1024;
  const double ms = double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
  const bool reason = SB_MySql_GetLastError().ToUtf8().find("max_allowed_packet") != std::string::npos;
  const bool lives = SB_MySql_Query(u"SELECT 1") == 1;
  std::printf("%-34s %s%s in %9.3f ms (goal <= %.0f), %7.1f MiB more (goal <= %.0f): %s; connection %s\n", what,
              accepted ? "ACCEPTED" : "refused", accepted || reason ? "" : " WITHOUT ITS REASON", ms, kRefusalGoalMs,
              mib, kRefusalGoalMiB,
              !accepted && reason && ms <= kRefusalGoalMs && mib <= kRefusalGoalMiB ? "met" : "NOT MET",
              lives ? "usable after" : "LOST");
}

CString Repeated(const std::u16string& head, char16_t unit, size_t count) {
  std::u16string text = head;
  text.append(count, unit);
  text += u"'";
  return CString(std::move(text));
}

}  // namespace

int main() {
  std::string state;
  bool ownServer = false;
  if (const char* given = getenv("YC_MARIADB_STATE")) {
    state = given;
  } else {
    state = "/tmp/sqlbridge-bench-" + std::to_string(getpid()) + ".state";
    const std::string start = std::string(YC_MARIADB_SERVER_SCRIPT) + " start " + state;
    if (system(start.c_str()) != 0) return 1;
    ownServer = true;
  }
  const Server server = ReadState(state);
  std::printf("load average at the start: %s\n", benchstats::LoadAverage().c_str());
  MYSQL* raw = RawConnect(server);
  if (!SB_MySql_Open(CString(server.Get("host")), CString(server.Get("user")), CString(server.Get("password")),
                     CString(server.Get("database")), atoi(server.Get("port").c_str()))) {
    std::fprintf(stderr, "Sqlbridge cannot connect\n");
    return 1;
  }

  RawRun(raw, "DROP TABLE IF EXISTS bench_insert");
  RawRun(raw, "CREATE TABLE bench_insert (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(64), value INT)");
  Compare("10,000 single-row INSERTs", kInserts,
          [] {
            SB_MySql_Exec(u"START TRANSACTION", nullptr);
            CString sql;
            for (int i = 0; i < kInserts; ++i) {
              sql.Format(u"INSERT INTO bench_insert (name, value) VALUES ('名称 %d', %d)", i, i);
              SB_MySql_Exec(sql, nullptr);
            }
            SB_MySql_Exec(u"COMMIT", nullptr);
          },
          [raw] {
            mysql_query(raw, "START TRANSACTION");
            char sql[128];
            for (int i = 0; i < kInserts; ++i) {
              const int n = std::snprintf(sql, sizeof sql, "INSERT INTO bench_insert (name, value) VALUES ('名称 %d', %d)",
                                          i, i);
              mysql_real_query(raw, sql, static_cast<unsigned long>(n));
            }
            mysql_query(raw, "COMMIT");
          });

  RawRun(raw, "DROP TABLE IF EXISTS bench_select");
  RawRun(raw, "CREATE TABLE bench_select (id INT PRIMARY KEY, name VARCHAR(64), value INT)");
  RawRun(raw, "INSERT INTO bench_select SELECT seq, CONCAT('云手机 ', seq), seq * 7 FROM seq_1_to_" +
                  std::to_string(kRows));
  const char* select = "SELECT id, name, value FROM bench_select";
  size_t oursBytes = 0, rawBytes = 0;
  Compare("100,000-row SELECT, 3 values", kRows,
          [&] {
            oursBytes = 0;
            if (!SB_MySql_Query(CString(select))) return;
            do {
              for (int c = 0; c < 3; ++c) oursBytes += static_cast<size_t>(SB_MySql_GetQueryString(c).GetLength());
            } while (SB_MySql_GetQueryFetchRow());
          },
          [&] {
            rawBytes = 0;
            mysql_query(raw, select);
            MYSQL_RES* result = mysql_store_result(raw);
            while (MYSQL_ROW row = mysql_fetch_row(result)) {
              const unsigned long* lengths = mysql_fetch_lengths(result);
              for (int c = 0; c < 3; ++c) rawBytes += std::string(row[c], lengths[c]).size();
            }
            mysql_free_result(result);
          });
  std::printf("(read %zu UTF-16 units through Sqlbridge, %zu bytes raw)\n", oursBytes, rawBytes);

  const size_t limit = std::strtoul(RawScalar(raw, "SELECT @@max_allowed_packet").c_str(), nullptr, 10);
  std::printf("\nstatements over max_allowed_packet (%zu bytes), the caller's own text not counted:\n", limit);
  {
    const CString statement = Repeated(u"SELECT '", u'x', size_t(64) << 20);
    Refuse("64 Mi ASCII characters", statement);
  }
  {
    const CString statement = Repeated(u"SELECT '", u'x', size_t(1) << 30);
    Refuse("1 Gi ASCII characters", statement);
  }
  {
    // Fewer units than the limit has bytes: their bytes are counted.
    const CString statement = Repeated(u"SELECT '", u'云', limit / 2);
    Refuse("limit / 2 three-byte characters", statement);
  }
  std::printf("load average at the end: %s\n", benchstats::LoadAverage().c_str());

  RawRun(raw, "DROP TABLE bench_insert");
  RawRun(raw, "DROP TABLE bench_select");
  SB_MySql_Close();
  mysql_close(raw);
  if (ownServer) {
    const std::string stop = std::string(YC_MARIADB_SERVER_SCRIPT) + " stop " + state;
    if (system(stop.c_str()) != 0) return 1;
  }
  return 0;
}
