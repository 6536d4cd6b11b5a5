/*
 * Keeps an endless road out of a fixed list of segments by moving the rearmost one to the front.
 * RegisterFirstPath comes first, as it measures the segment length and starts the list; FillPools
 * and the Add methods build on that. During play MoveRearToFront strips and moves the segment at
 * listPathIndex, and Advance steps the index on. Land elements, gold patterns and vehicles go back
 * to their pools for reuse, while nitros and exploders are destroyed.
 */
#include "game/road_ring.h"

#include <cmath>

#include "engine/app/log.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_manager.h"
#include "traffic/car_controller.h"

using eng::GameObject;
using eng::Ref;
using eng::Transform;
using eng::vec3;

namespace {

constexpr float kGoldPatternReturnDelay = 5.0f;

// A random entry of a template list; null when the list is empty.
GameObject* RandomTemplate(const std::vector<Ref<GameObject>>& list) {
  if (list.empty()) return nullptr;
  return list[size_t(eng::Random::Range(0, int(list.size())))].Get();
}

// A count of zero or less makes nothing, so the gold top-up may pass a negative difference when
// the pool already holds more than the target.
void FillPool(eng::World& world, const std::vector<Ref<GameObject>>& templates, int count, GameObject* pool) {
  if (!pool) return;
  for (int i = 0; i < count; ++i) {
    GameObject* made = world.Instantiate(RandomTemplate(templates), pool);
    if (!made) return;
    made->SetActive(false);
  }
}

// Laid with a slight tilt about +X.
eng::quat SegmentTilt() { return eng::AngleAxis(0.1f, eng::kRight); }

}  // namespace

void RoadRing::RegisterFirstPath(GameManager& gm) {
  GameObject* first = gm.firstPath.Get();
  if (!first) {
    eng::LogError("GameManager: no first road segment; the road will not run");
    return;
  }
  // Zero marks the length as unknown. If the measuring below fails it stays so, and CanLay keeps
  // refusing.
  zPathSize = 0;
  if (Transform* piece = first->transform().GetChild(0))
    if (auto* r = piece->gameObject()->GetComponent<eng::MeshRenderer>()) zPathSize = r->WorldBounds().Size().z;
  if (!(zPathSize > 0))
    eng::LogError("GameManager: the first child of '%s' has no renderer with a length along Z; the road will not run",
                  first->Name().c_str());
  // An initialPathNumber of 3 gives 24 land elements. FillPools reads this count, so it must run
  // later.
  initialLandElementCount = gm.initialPathNumber * 6 + 6;
  first->transform().SetParent(&gm.transform(), true);
  listPath.clear();
  listPath.emplace_back(first);
}

void RoadRing::FillPools(GameManager& gm, const std::vector<Ref<GameObject>>& landElements) {
  eng::World& world = gm.GetWorld();
  FillPool(world, landElements, initialLandElementCount, gm.treeAndRockManager.Get());
  FillPool(world, gm.carArray, initialCarNumber, gm.unactiveCarManager.Get());
  // The gold pool lives on the coin service's object, which survives reloads and
  // keeps the patterns of the game before: top it up instead of adding a full set.
  if (GameObject* gold = gm.goldPatternPool.Get())
    FillPool(world, gm.goldPatternPrefabs, initialGoldPatternCount - gold->transform().ChildCount(), gold);
}

// Check this before adding segments: AddSegment and AddBehindStart read the ends of listPath
// without testing for an empty list.
bool RoadRing::CanLay(const GameManager& gm) const {
  return gm.pathPrefab.Get() && !listPath.empty() && zPathSize > 0;
}

GameObject* RoadRing::AddSegment(GameManager& gm) {
  // The end of the list is the front of the road only while segments are being laid; after
  // recycling, TheFarestPath has to search for it.
  GameObject* last = listPath.back().Get();
  GameObject* path = gm.GetWorld().Instantiate(gm.pathPrefab.Get(), last->transform().Position() + vec3(0, 0, zPathSize),
                                               SegmentTilt(), gm.gameObject());
  if (path) listPath.emplace_back(path);
  return path;
}

// This segment is not entered in listPath, so it is never recycled.
void RoadRing::AddBehindStart(GameManager& gm) {
  if (GameObject* first = listPath.front().Get())
    gm.GetWorld().Instantiate(gm.pathPrefab.Get(), first->transform().Position() - vec3(0, 0, zPathSize), SegmentTilt(),
                              gm.gameObject());
}

GameObject* RoadRing::MoveRearToFront(GameManager& gm, float line) {
  GameObject* rear = listPath[size_t(listPathIndex)].Get();
  if (!rear || !(rear->transform().Position().z < line)) return nullptr;
  // Found before the move. With segments at 0, 100 and 200 and a line at 50, the one at 0 goes to
  // 300.
  GameObject* front = TheFarestPath();
  ClearPath(gm, ListObjectPooling(gm, rear));
  rear->transform().SetPosition(front->transform().Position() + vec3(0, 0, zPathSize));
  return rear;
}

void RoadRing::Advance() {
  if (++listPathIndex == int(listPath.size())) listPathIndex = 0;
}

GameObject* RoadRing::TheFarestPath() const {
  GameObject* best = listPath[0].Get();
  // An empty first entry starts at minus infinity, so the first live segment replaces it.
  float bestZ = best ? best->transform().Position().z : -INFINITY;
  for (const Ref<GameObject>& r : listPath) {
    GameObject* p = r.Get();
    if (!p) continue;
    const float z = p->transform().Position().z;
    if (z > bestZ) {
      best = p;
      bestZ = z;
    }
  }
  return best;
}

const std::vector<GameObject*>& RoadRing::ListObjectPooling(GameManager& gm, GameObject* thePath) {
  // Collected first and moved afterwards in ClearPath, because reparenting during the walk would
  // change the child list being walked.
  pooling_.clear();
  for (Transform* c : thePath->transform().Children()) {
    GameObject* go = c->gameObject();
    if (go->CompareTag("LandElement") || go->CompareTag("GoldPattern")) pooling_.push_back(go);
    else if (go->CompareTag("Nitro") || go->CompareTag("Exploder")) gm.GetWorld().Destroy(go);
  }
  return pooling_;
}

void RoadRing::ClearPath(GameManager& gm, const std::vector<GameObject*>& listObjectPooling) {
  for (GameObject* go : listObjectPooling) {
    if (go->CompareTag("GoldPattern")) {
      // Detached now so the pattern does not jump ahead with its segment; it returns to the pool
      // only after the delay.
      go->transform().SetParent(nullptr, true);
      gm.StartRoutine(DelayedActive(gm, Ref<GameObject>(go), kGoldPatternReturnDelay));
    } else if (go->CompareTag("LandElement")) {
      go->SetActive(false);
      if (GameObject* pool = gm.treeAndRockManager.Get()) go->transform().SetParent(&pool->transform(), true);
    }
  }
}

// Runs on the controller: it ends with the controller's object.
eng::Routine RoadRing::DelayedActive(GameManager& gm, Ref<GameObject> go, float delay) {
  co_await eng::WaitSeconds{delay};
  // The pattern may have been destroyed during the wait, so the reference is resolved again here.
  GameObject* pattern = go.Get();
  if (!pattern) co_return;
  pattern->SetActive(false);
  // Wakes each coin, including those PlacePickUp switched off, so the pattern is whole at its next
  // use.
  for (Transform* coin : pattern->transform().Children()) coin->gameObject()->SetActive(true);
  if (GameObject* pool = gm.goldPatternPool.Get()) pattern->transform().SetParent(&pool->transform(), true);
}

void RoadRing::RetireVehicles(GameManager& gm, float recycleLine) {
  GameObject* active = gm.activeCarManager.Get();
  GameObject* inactive = gm.unactiveCarManager.Get();
  if (!active || !inactive) return;
  // If vehicles 0 and 1 have both passed the line, moving 0 out makes the other the new 0 while i
  // goes on to 1, so it is retired on a later call.
  Transform& holder = active->transform();
  // By index on purpose: the vehicle that slides into a freed index waits a frame.
  for (int i = 0; i < holder.ChildCount(); ++i) {
    Transform* car = holder.GetChild(i);
    if (!(car->Position().z < recycleLine)) continue;
    GameObject* go = car->gameObject();
    go->SetActive(false);
    if (auto* vehicle = go->GetComponent<CarController>()) {
      // Reset before it is stored, since RoadDressing takes held vehicles straight from the
      // inactive holder.
      vehicle->stopMoving = false;
      vehicle->ResetCar();
    }
    car->SetParent(&inactive->transform(), true);
  }
}
