#pragma once
// Moving UI values over time: animation clip tracks for rect and graphic
// properties, and size tweens.
#include "engine/anim/clip.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace eng::ui {

// Track targets for AnimationClip::Vec2 / Float, e.g.
//   clip.Vec2("Panel", ui::AnchoredPosition(), {{0, {0, -300}}, {0.3f, {0, 0}}});
inline std::shared_ptr<const PropertyAccess> AnchoredPosition() {
  static const auto p = Vec2Property<RectTransform>(
      "anchoredPosition", [](RectTransform& r) { return r.anchoredPosition; },
      [](RectTransform& r, vec2 v) { r.anchoredPosition = v; });
  return p;
}
inline std::shared_ptr<const PropertyAccess> SizeDelta() {
  static const auto p = Vec2Property<RectTransform>(
      "sizeDelta", [](RectTransform& r) { return r.sizeDelta; }, [](RectTransform& r, vec2 v) { r.sizeDelta = v; });
  return p;
}
inline std::shared_ptr<const PropertyAccess> Alpha() {
  static const auto p =
      FloatProperty<Graphic>("alpha", [](Graphic& g) { return g.color.a; }, [](Graphic& g, float v) { g.color.a = v; });
  return p;
}

// Tweens the rect's size (sizeDelta) to `to`; stops by itself if the rect goes.
inline TweenHandle TweenSize(RectTransform& r, vec2 to, float seconds) {
  Ref<RectTransform> ref(&r);
  return Tween::Vec2(r.gameObject(), r.sizeDelta, to, seconds, [ref](vec2 v) {
    if (RectTransform* x = ref.Get()) x->sizeDelta = v;
  });
}

}  // namespace eng::ui
