#pragma once
// The sky's decoration: the cloud layer that rides with the camera, with its producer
// and the voxel cloud template.
//
// The layer stands 125 behind the camera; its producer sits 290 ahead of the layer and
// high over the road, so the clouds drift across the sky 165 ahead of the camera, over
// the bent horizon. A cloud starts at local x 64, just off the left of the picture, and
// drifts right until it passes -108.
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
