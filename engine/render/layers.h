#pragma once
// Names of the 32 render layers (GameObject::Layer()) and masks built from them.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

class Layers {
 public:
  // Layer 0 is "Default" and layer 5 is "UI"; others are named by the content.
  static void Define(int layer, std::string name);
  // -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  static const std::string& LayerToName(int layer);  // "" when unnamed or out of range
  // Mask with the bits of the named layers; unknown names are skipped.
  static uint32_t Mask(std::initializer_list<std::string_view> names);
};

}  // namespace eng
