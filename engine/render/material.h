#pragma once
// Look of a surface: a colour tint (multiplied with the vertex colours), an optional
// texture and a couple of switches. Materials are shared: renderers made from one
// template hold the same material, so tinting it changes every one of them; ask
// MeshRenderer::GetMaterialCopy for a look of your own.
#include <memory>
#include <string>

#include "engine/math/math.h"
#include "engine/render/draw_order.h"
#include "engine/render/texture.h"

namespace eng {

class Material {
 public:
  explicit Material(std::string name = "Material", vec4 color = vec4(1.0f)) : name(std::move(name)), color(color) {}

  std::string name;
  vec4 color{1.0f};
  TexturePtr texture;
  bool unlit = false;     // ignores the light (glowing pick-ups, sky props)
  bool fog = true;        // false keeps far things their own colour
  // Blended by adding light instead of covering (fire, sparks, glows). Particles
  // always blend; other things only when transparent.
  bool additive = false;
  // Alpha below 1 draws blended after every opaque thing, without writing depth.
  bool Transparent() const { return color.a < 0.999f; }

  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

  DrawId drawId;  // its number in the draw order; a clone gets its own
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace eng
