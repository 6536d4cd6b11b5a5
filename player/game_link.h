#pragma once
// What the player and the camera read from the rest of the game, in one place: the
// game controller's state and tuning, the selected character, the sounds. Every call
// copes with the piece being absent (a scene without a game controller, a test).
#include "engine/core/game_object.h"
#include "game/game_manager.h"

namespace game_link {

inline bool IsPlayingState(GameState s) { return s == GameState::Playing; }

inline bool IsPlaying() {
  GameManager* gm = GameManager::Instance();
  return gm && gm->GameState() == GameState::Playing;
}

inline float TurnTime() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->turnTime : 0.15f;
}

inline bool CameraAlwaysFollowPlayer() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->cameraAlwaysfollowPlayer : true;
}

int HorizontalThresholdSwipe();
int VerticalThresholdSwipe();

inline void SetCarSpeed(float minCharSpeed) {
  if (GameManager* gm = GameManager::Instance()) gm->SetCarSpeed(minCharSpeed);
}

template <class T>
void SubscribeStateChanged(T* obj, void (T::*method)(GameState, GameState)) {
  GameManager::GameStateChanged.Subscribe(obj, method);
}
template <class T>
void UnsubscribeStateChanged(T* obj, void (T::*method)(GameState, GameState)) {
  GameManager::GameStateChanged.Unsubscribe(obj, method);
}

// The template of the selected character; null when the roster is empty.
eng::GameObject* SelectedCharacterTemplate();
// Removes the roster record from a model made from a character template.
void DropCharacterRecord(eng::GameObject* model);

void PlayJumpSound();
void PlayTurnSound();
void PlayGoldSound();
void PlayNitroSound();
void PlayRocketSound();
void PlayNitroReverseSound();

// Score, wallet and the crowd.
void AddScore(float amount);
void AddCoins(int amount);
inline void NitroSpawnChars() {
  if (GameManager* gm = GameManager::Instance()) gm->NitroSpawnChars();
}

}  // namespace game_link
