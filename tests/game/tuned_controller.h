#pragma once
// A game controller made by hand in a test takes the shipped tuning, as the scene's
// does, but no chances: a test's road holds only what the test places or asks for.
#include "content/game_tuning.h"
#include "game/game_manager.h"

inline void TuneQuietly(GameManager& gm) {
  ApplyGameTuning(gm);
  for (float GameManager::*chance :
       {&GameManager::treeAndRockFrequency, &GameManager::carFrequency, &GameManager::BusFrequency,
        &GameManager::TankerFrequency, &GameManager::goldFrequency, &GameManager::nitroFrequency,
        &GameManager::ExploderFrequency, &GameManager::crashFrequency, &GameManager::airElementFrequency,
        &GameManager::StoppingCarFrequency})
    gm.*chance = 0;
}
