// The caller's thread; stop() may also come from one of the player's own
// callbacks. Owns the pipeline of the current start.
#include "swplay/sw_player.h"

#include "codec_library.h"
#include "display_surface.h"
#include "session.h"
#include "video_pipeline.h"

SWPlayer::SWPlayer() = default;

SWPlayer::~SWPlayer() { stop(); }

void SWPlayer::setDataSource(std::shared_ptr<SWDataSource> source) { source_ = std::move(source); }

std::shared_ptr<SWDataSource> SWPlayer::getDataSource() const { return source_; }

void SWPlayer::setDisplay(VideoDisplayWinBase* display) { display_ = display; }

void SWPlayer::setOnVideoSizeChangedListener(OnVideoSizeChangedListener* listener) { sizeListener_ = listener; }

// Without a source there is nothing to show. Stopping first ends the previous pipeline and
// connection before a new one is built.
int SWPlayer::start() {
  if (!source_) return -1;
  stop();
  std::shared_ptr<swplay::DisplaySurface> surface =
      display_ ? display_->surface_ : std::make_shared<swplay::DisplaySurface>();
  auto pipeline = std::make_shared<swplay::VideoPipeline>(source_->id(), surface, display_, sizeListener_);
  // The level the login asks for; without a table, the default one.
  VideoLevel level;
  source_->session_->CurrentLevel(level);
  // A failed pipeline start never starts the source. CodecsFailed tells missing libraries apart
  // from a missing thread, and that choice decides what the listener hears.
  if (!pipeline->Start(level.width, level.height)) {
    if (swplay::CodecsFailed())
      source_->session_->ReportUndecodable();
    else
      source_->session_->ReportNotConnected();
    return -1;
  }
  {
    // Under the lock, because stop may run from one of the player's callbacks on another thread.
    std::lock_guard<std::mutex> lock(pipelineMutex_);
    pipeline_ = pipeline;
  }
  surface->Connect(pipeline->packets(), source_->session_);
  // The sink is set before source start because the session takes it at the next Start.
  source_->session_->SetVideoSink(pipeline);
  return source_->start();
}

void SWPlayer::stop() {
  if (source_) {
    // The session is stopped before its sink is cleared, so no packet reaches the pipeline after
    // this.
    source_->stop();
    source_->session_->SetVideoSink(nullptr);
  }
  std::shared_ptr<swplay::VideoPipeline> pipeline;
  {
    std::lock_guard<std::mutex> lock(pipelineMutex_);
    // Swapped out under the lock, so only one of two concurrent stops gets the pipeline to stop.
    pipeline.swap(pipeline_);
  }
  if (pipeline) pipeline->Stop();
  if (display_) display_->surface_->Disconnect();
}
