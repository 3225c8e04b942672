// AddPhone: the UI thread, before the phones start. The rest: SDK threads.
#include "sync_join_tally.h"

namespace skylet {

class SyncJoinTally::PhoneListener : public SWDataSourceListener {
 public:
  explicit PhoneListener(SyncJoinTally& tally) : tally_(tally) {}
  void onConnected() override { Settle(true); }
  void onDisconnected(int, const char*) override { Settle(false); }
  void onDisconnected(int) override { Settle(false); }

 private:
  void Settle(bool joined) {
    if (!settled_.exchange(true)) tally_.Settle(joined);
  }
  SyncJoinTally& tally_;
  std::atomic<bool> settled_{false};
};

SyncJoinTally::SyncJoinTally(size_t phones, std::function<void(int)> report)
    : report_(std::move(report)), pending_(phones) {
  listeners_.reserve(phones);
}

SyncJoinTally::~SyncJoinTally() = default;

SWDataSourceListener* SyncJoinTally::AddPhone() {
  listeners_.push_back(std::make_unique<PhoneListener>(*this));
  return listeners_.back().get();
}

void SyncJoinTally::Settle(bool joined) {
  if (!joined) ++notJoined_;
  if (--pending_ == 0 && notJoined_ > 0) report_(notJoined_);
}

}  // namespace skylet
