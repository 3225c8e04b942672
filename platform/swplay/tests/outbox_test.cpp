// The outbox between the input calls and a phone's socket, over a socket
// pair whose far end reads when the test says so.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../src/outbox.h"
#include "swwire/framing.h"

namespace {

using swplay::Outbox;

class OutboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds_), 0);
    const int small = 4096;
    ::setsockopt(fds_[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ::setsockopt(fds_[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  }
  void TearDown() override {
    ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
  }

  // The phone's side: the messages it has read so far.
  std::vector<std::string> Received() {
    char buffer[65536];
    for (long n; (n = ::recv(fds_[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) decoder_.Feed(buffer, size_t(n));
    std::vector<std::string> out;
    for (swwire::Message m; decoder_.Next(m);) out.push_back(m.payload);
    return out;
  }
  static std::string Message(const std::string& text) { return swwire::Encode(swwire::Kind::Control, text); }

  int fds_[2] = {-1, -1};
  swwire::Decoder decoder_;
  Outbox box_;
};

TEST_F(OutboxTest, InputWaitsForTheLoginsAnswerThenGoesOutInOrder) {
  EXPECT_FALSE(box_.Add(Message("before any connection")).queued);
  box_.Open();
  box_.AddOwn(Message("login"));
  EXPECT_FALSE(box_.Add(Message("before the answer")).queued);
  box_.AcceptInput();
  // Only the first message of a burst asks the loop for a flush.
  const Outbox::Added first = box_.Add(Message("key"));
  EXPECT_TRUE(first.queued);
  EXPECT_TRUE(first.wake);
  const Outbox::Added second = box_.Add(Message("clipboard"));
  EXPECT_TRUE(second.queued);
  EXPECT_FALSE(second.wake);
  EXPECT_EQ(box_.Flush(fds_[0]), Outbox::Flushed::Drained);
  EXPECT_FALSE(box_.StallDeadline());
  EXPECT_EQ(Received(), (std::vector<std::string>{"login", "key", "clipboard"}));
  EXPECT_TRUE(box_.Add(Message("next")).wake);

  // A closed connection drops what waited and takes nothing more.
  box_.Close();
  EXPECT_FALSE(box_.Add(Message("after")).queued);
  EXPECT_EQ(box_.Flush(fds_[0]), Outbox::Flushed::Drained);
  EXPECT_TRUE(Received().empty());
}

TEST_F(OutboxTest, MovesWaitingInARowKeepOnlyTheNewest) {
  box_.Open();
  box_.AcceptInput();
  const std::pair<const char*, Outbox::Kind> sent[] = {
      {"down", Outbox::Kind::Other},     {"move 1", Outbox::Kind::TouchMove}, {"move 2", Outbox::Kind::TouchMove},
      {"key", Outbox::Kind::Other},      {"move 3", Outbox::Kind::TouchMove}, {"move 4", Outbox::Kind::TouchMove},
      {"up", Outbox::Kind::Other},
  };
  for (const auto& [text, kind] : sent) EXPECT_TRUE(box_.Add(Message(text), kind).queued);
  EXPECT_EQ(box_.Flush(fds_[0]), Outbox::Flushed::Drained);
  EXPECT_EQ(Received(), (std::vector<std::string>{"down", "move 2", "key", "move 4", "up"}));
}

TEST_F(OutboxTest, APhoneThatStopsReadingIsLetGo) {
  box_.Open();
  box_.AcceptInput();
  const std::string big = Message(std::string(256 * 1024, 'x'));
  ASSERT_TRUE(box_.Add(big).queued);
  const auto before = Outbox::Clock::now();
  ASSERT_EQ(box_.Flush(fds_[0]), Outbox::Flushed::Waiting);
  const auto after = Outbox::Clock::now();
  // The limit counts from the moment the socket was full.
  ASSERT_TRUE(box_.StallDeadline());
  EXPECT_GE(*box_.StallDeadline(), before + Outbox::kStallLimit);
  EXPECT_LE(*box_.StallDeadline(), after + Outbox::kStallLimit);
  // More input waits meanwhile; a flush that moves nothing keeps the limit.
  EXPECT_TRUE(box_.Add(Message("key")).queued);
  const auto deadline = *box_.StallDeadline();
  EXPECT_EQ(box_.Flush(fds_[0]), Outbox::Flushed::Waiting);
  EXPECT_EQ(*box_.StallDeadline(), deadline);
  // The phone reads a little: the limit starts again.
  Received();
  const auto moved = Outbox::Clock::now();
  EXPECT_EQ(box_.Flush(fds_[0]), Outbox::Flushed::Waiting);
  EXPECT_GE(*box_.StallDeadline(), moved + Outbox::kStallLimit);

  // Past the bytes that may wait, the input is refused and the loop told once.
  Outbox::Added added;
  int refused = 0, wakes = 0;
  for (size_t total = 0; total <= Outbox::kMaxWaitingBytes + 2 * big.size(); total += big.size()) {
    added = box_.Add(big);
    refused += added.queued ? 0 : 1;
    wakes += !added.queued && added.wake ? 1 : 0;
  }
  EXPECT_GE(refused, 2);
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(box_.Flush(fds_[0]), Outbox::Flushed::NotDraining);
}

TEST_F(OutboxTest, AGoneSocketBreaks) {
  box_.Open();
  box_.AcceptInput();
  ::close(fds_[1]);
  fds_[1] = -1;
  ASSERT_TRUE(box_.Add(Message("key")).queued);
  EXPECT_EQ(box_.Flush(fds_[0]), Outbox::Flushed::Broken);
}

}  // namespace
