#include "game/game_services.h"

#include "engine/app/log.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "player/player_controller.h"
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

eng::Event<const std::string&>& AnalyticsEventLogged() {
  static eng::Event<const std::string&> event;
  return event;
}

void LogAnalyticsEvent(const std::string& name) {
  eng::LogInfo("analytics: %s", name.c_str());
  AnalyticsEventLogged().Raise(name);
}

void SetGravity(eng::vec3 gravity) { eng::PhysicsWorld::Current().SetGravity(gravity); }

// No ad service and no screens controller exist in this build: no interstitial is
// attempted and the daily-reward button keeps the listener its screen gave it.
void RequestInterstitial() {}
void WireDailyReward(const eng::Ref<eng::Button>& dailyReward) { (void)dailyReward; }
void HideRestartButton() {}

// Nobody signs in to game services in this build, so nothing is submitted.
void SubmitScoreIfSignedIn() {}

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
