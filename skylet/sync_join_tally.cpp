// AddPhone: the UI thread, before the phones start. The rest: SDK threads.
#include "sync_join_tally.h"

namespace skylet {

// One per phone. Whichever of onConnected or onDisconnected comes first decides its outcome.
class SyncJoinTally::PhoneListener : public SWDataSourceListener {
 public:
  PhoneListener(SyncJoinTally& tally, size_t phone) : tally_(tally), phone_(phone) {}
  void onConnected() override { Settle(true); }
  void onDisconnected(int, const char*) override { Settle(false); }
  void onDisconnected(int reason) override {
    Settle(false);
    // Only this reason asks the window to let the phone go. It can follow an earlier settle as
    // joined.
    if (reason == SW_DISCONNECT_NOT_DRAINING) tally_.letGo_(phone_);
  }

 private:
  void Settle(bool joined) {
    // The exchange makes each phone settle once even when notifications race on SDK threads.
    if (!settled_.exchange(true)) tally_.Settle(joined);
  }
  SyncJoinTally& tally_;
  const size_t phone_;
  std::atomic<bool> settled_{false};
};

SyncJoinTally::SyncJoinTally(size_t phones, std::function<void(int)> report, std::function<void(size_t)> letGo)
    : report_(std::move(report)), letGo_(std::move(letGo)), pending_(phones) {
  listeners_.reserve(phones);
}

SyncJoinTally::~SyncJoinTally() = default;

SWDataSourceListener* SyncJoinTally::AddPhone() {
  // The phone's index is its place in AddPhone order, which letGo receives.
  listeners_.push_back(std::make_unique<PhoneListener>(*this, listeners_.size()));
  return listeners_.back().get();
}

void SyncJoinTally::Settle(bool joined) {
  if (!joined) ++notJoined_;
  // The last settler reports. For example, with 3 phones and one failed, report(1) runs after the
  // third; with none failed, nothing is reported.
  if (--pending_ == 0 && notJoined_ > 0) report_(notJoined_);
}

}  // namespace skylet
