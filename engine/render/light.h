#pragma once
// Directional light: shines along its object's +Z. The brightest enabled one lights
// the scene; ambient is added everywhere.
#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

class Light : public Component {
 public:
  vec3 color{1.0f, 0.96f, 0.9f};
  float intensity = 1.0f;
  vec3 ambient{0.45f, 0.47f, 0.55f};

  vec3 Direction() const;  // world direction the light travels

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace eng
