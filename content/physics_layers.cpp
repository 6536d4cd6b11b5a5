#include "content/physics_layers.h"

#include "engine/physics/physics_world.h"
#include "engine/render/layers.h"

void SetUpGamePhysics(eng::World& world) {
  using namespace GameLayers;
  eng::Layers::Define(kRoad, "Road");
  eng::Layers::Define(kVehicles, "Vehicles");
  eng::Layers::Define(kPickUps, "PickUps");
  eng::Layers::Define(kKeepers, "Keepers");
  eng::PhysicsWorld& physics = world.GetSystem<eng::PhysicsWorld>();
  // Nothing of the game happens between these; they would only cost the step.
  physics.SetLayerCollision(kVehicles, kPickUps, false);
  physics.SetLayerCollision(kKeepers, kPickUps, false);
  physics.SetLayerCollision(kKeepers, kRoad, false);
  physics.SetLayerCollision(kKeepers, kKeepers, false);
  physics.SetLayerCollision(kRoad, kPickUps, false);
  physics.SetLayerCollision(kRoad, kRoad, false);
  physics.SetLayerCollision(kPickUps, kPickUps, false);
  // Vehicles resting on the road and pushed by position need no more.
  physics.SetSolverIterations(4);
}
