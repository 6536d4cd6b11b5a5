#pragma once
// The game controller's calls into the long-lived services and the other subsystems,
// in one place. Each call copes with its service being absent (a test scene, a
// service that is not part of this build): it then does nothing.
#include <string>

#include "engine/event/event.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace eng {
class Button;
class GameObject;
}  // namespace eng
class PlayerController;

namespace GameServices {

// Score service.
void ResetScore();
void AddScore(float amount);
float Score();

// Sound service: the game-over effect and the background music.
void PlayGameOverSound();
void StopMusicIfBackgroundSet();
void PlayBackgroundMusic();

// Analytics: every event the game logs goes through here. Listeners (the trace, the
// analytics service) see each name as it is logged.
void LogAnalyticsEvent(const std::string& name);
eng::Event<const std::string&>& AnalyticsEventLogged();

// Physics: world gravity.
void SetGravity(eng::vec3 gravity);

// Advertising and screens: interstitial pacing and the daily-reward button.
void RequestInterstitial();
void WireDailyReward(const eng::Ref<eng::Button>& dailyReward);
void HideRestartButton();

// Leaderboard: the score of a finished run, when signed in.
void SubmitScoreIfSignedIn();

// Vehicles and the player body.
void ResetRetiredVehicle(eng::GameObject& vehicle);
void RestoreConstraints(PlayerController& player);

}  // namespace GameServices
