// The inner side of a data source. On the shared loop thread (session_loop.h)
// it connects, logs in, reads the phone's messages, writes what waits in the
// outbox, pings once a second, reconnects after a lost connection and makes
// every listener call. Input calls only queue their message in the outbox
// (outbox.h) and return: no caller's thread waits on the phone.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "outbox.h"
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

  void SetLogin(const LoginParams& login);
  void SetLevels(const VideoLevel* levels, int count);
  void SetLevelIndex(int index);
  void SetBusinessType(int type);
  void SetBufferSize(int bytes);
  // The player's side of the session; null for a session without video.
  // Taken at the next Start.
  void SetVideoSink(std::shared_ptr<VideoSink> sink);

  // 0, or -1 when the SDK cannot run a session now (reported as a failed
  // connection before it returns).
  int Start();
  // No listener call runs once it returns, unless it was called from one.
  void Stop();
  // The session could not be started (no thread or descriptor for it): the
  // listener hears that the phone is not reachable, on the calling thread.
  void ReportNotConnected();
  // Its player has no decoder: the listener hears it, on the calling thread.
  void ReportUndecodable();

  int SendKey(int action, int code);
  int SendTouch(int action, int count, const int* xs, const int* ys, const float* pressures);
  int SendClipboard(const char* bytes, int length);
  int CurrentLevel(VideoLevel& level) const;

 private:
  struct Run;
  enum class Outcome { Refused, Failed, Kicked, Lost, Undecodable, NotDraining };

  // Loop thread, each with activeMutex_ held and the run not stopping.
  void BeginAttempt(Run& run);
  void TryNextAddress(Run& run);
  void OnConnectReady(Run& run);
  void AfterConnect(Run& run);
  void OnLoginReadable(Run& run);
  void OnServeReadable(Run& run);
  void ServeBuffered(Run& run);
  void OnDeadline(Run& run);
  // Writes what waits; false when that ended the connection.
  bool FlushOutbox(Run& run);
  bool WatchWrites(Run& run, bool on);
  void ArmServing(Run& run);
  void LinkBroke(Run& run);
  void AttemptFailed(Run& run);
  void ConnectionLost(Run& run);
  void End(Run& run, Outcome outcome, const std::string& message = {});
  // Handles one control message while serving; true when it ended the run.
  bool HandleControl(Run& run, const std::string& payload);

  // Any thread: queues input for the phone of the current run.
  int SendInput(std::string bytes, Outbox::Kind kind = Outbox::Kind::Other);
  // Any thread: has the loop write what waits in the run's outbox.
  static void AskFlush(const std::shared_ptr<Run>& run);
  // Caller holds mutex_: queues the level in use unless the phone has it.
  // Before the login's answer it waits for that answer.
  void OfferLevel();
  // Loop thread; builds the login and notes the level it carries.
  std::string LoginMessage(Run& run);
  VideoLevel LevelInUse() const;  // caller holds mutex_
  // The phone and its address, for the log: never the login's session id.
  std::string Describe() const;

  const unsigned id_;
  SWDataSourceListener* const listener_;
  // Held by the loop thread while it works on this session (listener calls
  // included), so that Stop can wait for the call in progress.
  std::mutex activeMutex_;
  mutable std::mutex mutex_;  // guards everything below
  LoginParams login_;
  std::vector<VideoLevel> levels_;
  int levelIndex_ = 0;
  int businessType_ = 0;
  int bufferSize_ = 0;
  std::shared_ptr<VideoSink> sink_;
  std::shared_ptr<Run> run_;
};

}  // namespace swplay
