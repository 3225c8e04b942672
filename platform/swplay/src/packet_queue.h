// H.264 access units from the session loop thread (producer) to the video
// thread (consumer), and the news that the display wants another size. A
// key frame makes every packet queued before it useless, so it replaces
// them; a queue that still grows too long is dropped and the consumer waits
// for the next key frame.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace swplay {

struct Packet {
  std::string data;
  bool keyFrame = false;
  int64_t received = 0;  // steady clock, microseconds
};

class PacketQueue {
 public:
  // Returns true when packets were dropped for lack of room: the caller asks
  // the phone for a key frame.
  bool Push(Packet packet);
  // Any thread (the display's setDstFormat).
  void NotifyFormatChanged();
  enum class Next { Packet, FormatChanged, Closed };
  // Blocks for the next packet or, with none waiting, a size change.
  Next Pop(Packet& packet);
  // Whether a packet waits now.
  bool HasPacket();
  void Close();

 private:
  static constexpr size_t kMaxPackets = 120;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Packet> packets_;
  bool waitingForKeyFrame_ = false;
  bool formatChanged_ = false;
  bool closed_ = false;
};

}  // namespace swplay
