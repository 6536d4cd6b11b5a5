#pragma once
// Buttons and sliders.
//
// A button is pressed when the pointer goes down over it and clicks when the pointer
// comes up over the same button. Only the topmost thing under the pointer counts:
// an image drawn over a button shields it. A button's own graphic (or the one named
// in targetGraphic) is tinted while pressed or not interactable.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/event/event.h"
#include "engine/ui/graphic.h"

namespace eng {

class Button : public Component {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // null: the graphic on this object
  vec4 normalColor{1.0f};
  vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  Event<> onClick;
  // Every click of every button, raised just before the button's own listeners
  // (traces, tools, analytics).
  static Event<Button&>& Clicked();
  EventToken AddListener(std::function<void()> fn) { return onClick.Subscribe(std::move(fn)); }
  void RemoveListener(EventToken t) { onClick.Unsubscribe(t); }
  void RemoveAllListeners() { onClick.Clear(); }

  bool Interactable() const { return interactable; }
  void SetInteractable(bool on) { interactable = on; }
  bool IsPressed() const { return pressed_; }

  // Clicks as a player would: only when the button is active, enabled and
  // interactable. Returns whether it clicked.
  bool Click();

  Graphic* Target() const;
  void OnDisable() override;

 private:
  friend class UiSystem;
  bool pressed_ = false;
};

// A bar showing a value from 0 to 1: the fill rectangle's right edge follows it.
class Slider : public Component {
 public:
  Ref<RectTransform> fillRect;
  float Value() const { return value_; }
  // Clamped to [0, 1]; not-a-number reads as 0.
  void SetValue(float v);
  Event<float> onValueChanged;
  void OnEnable() override { Apply(); }  // a fill set up after the value still shows it

 private:
  void Apply();
  float value_ = 0.0f;
};

}  // namespace eng
