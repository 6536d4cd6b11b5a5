#pragma once
// The sky's decoration: the cloud layer that rides with the camera, with its producer
// and the voxel cloud template.
//
// The layer stands 125 behind the camera; its producer sits 290 ahead of the layer and
// high over the road, so the clouds drift across the sky 165 ahead of the camera, over
// the bent horizon. A cloud starts at local x 64, just off the left of the picture, and
// drifts right until it passes -108.
//
// Also the coin's motion and the soft shadows that vehicles, pick-ups and coins carry.
namespace eng {
class World;
class GameObject;
}  // namespace eng

struct CloudContent {
  eng::GameObject* layer = nullptr;     // "Clouds", with CloudManager
  eng::GameObject* animator = nullptr;  // "CloudAnimator", its child
  eng::GameObject* cloudPrefab = nullptr;
};

CloudContent BuildClouds(eng::World& world, eng::GameObject* camera);

// The coin template's spin and bounce and its shadow; before any pattern copies it.
void DressCoin(eng::World& world, eng::GameObject* coin);

// A soft shadow under each template, sized from its model's footprint; `restHeight`
// is the template's height above the road when it stands or floats at rest.
void AddGroundShadow(eng::World& world, eng::GameObject* prefab, float restHeight, float opacity = 0.45f);
// A round one of the given radius, for a model made of parts.
void AddRoundShadow(eng::World& world, eng::GameObject* prefab, float radius, float restHeight, float opacity = 0.45f);
