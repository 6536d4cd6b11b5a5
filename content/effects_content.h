#pragma once
// The look of the game's particles: gold sparks at a coin, the nitro's flame trail,
// and the tanker's explosion, flames and smoke. Sized and coloured to read at full
// speed on a phone: big soft puffs, bright cores that add light.
namespace eng {
class World;
class GameObject;
}  // namespace eng
class PlayerController;

// "PlayerEffects": the gold burst and the nitro trail, following `player`.
eng::GameObject* BuildPlayerEffects(eng::World& world, PlayerController* player);
// Snow falling about the camera as it races on (the snowy season).
eng::GameObject* BuildSnowfall(eng::World& world, eng::GameObject* camera);
// Restyles the tanker template's crash effects ("Explosion", "FireAndSmoke") and adds
// bright flames inside the smoke.
void StyleCrashEffects(eng::World& world, eng::GameObject* tanker);
