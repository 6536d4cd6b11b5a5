/*
 * Registers a light with the world's RenderSystem while enabled; its direction follows the
 * object's forward axis.
 */
#include "engine/render/light.h"

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace eng {

vec3 Light::Direction() const { return transform().Forward(); }

void Light::OnEnable() { GetWorld().GetSystem<RenderSystem>().Add(this); }
void Light::OnDisable() {
  if (auto* rs = GetWorld().FindSystem<RenderSystem>()) rs->Remove(this);
}

}  // namespace eng
