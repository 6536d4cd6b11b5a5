#pragma once
// The state of a game, from the start screen to the game-over screen.
#include <cstdint>

enum class GameState : int32_t { Prepare = 0, Playing = 1, Paused = 2, PreGameOver = 3, GameOver = 4 };

// The state's name as the trace writes it.
const char* GameStateName(GameState s);
