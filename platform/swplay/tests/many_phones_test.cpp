// Thousands of data sources at once, as the viewer starts the phones in
// step: they share the SDK's threads, and a phone that cannot have a
// descriptor is reported as not connected while the others play on.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <thread>

#include "sdk_fixture.h"
#include "swwire/control.h"
#include "swwire/framing.h"

namespace swtest {
namespace {

// Accepts any number of clients on one port and accepts every login, all on
// one thread; once out of descriptors it stops accepting.
class LoginAcceptor {
 public:
  LoginAcceptor() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listenFd_, 4096);
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    Watch(listenFd_);
    Watch(wakeFd_);
    thread_ = std::thread([this] { Main(); });
  }
  ~LoginAcceptor() {
    const uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
    thread_.join();
    for (auto& [fd, decoder] : clients_) ::close(fd);
    ::close(listenFd_);
    ::close(epollFd_);
    ::close(wakeFd_);
  }
  uint16_t port() const { return port_; }

 private:
  void Watch(int fd) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = fd;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &e);
  }

  void Main() {
    epoll_event events[64];
    for (;;) {
      const int n = ::epoll_wait(epollFd_, events, 64, -1);
      for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd == wakeFd_) return;
        if (fd == listenFd_) {
          Accept();
        } else {
          Serve(fd);
        }
      }
    }
  }

  void Accept() {
    for (;;) {
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        clients_[fd];
        Watch(fd);
        continue;
      }
      if (errno == EMFILE || errno == ENFILE) ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, listenFd_, nullptr);
      return;
    }
  }

  void Serve(int fd) {
    char buffer[4096];
    const long n = swwire::ReadSome(fd, buffer, sizeof buffer);
    if (n <= 0) {
      ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
      ::close(fd);
      clients_.erase(fd);
      return;
    }
    swwire::Decoder& decoder = clients_[fd];
    decoder.Feed(buffer, size_t(n));
    swwire::Message m;
    Json::Value control;
    while (decoder.Next(m)) {
      if (swwire::ParseControl(m.payload, control) && control["type"].asString() == swwire::kLogin) {
        Json::Value answer(Json::objectValue);
        answer["type"] = swwire::kLoginResult;
        answer["code"] = swwire::kLoginOk;
        swwire::SendAll(fd, swwire::EncodeControl(answer));
      }
    }
  }

  int listenFd_ = -1;
  int epollFd_ = -1;
  int wakeFd_ = -1;
  uint16_t port_ = 0;
  std::map<int, swwire::Decoder> clients_;
  std::thread thread_;
};

// Counts the first outcome of each phone: connected, or not.
class Tally : public SWDataSourceListener {
 public:
  explicit Tally(std::atomic<int>& connected, std::atomic<int>& failed) : connected_(connected), failed_(failed) {}
  void onConnected() override { Settle(connected_); }
  void onDisconnected(int reason) override {
    if (reason == SW_DISCONNECT_CONNECT_FAILED) Settle(failed_);
  }
  void onDisconnected(int, const char*) override { ++odd; }
  std::atomic<int> odd{0};

 private:
  void Settle(std::atomic<int>& counter) {
    if (!settled_.exchange(true)) ++counter;
  }
  std::atomic<bool> settled_{false};
  std::atomic<int>& connected_;
  std::atomic<int>& failed_;
};

int ThreadCount() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

int OpenDescriptors() {
  int count = 0;
  for (int fd = 0; fd < 65536; ++fd)
    if (::fcntl(fd, F_GETFD) >= 0) ++count;
  return count;
}

// Sets the soft open-file limit for one test and puts it back after.
class OpenFileLimit {
 public:
  OpenFileLimit() { ::getrlimit(RLIMIT_NOFILE, &saved_); }
  ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  bool Set(rlim_t soft) {
    if (saved_.rlim_max != RLIM_INFINITY && soft > saved_.rlim_max) return false;
    rlimit limit = saved_;
    limit.rlim_cur = soft;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
  }

 private:
  rlimit saved_{};
};

struct Phones {
  std::atomic<int> connected{0};
  std::atomic<int> failed{0};
  std::vector<std::unique_ptr<Tally>> tallies;
  std::vector<std::shared_ptr<SWDataSource>> sources;

  void Start(int count, uint16_t port) {
    for (int i = 0; i < count; ++i) {
      tallies.push_back(std::make_unique<Tally>(connected, failed));
      auto source = std::make_shared<SWDataSource>(SWRuntime::getInstance()->obtainID(), tallies.back().get());
      source->setLoginParams("127.0.0.1", port, kUser, kSession, "AC" + std::to_string(10000 + i), 0);
      source->setBufferSize(0x80000);
      sources.push_back(source);
      source->start();
    }
  }
  bool WaitSettled(int count, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (connected + failed < count && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    return connected + failed == count;
  }
  void StopAll() {
    for (auto& source : sources) source->stop();
    sources.clear();
  }
};

TEST(ManyPhonesTest, TwoThousandPhonesInStepShareTheSdkThreads) {
  constexpr int kPhones = 2000;
  OpenFileLimit limit;
  // One socket a phone here and one at the acceptor, in this one process.
  if (!limit.Set(2 * kPhones + 256)) GTEST_SKIP() << "hard open-file limit below " << 2 * kPhones + 256;
  LoginAcceptor acceptor;
  Phones phones;
  const int threadsBefore = ThreadCount();
  phones.Start(kPhones, acceptor.port());
  ASSERT_TRUE(phones.WaitSettled(kPhones, 60s)) << phones.connected << " connected, " << phones.failed << " failed";
  EXPECT_EQ(phones.connected, kPhones);
  EXPECT_LE(ThreadCount(), threadsBefore + 1);
  const int odd = [&] {
    int sum = 0;
    for (auto& tally : phones.tallies) sum += tally->odd;
    return sum;
  }();
  EXPECT_EQ(odd, 0);
  phones.StopAll();
}

TEST(ManyPhonesTest, PhonesWithoutADescriptorAreReportedNotConnected) {
  constexpr int kPhones = 200;
  OpenFileLimit limit;
  LoginAcceptor acceptor;
  // Room for about 30 phones (each costs a descriptor here and one at the
  // acceptor); the rest find none.
  ASSERT_TRUE(limit.Set(rlim_t(OpenDescriptors() + 60)));
  Phones phones;
  // The first few log in before the rest take every descriptor, which the
  // acceptor in this same process needs too.
  constexpr int kFirst = 10;
  phones.Start(kFirst, acceptor.port());
  ASSERT_TRUE(phones.WaitSettled(kFirst, 30s)) << phones.connected << " connected, " << phones.failed << " failed";
  EXPECT_EQ(phones.connected, kFirst);
  phones.Start(kPhones - kFirst, acceptor.port());
  ASSERT_TRUE(phones.WaitSettled(kPhones, 30s)) << phones.connected << " connected, " << phones.failed << " failed";
  EXPECT_GT(phones.failed, 0);
  phones.StopAll();
}

}  // namespace
}  // namespace swtest
