#pragma once
// The kinds of vehicle on the road, told apart by their scene tag, and what each kind
// is worth and how it moves.
#include <optional>
#include <string_view>

#include "engine/math/math.h"

namespace eng {
class GameObject;
}

namespace core {

enum class VehicleKind { Car, Bus, Tanker };

struct VehicleTraits {
  const char* tag;       // the scene tag of its templates
  int gold;              // earned when the player hurtles it
  eng::vec3 scale;       // the scale a driving reset gives; the templates are modelled for it
  float turnTimeFactor;  // a lane change takes the game's turn time times this
};

const VehicleTraits& Traits(VehicleKind kind);
inline const char* TagOf(VehicleKind kind) { return Traits(kind).tag; }
// The kind of a scene object by its tag; none for anything that is not a vehicle.
std::optional<VehicleKind> KindOf(const eng::GameObject& go);
inline bool IsVehicle(const eng::GameObject& go) { return KindOf(go).has_value(); }
std::optional<VehicleKind> KindOfTag(std::string_view tag);

}  // namespace core
