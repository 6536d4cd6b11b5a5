/*
 * Spawns the gate prefab and destroys that instance once the play timer passes the limit, clearing
 * the reference so later frames do nothing.
 */
#include "game/start_gate.h"

#include "engine/core/world.h"

namespace {
constexpr float kGateLifetime = 2.0f;  // seconds of play before the gate goes
}

void StartGate::Open(eng::World& world, eng::GameObject* prefab) {
  if (prefab) ZooGateInstance = world.Instantiate(prefab);
}

void StartGate::Frame(eng::World& world, float gameTimer) {
  if (eng::GameObject* gate = ZooGateInstance.Get(); gate && gameTimer > kGateLifetime) {
    world.Destroy(gate);
    ZooGateInstance.Reset();
  }
}
