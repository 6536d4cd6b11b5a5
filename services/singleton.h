#pragma once
// Start-up of the long-lived services. The first instance provides itself to the
// service registry, under its own type and under each interface of the game's
// vocabulary it serves, and is kept through scene loads; an instance that a
// reloaded scene brings finds the slot taken and removes its scene object, so the
// one that survived keeps its state.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/service_registry.h"
#include "engine/core/world.h"

namespace Korvo {

enum class DuplicateRemoval {
  // Out of the scene at once: deactivated now (no hooks, no first-frame step, not
  // found by lookups) and freed at the end of the frame. Freeing it inside its own
  // creation would pull the object out from under the code that is adding it.
  AtOnce,
  // Stays in the scene until the end of the frame.
  EndOfFrame,
};

// True when `self` is now the instance; false for a duplicate, already on its way out.
template <class T, class... Serves>
bool ClaimSingleton(T* self, DuplicateRemoval removal) {
  eng::GameObject* go = self->gameObject();
  if (T* instance = eng::Services::Get<T>(); instance && instance != self) {
    if (removal == DuplicateRemoval::AtOnce) go->SetActive(false);
    go->GetWorld().Destroy(go);
    return false;
  }
  eng::Services::Provide<T>(self, self);
  (eng::Services::Provide<Serves>(self, self), ...);
  go->GetWorld().DontDestroyOnLoad(go);
  return true;
}

// Withdraws `self` from the slots it holds; a newer instance's slots stay.
template <class T, class... Serves>
void ReleaseSingleton(T* self) {
  eng::Services::Withdraw<T>(self);
  (eng::Services::Withdraw<Serves>(self), ...);
}

}  // namespace Korvo
