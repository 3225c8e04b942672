// The inner side of a data source. Its session thread connects, logs in,
// reads the phone's messages, pings once a second, reconnects after a lost
// connection and makes every listener call. Input calls send on the
// calling thread under the link's send lock.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "swplay/sw_data_source.h"
#include "swplay/video_level.h"

namespace swplay {

class Link;
class VideoSink;

struct LoginParams {
  std::string host;
  uint16_t port = 0;
  int userId = 0;
  std::string sessionId;
  std::string padCode;
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(unsigned id, SWDataSourceListener* listener);
  ~Session();

  void SetLogin(const LoginParams& login);
  void SetLevels(const VideoLevel* levels, int count);
  void SetLevelIndex(int index);
  void SetBusinessType(int type);
  void SetBufferSize(int bytes);
  // The player's side of the session; null for a session without video.
  // Taken at the next Start.
  void SetVideoSink(std::shared_ptr<VideoSink> sink);

  int Start();
  void Stop();

  int SendKey(int action, int code);
  int SendTouch(int action, int count, const int* xs, const int* ys, const float* pressures);
  int SendClipboard(const char* bytes, int length);
  int CurrentLevel(VideoLevel& level) const;

 private:
  struct Run;
  enum class Outcome { Connected, Refused, Failed, Kicked, Lost, Stopped };

  void Main(const std::shared_ptr<Run>& run);
  Outcome ConnectAndLogin(Run& run, std::string& message);
  Outcome Serve(Run& run, std::string& message);
  // Handles one control message while serving; sets outcome when it ends
  // the connection.
  bool HandleControl(Run& run, const std::string& payload, Outcome& outcome, std::string& message);
  int SendOnCurrent(const std::string& bytes);
  std::string LoginMessage(bool withVideo) const;
  std::string LevelMessage() const;
  VideoLevel LevelInUse() const;  // caller holds mutex_

  const unsigned id_;
  SWDataSourceListener* const listener_;
  mutable std::mutex mutex_;  // guards everything below
  LoginParams login_;
  std::vector<VideoLevel> levels_;
  int levelIndex_ = 0;
  int businessType_ = 0;
  int bufferSize_ = 0;
  std::shared_ptr<VideoSink> sink_;
  std::shared_ptr<Run> run_;
  std::thread thread_;
};

}  // namespace swplay
