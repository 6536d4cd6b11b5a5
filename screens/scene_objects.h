#pragma once
// Small helpers on the scene objects the screens show and hide: "shown" is the
// object's own active flag, "showing" that it is active in the hierarchy.
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

// Sets the object's active flag, touching it only when it changes.
inline void SetShown(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.Get(); g && g->ActiveSelf() != on) g->SetActive(on);
}

inline bool IsShowing(const eng::Ref<eng::GameObject>& go) {
  const eng::GameObject* g = go.Get();
  return g && g->ActiveInHierarchy();
}

// Clicks the object's button, as a player's press would.
inline void PressButtonOf(const eng::Ref<eng::GameObject>& go) {
  if (eng::GameObject* g = go.Get())
    if (auto* b = g->GetComponent<eng::Button>()) b->Click();
}

// Sets a text only when it reads differently, so a steady HUD lays nothing out
// again and allocates nothing.
inline void SetTextIfChanged(const eng::Ref<eng::Text>& t, const std::string& s) {
  if (eng::Text* x = t.Get(); x && x->text != s) x->text = s;
}
