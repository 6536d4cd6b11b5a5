#pragma once
// The game's sound effects and its background track, synthesized the first time
// they are asked for and kept for the whole run, so a scene reload makes none anew.
#include <array>

#include "engine/audio/audio_clip.h"

namespace Korvo {
class SoundManager;
}

struct GameSounds {
  // In the sound service's slot order, background first (see SoundManager::Slot).
  std::array<eng::AudioClipPtr, 16> clips;
};

// Starts synthesizing the clips on a thread of their own, so that the window and the
// scene are made meanwhile; the synthesizer uses no state of the game's.
void PrepareSoundsInBackground();
// Made on the first call (or waited for, when begun in the background); every later
// call returns the same clips.
const GameSounds& Sounds();
// Fills every slot of `manager` with its clip.
void AssignSounds(Korvo::SoundManager& manager);
