/*
 * Maps each game state to a constant string that callers need not free.
 */
#include "game/core/game_state.h"

const char* GameStateName(GameState s) {
  switch (s) {
    case GameState::Prepare: return "Prepare";
    case GameState::Playing: return "Playing";
    case GameState::Paused: return "Paused";
    case GameState::PreGameOver: return "PreGameOver";
    case GameState::GameOver: return "GameOver";
  }
  // Reached only by a value outside the enum, such as a cast 7.
  return "Unknown";
}
