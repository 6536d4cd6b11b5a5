/*
 * Plays an ad network inside the game: requests wait in a queue on real time, and ads appear as
 * panels built from the engine's UI. Initialize and Load only note what was asked; OnFrame
 * delivers the answers later. A filled banner goes on screen by itself, while an interstitial or
 * rewarded ad waits for Show and stays until CloseShowing. Only one of those can be up at a time,
 * tracked by showing_. CreateIn is the way to make one, because it also builds the panels the
 * other methods use.
 */
#include "platform/simulated_ad_network.h"

#include <algorithm>
#include <utility>
#include <cmath>

#include "engine/app/log.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_build.h"

namespace platform {

namespace {
const eng::vec4 kBannerColor{0.13f, 0.13f, 0.16f, 0.96f};
const eng::vec4 kInterstitialColor{0.24f, 0.11f, 0.38f, 1.0f};
const eng::vec4 kRewardedColor{0.05f, 0.3f, 0.32f, 1.0f};
const eng::vec4 kCloseColor{0.85f, 0.2f, 0.2f, 1.0f};
const eng::vec4 kBarBack{1, 1, 1, 0.2f};
const eng::vec4 kBarFill{1.0f, 0.83f, 0.25f, 1.0f};
// Shared by the bar's background and its fill, so that a finished clip covers the background
// exactly.
constexpr float kBarWidth = 800;
}  // namespace

SimulatedAdNetwork* SimulatedAdNetwork::CreateIn(eng::World& world, AdBehaviour behaviour) {
  eng::GameObject* root = world.CreateObject("AdNetwork");
  world.DontDestroyOnLoad(root);
  auto* canvas = root->AddComponent<eng::Canvas>();
  canvas->sortingOrder = 100;  // over every screen of the game
  auto* net = root->AddComponent<SimulatedAdNetwork>();
  net->behaviour = behaviour;
  // Runs after AddComponent because it needs the component's game object and world.
  net->BuildPanels();
  return net;
}

void SimulatedAdNetwork::BuildPanels() {
  using eng::vec2;
  eng::GameObject* root = gameObject();

  // Banner: a strip along the bottom edge, on a canvas of its own under the game's
  // interface, so the buttons along the bottom stay on top and take their presses.
  eng::GameObject* bannerRoot = GetWorld().CreateObject("AdBannerCanvas");
  // This canvas is a root object of its own, so it needs its own call to survive scene loads, and
  // OnDestroy has to remove it separately.
  GetWorld().DontDestroyOnLoad(bannerRoot);
  bannerRoot->AddComponent<eng::Canvas>()->sortingOrder = -10;
  bannerRoot_ = bannerRoot;
  eng::Image* banner =
      eng::ui::Box(bannerRoot, "AdBanner", vec2(0.5f, 0), vec2(0, 80), vec2(1080, 160), kBannerColor);
  bannerPanel_ = banner->gameObject();
  // The line keeps to the strip's lowest part, clear of the buttons above it.
  bannerText_ = eng::ui::Label(bannerPanel_.Get(), "Text", "", vec2(0.5f, 0), vec2(0, 26), vec2(1040, 44), 30);

  // Interstitial: the whole screen, closed by the player.
  eng::Image* inter = eng::ui::Stretched(root, "AdInterstitial", kInterstitialColor);
  interstitialPanel_ = inter->gameObject();
  eng::GameObject* ip = interstitialPanel_.Get();
  eng::ui::Label(ip, "Title", "ADVERTISEMENT", vec2(0.5f), vec2(0, 260), vec2(1000, 140), 110);
  eng::ui::Label(ip, "Body", "A simulated interstitial.\nNo ad network runs on this machine.", vec2(0.5f),
                 vec2(0, 0), vec2(960, 260), 52);
  interstitialUnit_ = eng::ui::Label(ip, "Unit", "", vec2(0.5f), vec2(0, -220), vec2(960, 80), 38);
  eng::ui::MakeButton(ip, "InterstitialCloseButton", "X", vec2(1), vec2(-110, -110), vec2(150, 150), kCloseColor,
                      [this] { CloseShowing(); }, 80);

  // Rewarded clip: a countdown, a bar that fills, and a close button that ends it early.
  eng::Image* rew = eng::ui::Stretched(root, "AdRewarded", kRewardedColor);
  rewardedPanel_ = rew->gameObject();
  eng::GameObject* rp = rewardedPanel_.Get();
  eng::ui::Label(rp, "Title", "REWARDED AD", vec2(0.5f), vec2(0, 420), vec2(1000, 140), 100);
  rewardedCountdown_ = eng::ui::Label(rp, "Countdown", "", vec2(0.5f), vec2(0, 150), vec2(600, 300), 260);
  eng::ui::Box(rp, "Bar", vec2(0.5f), vec2(0, -80), vec2(kBarWidth, 50), kBarBack);
  eng::Image* fill = eng::ui::Box(rp, "BarFill", vec2(0.5f), vec2(-kBarWidth / 2, -80), vec2(0, 50), kBarFill);
  // With the pivot on the left edge, a wider bar grows only to the right: it starts at x = -400,
  // and a width of 400 reaches the middle.
  fill->gameObject()->GetComponent<eng::RectTransform>()->pivot = vec2(0, 0.5f);
  rewardedBar_ = fill->gameObject()->GetComponent<eng::RectTransform>();
  rewardedNote_ = eng::ui::Label(rp, "Note", "", vec2(0.5f), vec2(0, -240), vec2(960, 160), 50);
  rewardedUnit_ = eng::ui::Label(rp, "Unit", "", vec2(0.5f), vec2(0, -400), vec2(960, 80), 38);
  eng::ui::MakeButton(rp, "RewardedCloseButton", "X", vec2(1), vec2(-110, -110), vec2(150, 150), kCloseColor,
                      [this] { CloseShowing(); }, 80);
  // Panels are built once and then only switched on and off, so they start hidden.
  HidePanels();
}

void SimulatedAdNetwork::HidePanels() {
  for (auto* p : {&bannerPanel_, &interstitialPanel_, &rewardedPanel_})
    if (eng::GameObject* g = p->Get()) g->SetActive(false);
}

void SimulatedAdNetwork::Initialize(std::function<void(const AdapterStatusMap&)> onComplete) {
  // The callback is kept for the next OnFrame, so the caller never gets the answer from inside its
  // own call.
  onInit_ = std::move(onComplete);
  initPending_ = true;
}

void SimulatedAdNetwork::Load(const AdPtr& ad) {
  if (!ad || !ad->BeginLoad()) return;
  if (ad->UnitId().empty()) return;  // no unit: requested, and never answered
  // The wait and the outcome are fixed when the request is made; changing behaviour later does not
  // alter whether a queued ad fills.
  switch (behaviour) {
    case AdBehaviour::Fill: pending_.push_back({ad, fillSeconds, true}); break;
    case AdBehaviour::NoFill: pending_.push_back({ad, fillSeconds, false}); break;
    case AdBehaviour::Slow: pending_.push_back({ad, slowFillSeconds, true}); break;
    case AdBehaviour::Fail: pending_.push_back({ad, failSeconds, false}); break;
  }
}

bool SimulatedAdNetwork::Show(const AdPtr& ad) {
  // Refuses a second ad while one is up, and banners altogether, since those are shown by OnFrame
  // when they fill.
  if (!ad || ad->Format() == AdFormat::Banner || showing_ || !ad->IsLoaded()) return false;
  showing_ = ad;
  if (ad->Format() == AdFormat::Interstitial) {
    if (auto* t = interstitialUnit_.Get()) t->text = "unit " + ad->UnitId();
    interstitialPanel_->SetActive(true);
  } else {
    clipLeft_ = rewardedClipSeconds;
    // No countdown value is negative, so -1 makes the UpdateClip call below write the first number
    // even if the last clip ended on the same one.
    shownSecond_ = -1;
    if (auto* t = rewardedUnit_.Get()) t->text = "unit " + ad->UnitId();
    if (auto* t = rewardedNote_.Get()) t->text = "Watch to the end for the reward.";
    rewardedPanel_->SetActive(true);
    // A step of zero draws the opening state before the first frame: with the default 5 seconds,
    // the text "5" and an empty bar.
    UpdateClip(0);
  }
  ad->NotifyOpening();
  return true;
}

void SimulatedAdNetwork::CloseShowing() {
  // Showing is cleared and the panels hidden before the ad is told, so a handler that shows
  // another ad at once is not refused and its panel is not hidden again. With no ad up, nothing is
  // notified.
  AdPtr ad = std::exchange(showing_, nullptr);
  if (auto* g = interstitialPanel_.Get()) g->SetActive(false);
  if (auto* g = rewardedPanel_.Get()) g->SetActive(false);
  if (ad) ad->NotifyClosed();
}

void SimulatedAdNetwork::ShowBanner(const AdPtr& ad) {
  banner_ = ad;
  if (auto* t = bannerText_.Get()) t->text = "AD  |  a simulated banner  |  unit " + ad->UnitId();
  if (auto* g = bannerPanel_.Get()) g->SetActive(true);
}

void SimulatedAdNetwork::UpdateClip(float dt) {
  if (!showing_ || showing_->Format() != AdFormat::Rewarded) return;
  // Once the reward is earned the countdown stops, and the panel keeps its "OK" until the player
  // closes it. Closing before that gives no reward, as this is the one place here that grants it.
  if (!showing_->RewardWasEarned()) {
    clipLeft_ = std::max(0.0f, clipLeft_ - dt);
    // Rounding up shows 4.2 seconds left as 5 and reaches 0 only at the very end. The text is set
    // only when the whole second changes.
    const int second = int(std::ceil(clipLeft_));
    if (second != shownSecond_) {
      shownSecond_ = second;
      if (auto* t = rewardedCountdown_.Get()) t->text = std::to_string(second);
    }
    if (auto* bar = rewardedBar_.Get()) {
      // With 2 of 5 seconds left, done is 0.6 and the bar is 480 wide. A clip of zero length
      // counts as finished, which avoids dividing by zero.
      const float done = rewardedClipSeconds > 0 ? 1.0f - clipLeft_ / rewardedClipSeconds : 1.0f;
      bar->sizeDelta.x = kBarWidth * done;
    }
    if (clipLeft_ <= 0 && showing_->NotifyRewardEarned()) {
      if (auto* t = rewardedCountdown_.Get()) t->text = "OK";
      if (auto* t = rewardedNote_.Get()) t->text = "Reward earned. Close to collect it.";
    }
  }
}

void SimulatedAdNetwork::OnFrame() {
  const float dt = eng::Time::RealDeltaTime();
  if (initPending_) {
    // Cleared before the callback runs, so an Initialize made from inside it is kept for the next
    // frame.
    initPending_ = false;
    const AdapterState state = behaviour == AdBehaviour::Fail ? AdapterState::NotReady : AdapterState::Ready;
    if (auto fn = std::exchange(onInit_, {})) fn(AdapterStatusMap{{"SimulatedNetwork", state}});
  }
  // Answers due this frame; a handler may request again, so take them out first.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    it->secondsLeft -= dt;
    if (it->secondsLeft <= 0) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (Pending& p : due) {
    if (!p.fills) {
      // The reason text follows the behaviour at this moment, not the one in force when the ad was
      // requested.
      p.ad->NotifyFailed(behaviour == AdBehaviour::Fail ? "the ad network is not running" : "no fill");
      continue;
    }
    if (p.ad->NotifyLoaded() && p.ad->Format() == AdFormat::Banner) ShowBanner(p.ad);
  }
  // Comes after the answers, so a clip shown from a load handler already counts this frame's time.
  UpdateClip(dt);
}

void SimulatedAdNetwork::OnDestroy() {
  // The banner canvas is not a child of this object, so it would stay behind if not destroyed
  // here.
  if (eng::GameObject* b = bannerRoot_.Get()) GetWorld().Destroy(b);
  // Requests still waiting are dropped without an answer, and the shared references to ads are
  // released.
  pending_.clear();
  showing_.reset();
  banner_.reset();
  onInit_ = {};
}

}  // namespace platform
