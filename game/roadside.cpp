/*
 * Dresses a road segment by finding its child pieces by name or tag: road and land pieces get the
 * season's colours and texture, land sites get trees or rocks. The six positions from
 * ListTreeAndRockPosition are what CreateTreeAndRock expects, and it takes each element out of the
 * shared pool by reparenting it to the segment. CreateLamp is to be called once per segment, since
 * its own counter and side flag decide where the next lamp goes. Missing pieces are skipped.
 */
#include "game/roadside.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_manager.h"

using eng::GameObject;
using eng::Transform;
using eng::vec3;

namespace {

// First (or last) direct child carrying `tag`.
Transform* ChildWithTag(const GameObject* parent, const char* tag, bool last) {
  Transform* found = nullptr;
  for (Transform* c : parent->transform().Children()) {
    if (!c->gameObject()->CompareTag(tag)) continue;
    found = c;
    if (!last) break;
  }
  return found;
}

}  // namespace

void Roadside::TakeLandElements(const GameManager& gm) {
  if (gm.DefaultAsset) LandElementArray = gm.DefaultAsset->LandElements;
}

void Roadside::ApplySeasonLook(const GameManager& gm, GameObject* path, bool sharedMaterials) {
  if (!gm.DefaultAsset) return;
  const SeasonAsset& look = *gm.DefaultAsset;
  auto apply = [&](const char* child, auto&& set) {
    Transform* t = path->transform().Find(child);
    if (!t) return;
    auto* r = t->gameObject()->GetComponent<eng::MeshRenderer>();
    if (!r) return;
    eng::MaterialPtr m = sharedMaterials ? r->GetMaterial(0) : r->GetMaterialCopy(0);
    if (m) set(*m);
  };
  auto land = [&](eng::Material& m) { m.texture = look.LandTexture; };
  auto road1 = [&](eng::Material& m) { m.color = look.RoadColor1; };
  apply("LeftLand", land);
  apply("RightLand", land);
  apply("Center", road1);
  apply("LastLeft", road1);
  apply("LastRight", road1);
  apply("MidLeft", [&](eng::Material& m) { m.color = look.RoadColor2; });
  apply("LeftBarrier", [&](eng::Material& m) { m.color = look.BarrierColor; });
}

std::array<vec3, 6> Roadside::ListTreeAndRockPosition(GameObject* thePath) const {
  Transform* left = ChildWithTag(thePath, "LeftLand", false);
  Transform* right = ChildWithTag(thePath, "RightLand", false);
  // A strip at x = -15 gives sites at -15, -25 and -35. NaN survives the offsets below, so a
  // missing strip spoils its three sites and CreateTreeAndRock has to test only x.
  const vec3 l = left ? left->Position() : vec3(NAN);
  const vec3 r = right ? right->Position() : vec3(NAN);
  return {l, l - vec3(10, 0, 0), l - vec3(20, 0, 0), r, r + vec3(10, 0, 0), r + vec3(20, 0, 0)};
}

void Roadside::CreateTreeAndRock(const GameManager& gm, const std::array<vec3, 6>& listTreeAndRockPos,
                                 GameObject* thePath) {
  for (const vec3& site : listTreeAndRockPos) {
    // The draw comes before the NaN test, so a site without a strip still uses up one random
    // number.
    if (!(eng::Random::Value() <= gm.treeAndRockFrequency) || std::isnan(site.x)) continue;
    GameObject* element = GetRandomTreeAndRock(gm);
    if (!element) return;
    element->transform().SetPosition(site);
    element->transform().SetParent(&thePath->transform(), true);
  }
}

GameObject* Roadside::GetRandomTreeAndRock(const GameManager& gm) {
  GameObject* pool = gm.treeAndRockManager.Get();
  if (!pool || pool->transform().ChildCount() == 0) return nullptr;
  GameObject* element = pool->transform().GetChild(eng::Random::Range(0, pool->transform().ChildCount()))->gameObject();
  element->SetActive(true);
  return element;
}

void Roadside::CreateLamp(GameManager& gm, GameObject* thePath) {
  lampCounter += 1;
  // turn starts at 1 and flips before use: the 3rd segment gets a left lamp, the 6th a right one.
  // A missing barrier or prefab still uses up its turn.
  if (std::fmod(lampCounter, 3.0f) != 0) return;
  turn = -turn;
  const bool left = turn < 0;
  Transform* site = ChildWithTag(thePath, left ? "LeftBarrier" : "RightBarrier", true);
  GameObject* lamp = (left ? gm.leftLampPrefab : gm.rightLampPrefab).Get();
  if (!site || !lamp) return;
  const vec3 at = site->Position();
  gm.GetWorld().Instantiate(lamp, vec3(at.x, 0.5f, at.z), eng::kIdentityQuat, thePath);
}
