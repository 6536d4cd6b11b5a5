/*
 * Forwards the game's requests to the score, sound, screens, analytics, physics and ad subsystems,
 * so callers need not look those up themselves. Services are fetched anew on each call and nothing
 * is cached, so one that appears or goes between calls is handled. The functions keep no state of
 * their own. WireDailyReward differs in that it leaves a listener behind, which runs later on a
 * press.
 */
#include "game/game_services.h"

#include "engine/app/log.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/button.h"
#include "platform/analytics_service.h"
#include "player/player_controller.h"
#include "platform/local_game_services.h"
#include "game/core/locator.h"
#include "services/analytics/analytics_manager.h"
#include "services/ads/ad_manager.h"
#include "services/reward/daily_reward_controller.h"
#include "traffic/car_controller.h"

namespace GameServices {

void ResetScore() {
  if (core::ScoreService* s = core::Locator::Score()) s->ResetScore();
}

void AddScore(float amount) {
  if (core::ScoreService* s = core::Locator::Score()) s->AddScore(amount);
}

float Score() {
  core::ScoreService* s = core::Locator::Score();
  // Without a score service the score reads as 0, the same as a run that has earned nothing.
  return s ? s->CurrentScore() : 0.0f;
}

void PlayGameOverSound() {
  if (core::SoundService* s = core::Locator::Sound()) s->Play(core::Sound::GameOver);
}

void StopMusicIfBackgroundSet() {
  if (core::SoundService* s = core::Locator::Sound()) s->StopBackgroundMusic();
}

void PlayBackgroundMusic() {
  if (core::SoundService* s = core::Locator::Sound()) s->PlayBackgroundMusic();
}

eng::Event<const std::string&>& AnalyticsEventLogged() { return platform::AnalyticsEventLogged(); }

void LogAnalyticsEvent(const std::string& name) { platform::LogAnalyticsEvent(name); }

void SetGravity(eng::vec3 gravity) { eng::PhysicsWorld::Current().SetGravity(gravity); }

// Only the phone builds have an ad manager; the desktop shows no interstitial.
void RequestInterstitial() {
  if (AdManager* ads = AdManager::Instance()) ads->InterstitialShowAttempt();
}

// With an ad manager the reward comes after a coin ad; without one at once.
void WireDailyReward(const eng::Ref<eng::Button>& dailyReward) {
  eng::Button* button = dailyReward.Get();
  if (button && AdManager::Instance()) {
    // A button still counting down starts no ad: the ad would pay nothing.
    button->AddListener([] {
      // The press may come long after the wiring, so the lambda captures nothing and looks up both
      // the controller and the ad manager again.
      Korvo::DailyRewardController* d = Korvo::DailyRewardController::Instance();
      if (!d || d->disable || !d->CanRewardNow()) return;
      if (AdManager* ads = AdManager::Instance()) ads->CoinRewardedShow();
    });
    return;
  }
  core::ScreensService* screens = core::Locator::Screens();
  if (!button || !screens) return;
  screens->WireDailyRewardGrab(*button);
}

void HideRestartButton() {
  if (core::ScreensService* screens = core::Locator::Screens()) screens->HideRestartButton();
}

void SubmitScoreIfSignedIn() {
  AnalyticsManager* a = AnalyticsManager::Instance();
  if (!a || !a->IsLoggedInGameServices) return;
  // The cast drops the fraction: a score of 123.9 is reported as 123.
  LocalGameServices::ReportScore(int64_t(Score()), "HIGHSCORES");
}

void ResetRetiredVehicle(eng::GameObject& vehicle) {
  // An object without a CarController is left as it is.
  if (auto* car = vehicle.GetComponent<CarController>()) {
    car->stopMoving = false;
    car->ResetCar();
  }
}

void RestoreConstraints(PlayerController& player) {
  if (auto* body = player.gameObject()->GetComponent<eng::RigidBody>()) body->SetConstraints(player.oldConstraints());
}

}  // namespace GameServices
