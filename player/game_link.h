#pragma once
// What the player and the camera read from the rest of the game, through the game's
// vocabulary: the game flow's state and numbers, the selected character, the sounds,
// score and coins. Every call copes with the piece being absent (a scene without a
// game controller, a test).
#include "engine/core/game_object.h"
#include "game/core/events.h"
#include "game/core/game_flow.h"
#include "game/core/lanes.h"
#include "game/core/locator.h"

namespace game_link {

inline bool IsPlayingState(GameState s) { return s == GameState::Playing; }

inline bool IsPlaying() {
  core::GameFlow* gm = core::Locator::Game();
  return gm && gm->IsPlaying();
}

inline float TurnTime() {
  core::GameFlow* gm = core::Locator::Game();
  return gm ? gm->TurnTime() : 0.15f;
}

inline bool CameraAlwaysFollowPlayer() {
  core::GameFlow* gm = core::Locator::Game();
  return gm ? gm->CameraAlwaysFollowsPlayer() : true;
}

inline int HorizontalThresholdSwipe() { return core::SwipeThreshold(); }
inline int VerticalThresholdSwipe() { return core::SwipeThreshold(); }

inline void SetCarSpeed(float minCharSpeed) {
  if (core::GameFlow* gm = core::Locator::Game()) gm->SetCarSpeed(minCharSpeed);
}

template <class T>
void SubscribeStateChanged(T* obj, void (T::*method)(GameState, GameState)) {
  core::StateChanged.Subscribe(obj, method);
}
template <class T>
void UnsubscribeStateChanged(T* obj, void (T::*method)(GameState, GameState)) {
  core::StateChanged.Unsubscribe(obj, method);
}

// The template of the selected character; null when the roster is empty.
eng::GameObject* SelectedCharacterTemplate();
// Removes the roster record from a model made from a character template.
void DropCharacterRecord(eng::GameObject* model);

void Play(core::Sound sound);
inline void PlayJumpSound() { Play(core::Sound::Jump); }
inline void PlayTurnSound() { Play(core::Sound::Turn); }
inline void PlayGoldSound() { Play(core::Sound::Gold); }
inline void PlayNitroSound() { Play(core::Sound::Nitro); }
inline void PlayRocketSound() { Play(core::Sound::Rocket); }
inline void PlayNitroReverseSound() { Play(core::Sound::NitroReverse); }

// Score, wallet and the crowd.
void AddScore(float amount);
void AddCoins(int amount);
inline void NitroSpawnChars() {
  if (core::GameFlow* gm = core::Locator::Game()) gm->NitroSpawnChars();
}

}  // namespace game_link
