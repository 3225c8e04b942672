// One connection to one phone: login, video levels, input to the phone and
// the notifications about the connection.
//
// Notifications come on the SDK's threads, never while the SDK holds a lock
// that one of these calls takes. Once stop() has returned no notification
// runs any more; stop() may be called again and from inside a notification.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "swplay/sw_export.h"
#include "swplay/video_level.h"

namespace swplay {
class Session;
}

// Reasons given to onDisconnected.
enum SWDisconnectReason {
  SW_DISCONNECT_CONNECT_FAILED = 1001,  // the address could not be reached
  SW_DISCONNECT_LOGIN_REFUSED = 1002,   // the phone refused user, session or phone code
  SW_DISCONNECT_KICKED = 1003,          // another client took the phone, or it was taken away
  SW_DISCONNECT_LOST = 1004,            // the connection broke and reconnecting failed
  SW_DISCONNECT_UNDECODABLE = 1005,     // the player cannot decode the phone's video
  SW_DISCONNECT_NOT_DRAINING = 1006,    // the phone stopped taking what was sent to it
};

// Results of the input calls.
enum SWSendResult {
  SW_OK = 0,
  SW_ERR_INVALID_ARGUMENT = -1,
  SW_ERR_NOT_CONNECTED = -2,
};

// Touch actions.
enum SWTouchAction { SW_TOUCH_DOWN = 0, SW_TOUCH_UP = 1, SW_TOUCH_MOVE = 2 };

class SWPLAY_API SWDataSourceListener {
 public:
  virtual ~SWDataSourceListener() = default;
  // Before each attempt to restore a lost connection, counting from 1.
  virtual void onReconnecting(int attempt) {}
  // The phone accepted the login (first time or after a reconnect).
  virtual void onConnected() {}
  // The session is over; no reconnect follows.
  virtual void onDisconnected(int reason, const char* message) {}
  virtual void onDisconnected(int reason) {}
  // The phone's orientation: 0 portrait, odd values landscape.
  virtual void onScreenRotation(int orientation) {}
  virtual void onSensorInput(int sensor, int value) {}
  // JSON text {"delayTime": round trip in ms, "fps": frames in the last second}.
  virtual void onPlayInfo(const char* json) {}
  virtual void onControlUserCount(int count) {}
  virtual void onControlQueryAuthReq(int value) {}
  virtual void onControlAuthChangeNotify(int value) {}
  virtual void onControlTime(int seconds) {}
  // The phone's answer to copyToRemote: 0 when the text is in its clipboard.
  virtual void onCopyToRemoteRes(int result) {}
  virtual void onControlVideo(int a, int b) {}
  virtual void onScreenSharing(bool a, bool b) {}
};

class SWPLAY_API SWDataSource {
 public:
  // listener may be null; it must outlive the data source's session.
  SWDataSource(unsigned id, SWDataSourceListener* listener);
  ~SWDataSource();
  SWDataSource(const SWDataSource&) = delete;
  SWDataSource& operator=(const SWDataSource&) = delete;

  unsigned id() const { return id_; }

  // address (IPv4/IPv6 text or host name), port, user id, session id, phone
  // code; the last argument is not used.
  void setLoginParams(const std::string& ip, uint16_t port, int userId, const std::string& sessionId,
                      const std::string& padCode, int reserved);
  // Accepted as callers pass them; the session takes what it needs from the
  // levels and from whether a player shows the video.
  void setPlayParams(const std::string& text, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8, int p9,
                     int playValue, int p11, int p12);
  // The table of levels (copied) and the index of the one to use; an index
  // outside the table uses the nearest entry. A change while connected makes
  // the phone switch, starting with a key frame.
  void setVideoLevels(const VideoLevel* levels, int count);
  void setVideoLevel(int index);
  void setBusinessType(int type);
  // Receive buffer of the connection in bytes; 0 keeps the system's.
  void setBufferSize(int bytes);

  // Opens the session on an SDK thread and returns 0; a phone that cannot be
  // reached is reported through onDisconnected. Without a player no video is
  // requested. Starting a running session does nothing.
  int start();
  void stop();

  // Input to the phone; SWSendResult values. Each call queues its message
  // and returns at once; the SDK's thread writes it. A phone that stops
  // taking input for 2 s (or lets 4 MiB wait) is let go with
  // onDisconnected(SW_DISCONNECT_NOT_DRAINING); until then what it did not
  // take waits, and of touch moves only the newest.
  int sendKeyEvent(int action, int code);
  // Coordinates in the current level's video space (portrait); a release may
  // carry -1, -1.
  int sendTouchEvent(int action, int count, const int* xs, const int* ys, const float* pressures);
  // Bytes (normally UTF-8 text) for the phone's clipboard.
  int copyToRemote(const char* text, int length);

  // Fills level with the level in use; 0 on success, -1 without a table.
  int getVideoLevelResult(VideoLevel& level);

 private:
  friend class SWPlayer;
  const unsigned id_;
  std::shared_ptr<swplay::Session> session_;
};
