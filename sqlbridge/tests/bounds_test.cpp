// What bounds a call: the server's packet limit and the time-outs against a
// server that stops answering.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "sqlbridge.h"
#include "test_server.h"

namespace {

using sbtest::Server;
using SqlbridgeBounds = sbtest::SqlbridgeTest;

// A statement that the server answers with the byte length of `count`
// copies of `piece`.
CString LengthOf(std::u16string_view piece, size_t count) {
  // Builds e.g. SELECT LENGTH('xxx') for piece x and count 3; the reserve covers the pieces plus
  // the closing ').
  std::u16string text = u"SELECT LENGTH('";
  text.reserve(text.size() + piece.size() * count + 2);
  for (size_t i = 0; i < count; ++i) text += piece;
  return CString(text + u"')");
}

TEST_F(SqlbridgeBounds, StatementsAreHeldToTheServersLimitByTheirBytesAsSent) {
  // The limit as the server reports it; a missing value becomes 0 and fails the assertion below.
  const size_t limit = std::stoul(raw().Scalar("SELECT @@max_allowed_packet").value_or("0"));
  ASSERT_GT(limit, 1024u);
  // Just under the limit, whatever bytes its characters take.
  ASSERT_EQ(SB_MySql_Query(LengthOf(u"x", limit - 1024)), 1) << SB_MySql_GetLastError().ToUtf8();
  EXPECT_EQ(SB_MySql_GetQueryString(0), CString(std::to_string(limit - 1024)));
  // Each 云 is three UTF-8 bytes, so (limit-1024)/3 of them stay under the limit; LENGTH counts
  // bytes, giving the count times 3.
  ASSERT_EQ(SB_MySql_Query(LengthOf(u"云", (limit - 1024) / 3)), 1) << SB_MySql_GetLastError().ToUtf8();
  EXPECT_EQ(SB_MySql_GetQueryString(0), CString(std::to_string((limit - 1024) / 3 * 3)));

  // More units than the limit has bytes, and fewer units whose bytes go
  // over it once converted.
  const struct {
    // Each case goes over the limit by its own rule. ASCII has more units than the limit. 云 at
    // limit/2 gives 1.5×limit bytes. Backslashes at 2/3 of the limit double to 4/3. The emoji at
    // limit/3 pairs gives 4/3 of the limit in bytes from only 2/3 of it in units.
    const char* what;
    std::u16string_view piece;
    size_t count;
  } tooLarge[] = {
      {"ASCII", u"x", limit + 1024},
      {"three-byte characters", u"云", limit / 2},
      {"backslashes, sent doubled", u"\\", limit * 2 / 3},
      {"surrogate pairs", u"\U0001F600", limit / 3},
  };
  for (const auto& c : tooLarge) {
    SCOPED_TRACE(c.what);
    const CString statement = LengthOf(c.piece, c.count);
    // Query and Exec must both refuse the same text with the library's own message.
    EXPECT_EQ(SB_MySql_Query(statement), 0);
    EXPECT_NE(SB_MySql_GetLastError().ToUtf8().find("max_allowed_packet"), std::string::npos)
        << SB_MySql_GetLastError().ToUtf8();
    EXPECT_EQ(SB_MySql_Exec(statement, nullptr), 0);
    EXPECT_NE(SB_MySql_GetLastError().ToUtf8().find("max_allowed_packet"), std::string::npos);
  }

  // The connection lives on.
  ASSERT_EQ(SB_MySql_Query(u"SELECT 1"), 1) << SB_MySql_GetLastError().ToUtf8();
  // The connection still answering shows the refusal happened before sending, since the server
  // would have dropped it.
  EXPECT_EQ(SB_MySql_GetQueryString(0), CString(u"1"));
  // Each new statement clears lastError.
  EXPECT_TRUE(SB_MySql_GetLastError().IsEmpty());
}

// Passes bytes between the library and the test server until frozen; then
// holds both connections open and silent, as a server that hangs does.
class FreezingProxy {
 public:
  // Binds port 0 on loopback so the system picks a free port, which getsockname then reads back.
  FreezingProxy() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
      throw std::runtime_error("cannot listen on a local port");
    port_ = ntohs(addr.sin_port);
    // The thread starts only after port_ is set.
    thread_ = std::thread([this] { Serve(); });
  }
  // Setting stopping_ ends Serve's loop within about one 50 ms poll or sleep, so join returns.
  ~FreezingProxy() {
    stopping_ = true;
    thread_.join();
    close(listener_);
  }
  int port() const { return port_; }
  void Freeze() { frozen_ = true; }

 private:
  void Serve() {
    int client = -1;
    int server = -1;
    while (!stopping_) {
      // Accepts one client and opens its upstream connection; later clients wait in the backlog.
      if (client < 0) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        server = ConnectToServer();
        continue;
      }
      // Once frozen nothing is read, so both sockets stay open with data unanswered, as with a
      // hung server.
      if (frozen_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      if (poll(p, 2, 50) <= 0) continue;
      char buffer[65536];
      for (int i = 0; i < 2; ++i) {
        // POLLHUP also leads to a read; a read of 0 or an error forwards nothing.
        if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
        const ssize_t n = read(p[i].fd, buffer, sizeof buffer);
        if (n > 0) write(i == 0 ? server : client, buffer, static_cast<size_t>(n));
      }
    }
    if (client >= 0) close(client);
    if (server >= 0) close(server);
  }

  // Connects to the test server's port on 127.0.0.1.
  static int ConnectToServer() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(Server().port));
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    return fd;
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> frozen_{false};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Left without time-outs, each call would wait for as long as the server
// stays frozen: here for good.
TEST(SqlbridgeFrozenServer, CallsEndAtTheTimeOut) {
  // Sets a 2 s time-out for connect, read and write before Open, which reads the variable when it
  // connects.
  setenv("SQLBRIDGE_TIMEOUT_SECONDS", "2", 1);
  const auto& s = Server();
  {
    FreezingProxy proxy;
    ASSERT_EQ(SB_MySql_Open(u"127.0.0.1", CString(s.user), CString(s.password), CString(s.database), proxy.port()),
              1);
    // Shows the proxied connection works before the freeze.
    ASSERT_EQ(SB_MySql_Query(u"SELECT 1"), 1);
    proxy.Freeze();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SB_MySql_Query(u"SELECT 2"), 0);
    // The 10 s bound leaves room above the 2 s time-out while still catching an endless wait.
    EXPECT_LT(SecondsSince(start), 10.0);
  }
  {
    FreezingProxy proxy;
    // Frozen before connecting: the proxy accepts the TCP connection but never passes on the
    // server's greeting, so Open waits until a time-out ends it.
    proxy.Freeze();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SB_MySql_Open(u"127.0.0.1", CString(s.user), CString(s.password), CString(s.database), proxy.port()),
              0);
    EXPECT_LT(SecondsSince(start), 10.0);
  }
  // Leaves no connection behind for later tests.
  SB_MySql_Close();
  // Later tests get the default time-outs again.
  unsetenv("SQLBRIDGE_TIMEOUT_SECONDS");
}

}  // namespace
