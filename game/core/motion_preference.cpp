/*
 * Keeps the reduced-motion choice in the store and reads it from there each time, with no copy to
 * fall out of step. SetReduced stores, applies and then announces, so listeners find the renderer
 * already updated.
 */
#include "game/core/motion_preference.h"

#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/store/store.h"
#include "game/core/store_keys.h"

namespace MotionPreference {

bool Reduced() { return eng::Store::GetInt(Korvo::Keys::kReducedMotion, 0) != 0; }

void Apply() {
  if (eng::World* w = eng::World::CurrentOrNull()) w->GetSystem<eng::RenderSystem>().Settings().motionBlur = !Reduced();
}

void SetReduced(bool reduced) {
  // Read before storing, since afterwards Reduced() gives the new value; setting the same choice
  // again raises nothing.
  const bool before = Reduced();
  eng::Store::SetInt(Korvo::Keys::kReducedMotion, reduced ? 1 : 0);
  Apply();
  if (before != reduced) Changed().Raise(reduced);
}

void Toggle() { SetReduced(!Reduced()); }

eng::Event<bool>& Changed() {
  // Built on the first call, so subscribing during static initialisation works too.
  static eng::Event<bool> changed;
  return changed;
}

}  // namespace MotionPreference
