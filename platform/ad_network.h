#pragma once
// Our side of an advertising network: ads made for a unit, loaded, shown and closed,
// each raising its events once. The game talks to an AdNetwork; the phone builds run
// the simulated network (platform/simulated_ad_network.h), tests a scripted fake
// (platform/fake_ad_network.h). Everything happens on the main thread.
//
//   platform::AdPtr ad = network.Create(platform::AdFormat::Rewarded, unit);
//   ad->Closed.Subscribe([] { ... });
//   network.Load(ad);               // later: Loaded or FailedToLoad
//   if (ad->IsLoaded()) network.Show(ad);
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/event/event.h"

namespace platform {

enum class AdFormat { Banner, Interstitial, Rewarded };
const char* AdFormatName(AdFormat f);  // "banner", "interstitial", "rewarded"

enum class AdapterState { NotReady, Ready };
using AdapterStatusMap = std::map<std::string, AdapterState>;

// One ad: made for one unit, loaded at most once, shown at most once. Each event is
// raised at most once per ad, whatever the network does.
class Ad {
 public:
  enum class State { New, Loading, Loaded, Failed, Showing, Closed };

  Ad(AdFormat format, std::string unitId) : format_(format), unitId_(std::move(unitId)) {}
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;

  // What the owner calls this ad in reports ("continue", "coin"); the format's name
  // when not set.
  std::string label;
  const std::string& Label() const;

  AdFormat Format() const { return format_; }
  const std::string& UnitId() const { return unitId_; }
  State GetState() const { return state_; }
  // Loaded and not shown yet: what a caller checks before Show.
  bool IsLoaded() const { return state_ == State::Loaded; }
  bool IsShowing() const { return state_ == State::Showing; }
  bool RewardWasEarned() const { return rewarded_; }

  eng::Event<> Loaded;
  eng::Event<const std::string&> FailedToLoad;  // the reason, for the log
  eng::Event<> Opening;
  eng::Event<> RewardEarned;  // rewarded ads only, when the clip ran to its end
  eng::Event<> Closed;
  // Drops every listener (the owner lets go of the ad).
  void ClearListeners();

  // For the network implementations. Each moves the ad on only from the state it
  // expects and reports whether it did, so a late or repeated call raises nothing.
  bool BeginLoad();
  bool NotifyLoaded();
  bool NotifyFailed(const std::string& reason);
  bool NotifyOpening();
  bool NotifyRewardEarned();
  bool NotifyClosed();

  // Every ad's life in one stream (the trace): the ad and what happened
  // ("requested", "loaded", "failed", "opened", "rewarded", "closed").
  static eng::Event<const Ad&, const char*>& Activity();

 private:
  void Report(const char* what) const { Activity().Raise(*this, what); }
  mutable std::string formatName_;
  AdFormat format_;
  std::string unitId_;
  State state_ = State::New;
  bool rewarded_ = false;
};
using AdPtr = std::shared_ptr<Ad>;

// The network of this run, provided to eng::Services: none on desktop, where the
// game has no ads at all.
class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  // Starts the network; `onComplete` gets each adapter's state, later (never inside
  // this call).
  virtual void Initialize(std::function<void(const AdapterStatusMap&)> onComplete) = 0;
  // A new ad for the unit; nothing is requested until Load.
  virtual AdPtr Create(AdFormat format, const std::string& unitId) {
    return std::make_shared<Ad>(format, unitId);
  }
  // Requests the ad. It raises Loaded or FailedToLoad later, never inside this call.
  // A banner shows itself at the bottom of the screen once loaded.
  virtual void Load(const AdPtr& ad) = 0;
  // Shows a loaded interstitial or rewarded ad; false (and nothing raised) when the
  // ad is not loaded.
  virtual bool Show(const AdPtr& ad) = 0;
};

// How the simulated network behaves (--ads): every ad fills after a short wait;
// none fills; they fill after a long wait; the network itself fails.
enum class AdBehaviour { Fill, NoFill, Slow, Fail };
const char* AdBehaviourName(AdBehaviour b);
bool ParseAdBehaviour(const std::string& s, AdBehaviour& out);

}  // namespace platform
