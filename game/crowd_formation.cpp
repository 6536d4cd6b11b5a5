/*
 * Lays the keepers out in rows behind the player, measuring each row back along z from where the
 * player stands. The lay at the start makes a new keeper for each place. The later one first
 * brings the game manager's reserve to one formation, then switches its keepers on place by place
 * and empties the reserve.
 */
#include "game/crowd_formation.h"

#include "crowd/char_controller.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "game/game_manager.h"
#include "player/player_controller.h"

using eng::GameObject;
using eng::Ref;
using eng::vec3;

namespace {

GameObject* NewFollower(eng::World& world, const std::vector<Ref<GameObject>>& templates) {
  if (templates.empty()) return nullptr;
  return world.Instantiate(templates[size_t(eng::Random::Range(0, int(templates.size())))].Get());
}

}  // namespace

void CrowdFormation::PlaceFollower(const GameManager& gm, GameObject* follower, vec3 at) {
  if (!follower) return;
  // A keeper with a controller is placed through ModeSetter, which also takes the boost speed and
  // the check difference; one without is only moved.
  if (CharController* c = follower->GetComponent<CharController>())
    c->ModeSetter(at, gm.SpeedBoost, gm.charCheckDifference);
  else
    follower->transform().SetLocalPosition(at);
}

void CrowdFormation::InitialSpawnChars(GameManager& gm) {
  PlayerController* p = gm.playerController.Get();
  if (!p) return;
  for (const KeeperRow& row : gm.keeperFormation) {
    // With the player at z 100, an initial distance of 5 and a row 2 behind, the row stands at z
    // 93.
    const float z = p->transform().Position().z - gm.initialDistanceFromChar - row.behind;
    for (float x : row.xs) PlaceFollower(gm, NewFollower(gm.GetWorld(), gm.CharPrefabs), vec3(x, 0, z));
  }
}

void CrowdFormation::NitroSpawnChars(GameManager& gm) {
  eng::World& world = gm.GetWorld();
  std::vector<Ref<GameObject>>& reserve = gm.PeopleForNitro;
  // Exactly one formation's worth: the first are kept, missing ones made.
  const int size = FormationSize(gm.keeperFormation);
  while (int(reserve.size()) != size) {
    if (int(reserve.size()) > size) {
      if (GameObject* extra = reserve[size_t(size)].Get()) world.Destroy(extra);
      reserve.erase(reserve.begin() + size);
      continue;
    }
    GameObject* made = NewFollower(world, gm.CharPrefabs);
    if (!made) break;  // no templates: nothing to make
    made->SetActive(false);
    reserve.emplace_back(made);
  }
  // Front to back: the first to step off stand in the rearmost row, from the left.
  size_t next = 0;
  PlayerController* p = gm.playerController.Get();
  if (p) {
    for (const KeeperRow& row : gm.keeperFormation) {
      const float z = p->transform().Position().z - gm.spawnDistanceGamePlay - row.behind;
      // `next` runs on across the rows: after a first row of five, the second begins at reserve
      // entry 5. A reserve left short leaves the last places empty.
      for (size_t i = 0; i < row.xs.size() && next < reserve.size(); ++i, ++next) {
        GameObject* follower = reserve[next].Get();
        if (!follower) follower = NewFollower(world, gm.CharPrefabs);  // destroyed meanwhile
        // The place stays empty, but both counters still move on, so the later keepers keep their
        // own places.
        if (!follower) continue;
        follower->SetActive(true);
        PlaceFollower(gm, follower, vec3(row.xs[i], 0, z));
      }
    }
  }
  reserve.clear();
}
