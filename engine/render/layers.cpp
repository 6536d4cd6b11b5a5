/*
 * Keeps one shared table of 32 names, indexed by layer number, which is also the bit in a mask.
 */
#include "engine/render/layers.h"

#include <array>

#include "engine/app/log.h"

namespace eng {

namespace {
std::array<std::string, 32>& Names() {
  // Built on first use, so other static initialisers can call Define.
  static std::array<std::string, 32> n = [] {
    std::array<std::string, 32> a;
    a[0] = "Default";
    a[5] = "UI";
    return a;
  }();
  return n;
}
const std::string kEmpty;
}  // namespace

void Layers::Define(int layer, std::string name) {
  if (layer < 0 || layer >= 32) {
    LogError("render layer %d is out of range 0..31", layer);
    return;
  }
  Names()[size_t(layer)] = std::move(name);
}

int Layers::NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings and would match otherwise. Of duplicates, the lowest layer
  // wins.
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (Names()[size_t(i)] == name) return i;
  return -1;
}

const std::string& Layers::LayerToName(int layer) {
  return layer >= 0 && layer < 32 ? Names()[size_t(layer)] : kEmpty;
}

uint32_t Layers::Mask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  // "Default" and "UI" give 1 | 32 = 33.
  for (std::string_view n : names)
    if (int l = NameToLayer(n); l >= 0) m |= 1u << l;
  return m;
}

}  // namespace eng
