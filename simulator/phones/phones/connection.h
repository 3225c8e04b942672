// One client of a phone. Three threads: the reader (login, then the
// client's input, which it applies to the phone), the writer (sends queued
// messages once the phone's delay has passed) and, for a client that wants
// video, the streamer (draws and encodes a frame per tick of the level's
// frame rate, and sends it itself when nothing waits before it). The reader
// owns the socket and ends the other two.
#pragma once

#include <json/json.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "phones/h264_encoder.h"

namespace simphones {

class Phone;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(int fd, Phone& phone);
  ~Connection();

  void Start();
  // Tells the client it was taken off, then closes.
  void Kick(int code, const std::string& message);
  // Closes at once, without a word.
  void Drop();
  void SendRotation(int orientation);
  // The phone stopped or went back to reading its clients' input.
  void ReadingChanged();
  bool finished() const { return finished_; }
  void Join();

 private:
  struct Outgoing {
    std::chrono::steady_clock::time_point due;
    std::string bytes;
    bool video = false;
    bool closeAfter = false;
  };

  void ReadLoop();
  bool LogIn(const Json::Value& login);
  void HandleControl(const Json::Value& message);
  void Queue(std::string bytes, bool video = false, bool closeAfter = false);
  void WriteLoop();
  // From the login's level; levelVersion_ was startVersion when it was asked for.
  void StreamLoop(EncoderLevel level, int startVersion);
  void ShutdownSocket();
  // Reader thread: waits while the phone does not read; false once the
  // connection is closing.
  bool WaitUntilReading();

  Phone& phone_;
  int fd_;
  std::mutex fdMutex_;  // guards closing fd_ against ShutdownSocket
  bool fdClosed_ = false;
  std::thread reader_;
  std::thread writer_;
  std::thread streamer_;
  std::atomic<bool> finished_{false};

  std::mutex mutex_;  // guards everything below
  std::condition_variable wake_;
  bool stopping_ = false;
  bool shut_ = false;  // the socket is shut down
  std::deque<Outgoing> outgoing_;
  bool sending_ = false;  // a thread is writing to the socket
  int queuedVideo_ = 0;
  EncoderLevel level_;
  int levelVersion_ = 0;
  bool forceKeyFrame_ = false;
};

}  // namespace simphones
