#pragma once
// A canvas is the root of a UI tree: every element below it is laid out in its
// reference pixels and scaled to the window. The scale factor blends (in log space)
// between matching the reference width and matching the reference height; the game
// is portrait and matches width (0) by default, so a layout made for 1080 across
// always fits the screen's width and the spare height goes to the anchors.
#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

namespace eng {

class Canvas : public Component {
 public:
  vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.0f;  // 0 = width, 1 = height
  // Instead of the blend: the smaller of the two scales, so the whole reference
  // rectangle always fits and the spare room (below, above or to the sides) goes
  // to the anchors. Suits a portrait layout shown in a window of any shape.
  bool expand = false;
  int sortingOrder = 0;             // higher draws on top

  // Window pixels per reference pixel for a window of this size.
  float ScaleFactorFor(vec2 screenPixels) const;
  float ScaleFactor() const;
  // The canvas's own rectangle in reference pixels: (0, 0) to the screen's size
  // divided by the scale factor.
  UiRect RootRect() const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace eng
