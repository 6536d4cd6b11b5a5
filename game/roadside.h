#pragma once
// Beside the road: the trees and rocks on a segment's land strips, the lamps on every
// third segment (alternating sides), and the season's look of the road's pieces.
#include <array>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/math.h"

class GameManager;

class Roadside {
 public:
  // The land elements of the season's look become the pool's templates.
  void TakeLandElements(const GameManager& gm);
  const std::vector<eng::Ref<eng::GameObject>>& LandElements() const { return LandElementArray; }

  // The season's colours and land texture on a segment's pieces: its own copies of the
  // materials, or the shared ones (the template's, so every segment made carries them).
  static void ApplySeasonLook(const GameManager& gm, eng::GameObject* path, bool sharedMaterials);

  // Three sites on each land strip, going outwards; a side without a strip has NaN sites.
  std::array<eng::vec3, 6> ListTreeAndRockPosition(eng::GameObject* thePath) const;
  // Each site by its chance gets a tree or rock from the pool.
  void CreateTreeAndRock(const GameManager& gm, const std::array<eng::vec3, 6>& listTreeAndRockPos,
                         eng::GameObject* thePath);
  void CreateLamp(GameManager& gm, eng::GameObject* thePath);

 private:
  friend struct GameManagerProbe;
  eng::GameObject* GetRandomTreeAndRock(const GameManager& gm);

  std::vector<eng::Ref<eng::GameObject>> LandElementArray;
  int turn = 1;             // the side of the next lamp, +1 or -1
  float lampCounter = 0;    // segments seen by the lamp placement
};
