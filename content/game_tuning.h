#pragma once
// The "game" section of the tuning file and the game controller's fields it sets:
// one table, which both declares the keys and applies them.
#include "content/tuning_table.h"

class GameManager;

const TuningTable<GameManager>& GameTuning();
void RegisterGameTuning();
// Sets every field of the table from the loaded section.
void ApplyGameTuning(GameManager& gm);
