// The caller's thread; every call goes to the session, which owns the
// connection that the shared session loop runs.
#include "swplay/sw_data_source.h"

#include "session.h"

SWDataSource::SWDataSource(unsigned id, SWDataSourceListener* listener)
    : id_(id), session_(std::make_shared<swplay::Session>(id, listener)) {}

// Stop here means no listener call follows destruction, except from inside a listener call.
SWDataSource::~SWDataSource() { session_->Stop(); }

void SWDataSource::setLoginParams(const std::string& ip, uint16_t port, int userId, const std::string& sessionId,
                                  const std::string& padCode, int reserved) {
  // `reserved` is not used.
  session_->SetLogin({ip, port, userId, sessionId, padCode});
}

// Every play parameter is ignored.
void SWDataSource::setPlayParams(const std::string& text, int p1, int p2, int p3, int p4, int p5, int p6, int p7,
                                 int p8, int p9, int playValue, int p11, int p12) {}

void SWDataSource::setVideoLevels(const VideoLevel* levels, int count) { session_->SetLevels(levels, count); }

void SWDataSource::setVideoLevel(int index) { session_->SetLevelIndex(index); }

void SWDataSource::setBusinessType(int type) { session_->SetBusinessType(type); }

void SWDataSource::setBufferSize(int bytes) { session_->SetBufferSize(bytes); }

// 0, or -1 after the listener has already heard of a failed connection.
int SWDataSource::start() { return session_->Start(); }

void SWDataSource::stop() { session_->Stop(); }

int SWDataSource::sendKeyEvent(int action, int code) { return session_->SendKey(action, code); }

int SWDataSource::sendTouchEvent(int action, int count, const int* xs, const int* ys, const float* pressures) {
  return session_->SendTouch(action, count, xs, ys, pressures);
}

int SWDataSource::copyToRemote(const char* text, int length) { return session_->SendClipboard(text, length); }

// The level in use, as Session::CurrentLevel reports it.
int SWDataSource::getVideoLevelResult(VideoLevel& level) { return session_->CurrentLevel(level); }
