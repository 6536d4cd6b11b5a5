/*
 * Moves an ad through its life, from New to Loading, then to Failed or to Loaded, Showing and
 * Closed. Each step checks the current state, stores the new one, reports to the shared activity
 * stream and only then raises the ad's own event. Listeners therefore see the new state, and a
 * repeated call made from inside one returns false.
 */
#include "platform/ad_network.h"

namespace platform {

const char* AdFormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
  }
  return "?";
}

eng::Event<const Ad&, const char*>& Ad::Activity() {
  static eng::Event<const Ad&, const char*> activity;
  return activity;
}

const std::string& Ad::Label() const {
  if (!label.empty()) return label;
  // Filled on first use and kept as a member, because the caller gets a reference; the format has
  // no setter, so the text stays right.
  if (formatName_.empty()) formatName_ = AdFormatName(format_);
  return formatName_;
}

void Ad::ClearListeners() {
  Loaded.Clear();
  FailedToLoad.Clear();
  Opening.Clear();
  RewardEarned.Clear();
  Closed.Clear();
}

bool Ad::BeginLoad() {
  if (state_ != State::New) return false;
  state_ = State::Loading;
  Report("requested");
  return true;
}

bool Ad::NotifyLoaded() {
  if (state_ != State::Loading) return false;
  state_ = State::Loaded;
  Report("loaded");
  Loaded.Raise();
  return true;
}

bool Ad::NotifyFailed(const std::string& reason) {
  if (state_ != State::Loading) return false;
  state_ = State::Failed;
  Report("failed");
  FailedToLoad.Raise(reason);
  return true;
}

bool Ad::NotifyOpening() {
  if (state_ != State::Loaded) return false;
  state_ = State::Showing;
  Report("opened");
  Opening.Raise();
  return true;
}

bool Ad::NotifyRewardEarned() {
  // Earning leaves the state at Showing, so rewarded_ is what stops a second reward. After
  // NotifyClosed a reward is refused.
  if (state_ != State::Showing || format_ != AdFormat::Rewarded || rewarded_) return false;
  rewarded_ = true;
  Report("rewarded");
  RewardEarned.Raise();
  return true;
}

bool Ad::NotifyClosed() {
  if (state_ != State::Showing) return false;
  state_ = State::Closed;
  Report("closed");
  Closed.Raise();
  return true;
}

const char* AdBehaviourName(AdBehaviour b) {
  switch (b) {
    case AdBehaviour::Fill: return "fill";
    case AdBehaviour::NoFill: return "nofill";
    case AdBehaviour::Slow: return "slow";
    case AdBehaviour::Fail: return "fail";
  }
  return "?";
}

bool ParseAdBehaviour(const std::string& s, AdBehaviour& out) {
  for (AdBehaviour b : {AdBehaviour::Fill, AdBehaviour::NoFill, AdBehaviour::Slow, AdBehaviour::Fail})
    if (s == AdBehaviourName(b)) {
      out = b;
      return true;
    }
  // No exact match: out keeps the caller's value.
  return false;
}

}  // namespace platform
