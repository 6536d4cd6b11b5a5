#pragma once
// The game controller's tuning: the "game" section (its flow, chances and distances)
// and the "road" section (the dressing of a segment), a table each that both declares
// the keys and applies them, and the keepers' formation from the "crowd" section.
#include "content/tuning_table.h"

class GameManager;

const TuningTable<GameManager>& GameTuning();
const TuningTable<GameManager>& RoadTuning();
void RegisterGameTuning();
// Sets every field of both tables and the formation from the loaded sections.
void ApplyGameTuning(GameManager& gm);
