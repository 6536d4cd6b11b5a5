/*
 * Turns a sprite's height into a draw order: y = 3 with offset 1 gives sort index 2 and renderer
 * order -2, so higher sprites draw earlier.
 */
#include "demo/sprite_sorter.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/render/mesh_renderer.h"

int SpriteSortIndex(float y, float offset) { return eng::RoundToInt(y - offset); }

bool SortSprite(eng::Component& c, float offset, int& sortIndex) {
  // Written before the renderer is looked up, so the caller gets the index even when the result is
  // false.
  sortIndex = SpriteSortIndex(c.transform().Position().y, offset);
  auto* r = c.gameObject()->GetComponent<eng::MeshRenderer>();
  if (!r) return false;
  r->sortingOrder = -sortIndex;
  return true;
}

void SpriteSorter::OnStart() {
  SortSprite(*this, sortOrderOffset, sortIndex);
  GetWorld().Destroy(this);
}
