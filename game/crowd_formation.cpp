// The keepers' start formation behind the player (keeperFormation, from the tuning:
// three rows, fourteen keepers as shipped). It is laid once at start with new keepers,
// and again from the reserve after a nitro or a continue.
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

void GameManager::PlaceFollower(GameObject* follower, vec3 at) {
  if (!follower) return;
  if (CharController* c = follower->GetComponent<CharController>()) c->ModeSetter(at, SpeedBoost, charCheckDifference);
  else follower->transform().SetLocalPosition(at);
}

void GameManager::InitialSpawnChars() {
  PlayerController* p = playerController.Get();
  if (!p) return;
  for (const KeeperRow& row : keeperFormation) {
    const float z = p->transform().Position().z - initialDistanceFromChar - row.behind;
    for (float x : row.xs) PlaceFollower(NewFollower(GetWorld(), CharPrefabs), vec3(x, 0, z));
  }
}

void GameManager::NitroSpawnChars() {
  eng::World& world = GetWorld();
  // Exactly one formation's worth: the first are kept, missing ones made.
  const int size = FormationSize(keeperFormation);
  while (int(PeopleForNitro.size()) != size) {
    if (int(PeopleForNitro.size()) > size) {
      if (GameObject* extra = PeopleForNitro[size_t(size)].Get()) world.Destroy(extra);
      PeopleForNitro.erase(PeopleForNitro.begin() + size);
      continue;
    }
    GameObject* made = NewFollower(world, CharPrefabs);
    if (!made) break;  // no templates: nothing to make
    made->SetActive(false);
    PeopleForNitro.emplace_back(made);
  }
  // Front to back: the first to step off stand in the rearmost row, from the left.
  size_t next = 0;
  PlayerController* p = playerController.Get();
  if (p) {
    for (const KeeperRow& row : keeperFormation) {
      const float z = p->transform().Position().z - spawnDistanceGamePlay - row.behind;
      for (size_t i = 0; i < row.xs.size() && next < PeopleForNitro.size(); ++i, ++next) {
        GameObject* follower = PeopleForNitro[next].Get();
        if (!follower) follower = NewFollower(world, CharPrefabs);  // destroyed meanwhile
        if (!follower) continue;
        follower->SetActive(true);
        PlaceFollower(follower, vec3(row.xs[i], 0, z));
      }
    }
  }
  PeopleForNitro.clear();
}
