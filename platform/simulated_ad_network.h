#pragma once
// The ad network of the phone builds on this machine: no ad ever comes from outside.
// It loads ads after a short wait (on real time, so a frozen game still loads) and
// shows them as panels the game draws itself: a banner strip at the bottom, a
// full-screen interstitial with a close button, and a rewarded clip with a visible
// countdown whose reward is earned only when it runs to its end (its close button
// ends it early, without the reward). `behaviour` (--ads) picks how it behaves.
//
//   auto* ads = SimulatedAdNetwork::CreateIn(world, AdBehaviour::Fill);  // kept through loads
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "platform/ad_network.h"

namespace eng {
class GameObject;
class Text;
class RectTransform;
class World;
}  // namespace eng

namespace platform {

class SimulatedAdNetwork final : public eng::Component, public AdNetwork {
 public:
  AdBehaviour behaviour = AdBehaviour::Fill;
  float fillSeconds = 1.0f;       // fill and nofill: the wait before the answer
  float slowFillSeconds = 12.0f;  // slow: the wait before an ad fills
  float failSeconds = 0.2f;       // fail: every request fails this fast
  float rewardedClipSeconds = 5.0f;

  // Builds the network and its panels on a root object kept through scene loads.
  static SimulatedAdNetwork* CreateIn(eng::World& world, AdBehaviour behaviour);

  void Initialize(std::function<void(const AdapterStatusMap&)> onComplete) override;
  void Load(const AdPtr& ad) override;
  bool Show(const AdPtr& ad) override;

  // The close button of the ad on screen.
  void CloseShowing();

  // Read-outs (trace, tests).
  const AdPtr& Banner() const { return banner_; }
  const AdPtr& Showing() const { return showing_; }
  float ClipSecondsLeft() const { return clipLeft_; }
  size_t PendingLoads() const { return pending_.size(); }

  void OnFrame() override;
  void OnDestroy() override;

 private:
  struct Pending {
    AdPtr ad;
    float secondsLeft;
    bool fills;
  };
  void BuildPanels();
  void ShowBanner(const AdPtr& ad);
  void UpdateClip(float dt);
  void HidePanels();

  std::function<void(const AdapterStatusMap&)> onInit_;
  bool initPending_ = false;
  std::vector<Pending> pending_;
  AdPtr banner_, showing_;
  float clipLeft_ = 0;
  int shownSecond_ = -1;

  eng::Ref<eng::GameObject> bannerRoot_, bannerPanel_, interstitialPanel_, rewardedPanel_;
  eng::Ref<eng::Text> bannerText_, interstitialUnit_, rewardedCountdown_, rewardedNote_, rewardedUnit_;
  eng::Ref<eng::RectTransform> rewardedBar_;
};

}  // namespace platform
