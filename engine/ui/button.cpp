/*
 * Implements button clicks and the slider's value, which is cleaned up, stored, shown in the fill
 * rectangle and then announced.
 */
#include "engine/ui/button.h"

#include <cmath>

#include "engine/core/game_object.h"

namespace eng {

bool Button::Click() {
  if (!interactable || !IsActiveAndEnabled()) return false;
  Clicked().Raise(*this);
  onClick.Raise();
  return true;
}

Event<Button&>& Button::Clicked() {
  static Event<Button&> event;
  return event;
}

Graphic* Button::Target() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return gameObject() ? gameObject()->GetComponent<Graphic>() : nullptr;
}

// A button disabled while held must not still count as pressed when it is enabled again.
void Button::OnDisable() { pressed_ = false; }

void Slider::SetValue(float v) {
  // NaN is replaced before the comparison below, where it would count as a change every time.
  if (!std::isfinite(v)) v = 0.0f;
  v = Clamp01(v);
  const bool changed = v != value_;
  value_ = v;
  Apply();
  if (changed) onValueChanged.Raise(v);
}

void Slider::Apply() {
  if (RectTransform* r = fillRect.Get()) {
    r->anchorMin.x = 0.0f;
    r->anchorMax.x = value_;
  }
}

}  // namespace eng
