#pragma once
// Flat sprites seen from above: the lower a sprite stands on the screen (its Y), the
// later it draws, so it covers what stands behind it. SpriteSorter sorts once, before
// the first frame, and then removes itself: a sprite that moves later keeps its order.
#include "engine/core/component.h"

namespace eng {
class MeshRenderer;
}

// The order for a sprite whose pivot stands at `y`, `offset` below the feet.
int SpriteSortIndex(float y, float offset);
// Sets the renderer's order from its object's height; false without a renderer.
bool SortSprite(eng::Component& c, float offset, int& sortIndex);

class SpriteSorter : public eng::Component {
 public:
  float sortOrderOffset = 0.0f;

  void OnStart() override;
  int SortIndex() const { return sortIndex; }

 private:
  int sortIndex = 0;
};
