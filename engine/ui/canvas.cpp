/*
 * Works out how many window pixels one reference pixel covers, and has the UI system hold the
 * canvas only while it is enabled.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_system.h"

namespace eng {

float Canvas::ScaleFactorFor(vec2 screen) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  if (expand) return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  const float m = Clamp01(matchWidthOrHeight);
  const float lw = std::log2(screen.x / referenceResolution.x), lh = std::log2(screen.y / referenceResolution.y);
  // Halving the width alone at m = 0.5 gives lw = -1, lh = 0 and a factor of 2^-0.5, about 0.71.
  return std::exp2(lw + (lh - lw) * m);
}

float Canvas::ScaleFactor() const { return ScaleFactorFor(UiSystem::CurrentScreenSize()); }

UiRect Canvas::RootRect() const {
  const vec2 screen = UiSystem::CurrentScreenSize();
  return UiRect{vec2(0.0f), screen / ScaleFactorFor(screen)};
}

void Canvas::OnEnable() { GetWorld().GetSystem<UiSystem>().Add(this); }
void Canvas::OnDisable() {
  if (auto* s = GetWorld().FindSystem<UiSystem>()) s->Remove(this);
}

}  // namespace eng
