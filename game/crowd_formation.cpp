// The keepers' start formation behind the player: three rows, fourteen keepers. It is
// laid once at start with new keepers, and again from the reserve after a nitro or a
// continue.
#include "crowd/char_controller.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "game/game_manager.h"
#include "player/player_controller.h"

using eng::GameObject;
using eng::Ref;
using eng::vec3;

namespace {

constexpr int kFormationSize = 14;

struct FormationRow {
  float back;  // how much farther behind than the formation's front row
  int count;
  float xs[5];
};
// Row 0 is the farthest behind; rows 0 and 2 stand on the lanes, row 1 between them.
constexpr FormationRow kFormation[3] = {
    {20, 5, {-8, -4, 0, 4, 8}},
    {10, 4, {-6, -2, 2, 6, 0}},
    {0, 5, {-8, -4, 0, 4, 8}},
};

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
  for (const FormationRow& row : kFormation) {
    const float z = p->transform().Position().z - initialDistanceFromChar - row.back;
    for (int i = 0; i < row.count; ++i) PlaceFollower(NewFollower(GetWorld(), CharPrefabs), vec3(row.xs[i], 0, z));
  }
}

void GameManager::NitroSpawnChars() {
  eng::World& world = GetWorld();
  // Exactly one formation's worth: the first fourteen are kept, missing ones made.
  while (int(PeopleForNitro.size()) != kFormationSize) {
    if (int(PeopleForNitro.size()) > kFormationSize) {
      if (GameObject* extra = PeopleForNitro[kFormationSize].Get()) world.Destroy(extra);
      PeopleForNitro.erase(PeopleForNitro.begin() + kFormationSize);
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
    for (const FormationRow& row : kFormation) {
      const float z = p->transform().Position().z - spawnDistanceGamePlay - row.back;
      for (int i = 0; i < row.count && next < PeopleForNitro.size(); ++i, ++next) {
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
