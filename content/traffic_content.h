#pragma once
// The traffic and what lies on the lanes: three cars (a saloon, a taxi, a van), a
// bus, a tanker with its crash effects, the coin, the gold patterns built from their
// data, the nitro can and the exploder.
//
// A vehicle's origin is at the middle of its underside; it is modelled so that the
// scale its plain reset gives it ((100, 100, 80) for cars, (140, 200, 220) for buses
// and tankers) is its normal size. Each carries its tag, a rigid body that may only
// move (never tip), one solid box collider and a CarController. The tanker's first
// two children are its crash effects, an explosion burst and fire with smoke, both
// switched off until a crash.
#include <vector>

#include "content/tuning_table.h"
#include "engine/core/object.h"

namespace eng {
class World;
class GameObject;
}  // namespace eng
class CarController;

struct TrafficContent {
  std::vector<eng::Ref<eng::GameObject>> cars, buses, tankers, goldPatterns;
  eng::GameObject* coin = nullptr;
  eng::GameObject* nitro = nullptr;
  eng::GameObject* exploder = nullptr;
};

// The "traffic" section of the tuning: the vehicles' pushes, set on every template.
void RegisterTrafficTuning();
const TuningTable<CarController>& TrafficTuning();
// Templates for this scene; meshes come from the asset cache.
TrafficContent BuildTrafficContent(eng::World& world);
