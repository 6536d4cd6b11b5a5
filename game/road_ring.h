#pragma once
// The ring of road segments: the first segment measured and registered, the pools the
// road draws from filled, the segments laid ahead of it, and every frame the rearmost
// one moved to the front once it falls behind the recycle line, emptied of what it
// carried. What a segment is dressed with is the controller's; this only moves them.
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/routine/routine.h"

class GameManager;

class RoadRing {
 public:
  // Measures the first segment and makes it the ring's first entry, under the
  // controller's object. Without a length along Z the ring cannot be laid out.
  void RegisterFirstPath(GameManager& gm);
  // The land elements, the cars and the gold patterns made inactive at start.
  void FillPools(GameManager& gm, const std::vector<eng::Ref<eng::GameObject>>& landElements);
  // Whether there is a measured segment and a template to lay more from.
  bool CanLay(const GameManager& gm) const;
  // One more segment ahead of the frontmost, or null.
  eng::GameObject* AddSegment(GameManager& gm);
  // One more behind the start, outside the ring (never recycled): the camera, set well
  // back from the animal, stands over road on the start screen, not over the void.
  void AddBehindStart(GameManager& gm);

  // The rearmost segment once it lies behind `line`, emptied and moved ahead of the
  // frontmost; null while it is still ahead. `Advance` makes the next one the rearmost.
  eng::GameObject* MoveRearToFront(GameManager& gm, float line);
  void Advance();
  // Vehicles behind `line` go back to the inactive holder.
  void RetireVehicles(GameManager& gm, float line);

  float ZPathSize() const { return zPathSize; }
  int ListPathIndex() const { return listPathIndex; }
  const std::vector<eng::Ref<eng::GameObject>>& ListPath() const { return listPath; }

 private:
  friend struct GameManagerProbe;
  eng::GameObject* TheFarestPath() const;
  const std::vector<eng::GameObject*>& ListObjectPooling(GameManager& gm, eng::GameObject* thePath);
  void ClearPath(GameManager& gm, const std::vector<eng::GameObject*>& listObjectPooling);
  static eng::Routine DelayedActive(GameManager& gm, eng::Ref<eng::GameObject> go, float delay);

  std::vector<eng::Ref<eng::GameObject>> listPath;  // in the order made
  int listPathIndex = 0;                             // the rearmost in listPath
  float zPathSize = 0;
  int initialCarNumber = 50;
  int initialGoldPatternCount = 20;
  int initialLandElementCount = 0;
  std::vector<eng::GameObject*> pooling_;  // reused by ListObjectPooling
};
