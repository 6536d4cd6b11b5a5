#include "game/game_services.h"

#include "engine/app/log.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "platform/analytics_service.h"
#include "player/player_controller.h"
#include "platform/local_game_services.h"
#include "screens/ui_manager.h"
#include "services/analytics_manager.h"
#include "services/ad_manager.h"
#include "services/korvo/daily_reward_controller.h"
#include "services/korvo/score_manager.h"
#include "services/korvo/sound_manager.h"
#include "traffic/car_controller.h"

namespace GameServices {

void ResetScore() {
  if (auto* s = Korvo::ScoreManager::Instance) s->Reset();
}

void AddScore(float amount) {
  if (auto* s = Korvo::ScoreManager::Instance) s->AddScore(amount);
}

float Score() {
  auto* s = Korvo::ScoreManager::Instance;
  return s ? s->Score : 0.0f;
}

void PlayGameOverSound() {
  if (auto* s = Korvo::SoundManager::Instance) s->PlaySound(s->gameOver, false, true, 1.0f);
}

void StopMusicIfBackgroundSet() {
  if (auto* s = Korvo::SoundManager::Instance; s && s->background.clip) s->StopMusic();
}

void PlayBackgroundMusic() {
  if (auto* s = Korvo::SoundManager::Instance) s->PlayMusic(s->background, true);
}

eng::Event<const std::string&>& AnalyticsEventLogged() { return platform::AnalyticsEventLogged(); }

void LogAnalyticsEvent(const std::string& name) { platform::LogAnalyticsEvent(name); }

void SetGravity(eng::vec3 gravity) { eng::PhysicsWorld::Current().SetGravity(gravity); }

// Only the phone builds have an ad manager; the desktop shows no interstitial.
void RequestInterstitial() {
  if (AdManager* ads = AdManager::Instance) ads->InterstitialShowAttempt();
}

// With an ad manager the reward comes after a coin ad; without one at once.
void WireDailyReward(const eng::Ref<eng::Button>& dailyReward) {
  eng::Button* button = dailyReward.Get();
  if (button && AdManager::Instance) {
    // A button still counting down starts no ad: the ad would pay nothing.
    button->AddListener([] {
      Korvo::DailyRewardController* d = Korvo::DailyRewardController::Instance;
      if (!d || d->disable || !d->CanRewardNow()) return;
      if (AdManager* ads = AdManager::Instance) ads->CoinRewardedShow();
    });
    return;
  }
  UIManager* ui = FindUIManager();
  if (!button || !ui) return;
  eng::Ref<UIManager> target(ui);
  button->AddListener([target] {
    if (UIManager* u = target.Get()) u->GrabDailyReward();
  });
}

void HideRestartButton() {
  if (UIManager* ui = FindUIManager())
    if (eng::GameObject* b = ui->restartBtn.Get()) b->SetActive(false);
}

void SubmitScoreIfSignedIn() {
  AnalyticsManager* a = AnalyticsManager::Instance;
  if (!a || !a->IsLoggedInGameServices) return;
  LocalGameServices::ReportScore(int64_t(Score()), "HIGHSCORES");
}

void ResetRetiredVehicle(eng::GameObject& vehicle) {
  if (auto* car = vehicle.GetComponent<CarController>()) {
    car->stopMoving = false;
    car->ResetCar();
  }
}

void RestoreConstraints(PlayerController& player) {
  if (auto* body = player.gameObject()->GetComponent<eng::RigidBody>()) body->SetConstraints(player.oldConstraints());
}

}  // namespace GameServices
