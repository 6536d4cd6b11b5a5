/*
 * Keeps one constant table of vehicle traits, read directly by the kind's enum value and searched
 * by tag for the way back, from a scene object or a string to its kind.
 */
#include "game/core/vehicle_kind.h"

#include <array>

#include "engine/core/game_object.h"

namespace core {

namespace {

// In the order of VehicleKind.
constexpr std::array<VehicleTraits, 3> kTraits{{
    {.tag = "Car", .gold = 3, .scale = {100, 100, 80}, .turnTimeFactor = 3.0f},
    {.tag = "Bus", .gold = 6, .scale = {140, 200, 220}, .turnTimeFactor = 5.0f},
    {.tag = "Tanker", .gold = 12, .scale = {140, 200, 220}, .turnTimeFactor = 5.0f},
}};

}  // namespace

// The kind indexes the table unchecked, so a new enumerator needs its row at the same position.
const VehicleTraits& Traits(VehicleKind kind) { return kTraits[size_t(kind)]; }

std::optional<VehicleKind> KindOf(const eng::GameObject& go) {
  for (size_t i = 0; i < kTraits.size(); ++i)
    if (go.CompareTag(kTraits[i].tag)) return VehicleKind(i);
  return std::nullopt;
}

std::optional<VehicleKind> KindOfTag(std::string_view tag) {
  for (size_t i = 0; i < kTraits.size(); ++i)
    if (tag == kTraits[i].tag) return VehicleKind(i);
  return std::nullopt;
}

}  // namespace core
