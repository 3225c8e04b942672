// The decoder thread: takes access units from the packet queue, decodes
// them with libavcodec's H.264 decoder (every packet, as later frames refer
// to earlier ones) and hands each picture to the frame slot.
#pragma once

#include <memory>
#include <thread>

#include "frame_slot.h"
#include "packet_queue.h"

struct AVCodecContext;

namespace swplay {

class VideoDecoder {
 public:
  VideoDecoder(std::shared_ptr<PacketQueue> packets, std::shared_ptr<FrameSlot> frames);
  ~VideoDecoder();
  // False when the codec libraries are known to be missing or no thread can
  // be had; owner is kept alive while the thread runs.
  bool Start(std::shared_ptr<void> owner);
  // The packet queue must be closed first.
  void Join();

 private:
  void Main();
  bool Open();

  std::shared_ptr<PacketQueue> packets_;
  std::shared_ptr<FrameSlot> frames_;
  AVCodecContext* codec_ = nullptr;
  std::thread thread_;
};

}  // namespace swplay
