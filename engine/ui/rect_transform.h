#pragma once
// Where a UI element sits inside its parent's rectangle. Units are the canvas's
// reference pixels (1080 x 1920 by default), the origin at the bottom-left, y up.
//
// The anchors (0..1 of the parent's rectangle) say which part of the parent the
// element follows; equal anchors pin a point, different ones stretch. The pivot
// (0..1 of the element's own rectangle) is the point that sits at the anchors plus
// anchoredPosition, and the point it scales and rotates about. The element's size
// is the anchors' span of the parent plus sizeDelta (so with equal anchors,
// sizeDelta is simply the size). Scale and rotation (about z) come from the
// object's Transform.
#include <array>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

struct UiRect {
  vec2 min{0.0f}, max{0.0f};
  vec2 Size() const { return max - min; }
  vec2 Center() const { return (min + max) * 0.5f; }
  float Width() const { return max.x - min.x; }
  float Height() const { return max.y - min.y; }
  bool Contains(vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class RectTransform : public Component {
 public:
  vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f};
  vec2 anchoredPosition{0.0f};
  vec2 sizeDelta{100.0f};

  vec2 AnchoredPosition() const { return anchoredPosition; }
  void SetAnchoredPosition(vec2 p) { anchoredPosition = p; }
  vec2 SizeDelta() const { return sizeDelta; }
  void SetSizeDelta(vec2 s) { sizeDelta = s; }
  // Pins the element to one anchor point of its parent with the given size.
  void Place(vec2 anchor, vec2 position, vec2 size, vec2 pivotAt = vec2(0.5f));
  // Fills the parent, inset by `margin` on each side.
  void Stretch(float margin = 0.0f);

  // The element's rectangle around its pivot, in its own units (before scale and
  // rotation): min = -pivot * size. Computed now from the hierarchy.
  UiRect GetRect() const;
  vec2 Size() const { return GetRect().Size(); }
  // Sets sizeDelta so that the element has this size under its current anchors.
  void SetSize(vec2 size);

  // Element space <-> window pixels, as last laid out by the UI system.
  const mat3& LocalToScreen() const;
  std::array<vec2, 4> ScreenCorners() const;  // bottom-left, top-left, top-right, bottom-right
  bool ScreenPointToLocal(vec2 screen, vec2& local) const;
  bool ContainsScreenPoint(vec2 screen) const;

 private:
  friend class UiSystem;
  // The UI system's layout, brought up to date if one is due.
  void LaidOut() const;
  mat3 toScreen_{1.0f};
  UiRect rect_;  // as laid out
};

// The rectangle a child of `go` lays itself out in, in `go`'s own units; walks up
// through objects without a RectTransform to the canvas.
UiRect ParentRectOf(const class GameObject* go);

}  // namespace eng
