#pragma once
// The roster's animals in the voxel look: each with its own shape, colours and run
// cycle, the states and parameters the player drives ("GameStart", "jump",
// "turn_left", "turn_right"; "run", "jump", "JumpTurnLeft", "JumpTurnRight"), and a
// display model for the carousel that carries its own Character record.
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace eng {
class World;
class GameObject;
}  // namespace eng

// How many animals the roster holds, and what the carousel raises entries 1 and 6
// by (their display models are modelled about their middle; the raise stands them
// on the common floor line at the centred scale).
constexpr int kAnimalCount = 8;
constexpr float kDisplayScaleCentred = 2.0f;  // originalScale x maxScale of the carousel

// Each animal's name and whether it is free, in roster order (the unlock keys of the
// stored settings are the names in upper case).
struct AnimalEntry {
  std::string name;
  bool isFree = false;
};
std::vector<AnimalEntry> AnimalRoster();

// The character templates in roster order, made in `world` (not kept through loads:
// the caller decides).
std::vector<eng::GameObject*> MakeAnimalTemplates(eng::World& world);
