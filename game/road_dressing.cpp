/*
 * Decides what one road segment carries and puts it there. DressTraffic lists the segment's sites,
 * then rolls for vehicles, gold and pick-ups in turn. Vehicles come from the inactive holder or
 * are instantiated, and go under the active holder; gold patterns come from their pool and go
 * under the segment. The last vehicle position, gold site and gold lane carry over from one
 * segment to the next. On a daily road the vehicle and gold choices start from the templates
 * instead of the pools, and every placement is offered to Note.
 */
#include "game/road_dressing.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/physics/physics_world.h"
#include "game/core/lanes.h"
#include "game/core/vehicle_kind.h"
#include "game/daily_road.h"
#include "game/game_manager.h"
#include "gold/coin_pattern_builder.h"
#include "traffic/car_controller.h"

using eng::GameObject;
using eng::Transform;
using eng::vec3;

namespace {

constexpr float kOuterLane = core::kOuterLane;
constexpr float kProbeLength = 0.03f;

bool Chance(float f) { return eng::Random::Value() <= f; }

float TurnFactor(core::VehicleKind kind) { return core::Traits(kind).turnTimeFactor; }

GameObject* RandomOf(const std::vector<eng::Ref<GameObject>>& list) {
  if (list.empty()) return nullptr;
  return list[size_t(eng::Random::Range(0, int(list.size())))].Get();
}

// The short upward probe at a pick-up site; the collider's object, or null.
GameObject* Probe(vec3 at) {
  eng::RaycastHit hit;
  if (!eng::PhysicsWorld::Current().Raycast(at, eng::kUp, kProbeLength, hit)) return nullptr;
  return hit.gameObject();
}

}  // namespace

const std::vector<vec3>& RoadDressing::ListCarPosition(GameObject* thePath) {
  // The result is this member itself, so the caller's reference holds the sites only until the
  // next call. DressTraffic uses it for the whole segment.
  carPositions_.clear();
  for (Transform* c : thePath->transform().Children())
    if (c->gameObject()->CompareTag("Path")) carPositions_.push_back(c->Position() + vec3(0, 1, 0));
  return carPositions_;
}

// Picks a site in another lane than the last vehicle's. A segment whose sites all lie
// in one lane offers no such choice and gets no vehicle (the re-pick would never end).
bool RoadDressing::PickCarLane(const std::vector<vec3>& sites, vec3& p) {
  bool twoLanes = false;
  // With two different x values among the sites, at least one differs from the last vehicle's x,
  // whatever that was, so the loop below can end. For sites at -2, -2 and 2 after a vehicle at -2,
  // it draws until it hits 2.
  for (const vec3& s : sites) twoLanes |= s.x != sites[0].x;
  if (!twoLanes) return false;
  size_t k = size_t(eng::Random::Range(0, int(sites.size())));
  while (sites[k].x == previousCarPos.x) k = size_t(eng::Random::Range(0, int(sites.size())));
  p = sites[k];
  // Remembered at once, so the lane counts as used even if no vehicle can then be obtained.
  previousCarPos = p;
  return true;
}

void RoadDressing::PlaceVehicle(GameManager& gm, GameObject* vehicle, vec3 p, float turnFactor, bool mayPark) {
  // A parked car is told from a moving one by its speed, so this must run after the speed has been
  // set below.
  auto kind = [&](GameObject* v) {
    const auto* c = v->GetComponent<CarController>();
    if (v->CompareTag("Tanker")) return 't';
    if (v->CompareTag("Bus")) return 'b';
    return c && c->speed == 0 ? 'p' : 'c';
  };
  vehicle->transform().SetPosition(p);
  auto* car = vehicle->GetComponent<CarController>();
  if (car) {
    // Only the outer lanes have parked cars, standing across the lane nose inward.
    if (mayPark && (p.x == kOuterLane || p.x == -kOuterLane) && Chance(gm.StoppingCarFrequency)) {
      car->speed = 0;
      car->ResetCar(eng::AngleAxis(p.x > 0 ? -90.0f : 90.0f, eng::kUp));
    } else {
      car->speed = gm.GetCarSpeed();
      car->ResetCar();
    }
    car->turnTime = gm.turnTime * turnFactor;
  }
  Note(kind(vehicle), vehicle, p);
  // RoadRing::RetireVehicles looks for passed vehicles under this holder, so one left outside it
  // would not be retired.
  if (GameObject* holder = gm.activeCarManager.Get()) vehicle->transform().SetParent(&holder->transform(), true);
}

void RoadDressing::DressTraffic(GameManager& gm, GameObject* thePath) {
  const std::vector<vec3>& sites = ListCarPosition(thePath);
  if (sites.empty()) return;
  // Read once, so the whole segment's vehicles follow the same way of choosing.
  const bool daily = DailyRoad::Active();
  vec3 p;
  if (Chance(gm.carFrequency) && PickCarLane(sites, p))
    if (GameObject* car = daily ? DailyVehicle(gm, gm.carArray) : GetRandomCar(gm))
      PlaceVehicle(gm, car, p, TurnFactor(core::VehicleKind::Car), true);
  if (Chance(gm.BusFrequency) && PickCarLane(sites, p))
    if (GameObject* bus = daily ? DailyVehicle(gm, gm.busArray) : GetRandomBus(gm))
      PlaceVehicle(gm, bus, p, TurnFactor(core::VehicleKind::Bus), false);
  if (Chance(gm.TankerFrequency) && PickCarLane(sites, p))
    if (GameObject* tanker = daily ? DailyVehicle(gm, gm.tankerArray) : GetRandomTanker(gm))
      PlaceVehicle(gm, tanker, p, TurnFactor(core::VehicleKind::Tanker), false);
  PlaceGold(gm, thePath, sites);
  if (Chance(gm.nitroFrequency)) PlacePickUp(gm, thePath, sites, gm.nitroPrefab.Get(), gm.nitroHeight, 0);
  // With airThresholdFly 3 and exploderHeight 0.5, an airborne exploder gets height 3.5 and its
  // probe starts 6 above the site. One on the ground gets 0.5 and is probed at the site itself.
  if (Chance(gm.ExploderFrequency)) {
    const float h = Chance(gm.airElementFrequency) ? gm.airThresholdFly : 0.0f;
    // The probe rises by twice the height; the exploder itself by the height once.
    PlacePickUp(gm, thePath, sites, gm.ExploderPrefab.Get(), h + gm.exploderHeight, 2 * h);
  }
}

void RoadDressing::PlaceGold(GameManager& gm, GameObject* thePath, const std::vector<vec3>& sites) {
  const vec3 p = sites[size_t(eng::Random::Range(0, int(sites.size())))];
  // Rolled before the distance is looked at, so the draw is made for each segment that has sites.
  // With goldNearest 20 and goldFarthest 60, a distance of 10 gives no gold, 40 gives it if the
  // roll succeeds, and 70 gives it regardless.
  const bool drawn = Chance(gm.goldFrequency);
  const float d = eng::Distance(lastGoldPos, p);
  // Never nearer the last pattern than goldNearest; always one beyond goldFarthest.
  if (!(d > gm.goldNearest && (drawn || d > gm.goldFarthest))) return;
  // The site serves the spacing only. The pattern itself is set at the segment's own origin,
  // raised by goldHeight.
  lastGoldPos = p;
  GameObject* pattern = DailyRoad::Active() ? DailyGoldPattern(gm, lastLane_) : GetRandomGoldPattern(gm, lastLane_);
  if (!pattern) return;
  // The next pattern should start near the lane where this one ends. A pattern without places
  // leaves the lane as it was.
  if (auto* b = pattern->GetComponent<CoinPatternBuilder>(); b && !b->CoinPlaces.empty())
    lastLane_ = b->CoinPlaces.back().place;
  pattern->transform().SetRotation(eng::AngleAxis(180.0f, eng::kUp));
  pattern->transform().SetParent(&thePath->transform(), true);
  // Local to the segment, so it has to come after the parenting.
  pattern->transform().SetLocalPosition(vec3(0, gm.goldHeight, 0));
  // Each coin gets its own note, under the pattern's name.
  for (Transform* coin : pattern->transform().Children())
    if (coin->gameObject()->CompareTag("Gold")) Note('g', pattern, coin->Position());
}

void RoadDressing::PlacePickUp(GameManager& gm, GameObject* thePath, const std::vector<vec3>& sites, GameObject* prefab,
                               float height, float probeOffset) {
  const vec3 rise(0, probeOffset, 0);
  // The rise is for the probe alone; the object made below takes x and z from the pick but its y
  // from `height`.
  auto pick = [&] { return sites[size_t(eng::Random::Range(0, int(sites.size())))] + rise; };
  vec3 q = pick();
  int i = 0;
  for (;;) {
    GameObject* there = Probe(q);
    // Only another pick-up calls for a new site; a coin or any other object does not. Once the
    // re-picks reach whileCount the search stops and nothing is placed, which keeps a crowded
    // segment from looping forever.
    if (!there || i >= whileCount || !(there->CompareTag("Nitro") || there->CompareTag("Exploder"))) break;
    ++i;
    q = pick();
  }
  // A pick-up takes the place of a coin under it; the coin comes back with its pattern.
  if (GameObject* there = Probe(q); there && there->CompareTag("Gold")) there->SetActive(false);
  if (i < whileCount && prefab) {
    GameObject* made = gm.GetWorld().Instantiate(prefab, vec3(q.x, height, q.z), eng::kIdentityQuat, thePath);
    if (made) Note(made->CompareTag("Exploder") ? 'e' : 'n', prefab, made->transform().Position());
  }
}

// A held vehicle of one kind, at a random index among those of its kind; null when
// none is held. Each slot takes back its own kind only: a car slot that took buses and
// tankers would drift the traffic towards them, and the holder would only grow.
GameObject* RoadDressing::TakeHeld(GameManager& gm, const char* tag) {
  GameObject* holder = gm.unactiveCarManager.Get();
  if (!holder) return nullptr;
  int held = 0;
  for (Transform* c : holder->transform().Children()) held += c->gameObject()->CompareTag(tag);
  if (held == 0) return nullptr;
  // k counts down on matching children only, since the tag is tested first. With three held and k
  // = 1, the first match lowers k to 0 and the second is returned.
  int k = eng::Random::Range(0, held);
  for (Transform* c : holder->transform().Children())
    if (c->gameObject()->CompareTag(tag) && k-- == 0) return c->gameObject();
  return nullptr;
}

GameObject* RoadDressing::TakeVehicle(GameManager& gm, const char* tag,
                                      const std::vector<eng::Ref<GameObject>>& templates) {
  GameObject* vehicle = TakeHeld(gm, tag);
  if (!vehicle) vehicle = gm.GetWorld().Instantiate(RandomOf(templates));
  if (!vehicle) return nullptr;
  // Taken out of the holder, so that the next TakeHeld does not count a vehicle already on the
  // road.
  vehicle->transform().SetParent(nullptr, true);
  vehicle->SetActive(true);
  return vehicle;
}

GameObject* RoadDressing::GetRandomCar(GameManager& gm) { return TakeVehicle(gm, "Car", gm.carArray); }
GameObject* RoadDressing::GetRandomBus(GameManager& gm) { return TakeVehicle(gm, "Bus", gm.busArray); }
GameObject* RoadDressing::GetRandomTanker(GameManager& gm) { return TakeVehicle(gm, "Tanker", gm.tankerArray); }

// Makes no random draw: it takes the first pooled pattern whose starting lane is within one of the
// last lane, so lane 2 accepts starts in 1, 2 or 3. If none fits, the pool's first child is used
// even though the lanes do not join. Variety comes from the order of the pool.
GameObject* RoadDressing::GetRandomGoldPattern(GameManager& gm, int last_index) {
  GameObject* pool = gm.goldPatternPool.Get();
  if (!pool || pool->transform().ChildCount() == 0) return nullptr;
  GameObject* chosen = nullptr;
  for (Transform* c : pool->transform().Children()) {
    auto* b = c->gameObject()->GetComponent<CoinPatternBuilder>();
    if (b && !b->CoinPlaces.empty() && std::abs(last_index - b->CoinPlaces.front().place) <= 1) {
      chosen = c->gameObject();
      break;
    }
  }
  if (!chosen) chosen = pool->transform().GetChild(0)->gameObject();
  chosen->SetActive(true);
  return chosen;
}

GameObject* RoadDressing::DailyVehicle(GameManager& gm, const std::vector<eng::Ref<GameObject>>& templates) {
  // The template is drawn before the holder is searched, so the number of draws and the kind
  // chosen do not depend on which vehicles are held. The search then goes by name, so held copies
  // must keep their template's name.
  GameObject* kind = RandomOf(templates);
  if (!kind) return nullptr;
  GameObject* car = nullptr;
  if (GameObject* holder = gm.unactiveCarManager.Get())
    for (Transform* c : holder->transform().Children())
      if (c->gameObject()->Name() == kind->Name()) {
        car = c->gameObject();
        break;
      }
  if (!car) car = gm.GetWorld().Instantiate(kind);
  if (!car) return nullptr;
  car->transform().SetParent(nullptr, true);
  car->SetActive(true);
  return car;
}

GameObject* RoadDressing::DailyGoldPattern(GameManager& gm, int last_index) {
  // The templates that join up with the last lane, in their fixed order.
  GameObject* fits[64];
  int n = 0;
  for (const eng::Ref<GameObject>& r : gm.goldPatternPrefabs) {
    GameObject* t = r.Get();
    auto* b = t ? t->GetComponent<CoinPatternBuilder>() : nullptr;
    if (b && !b->CoinPlaces.empty() && std::abs(last_index - b->CoinPlaces.front().place) <= 1 && n < 64) fits[n++] = t;
  }
  // With no joining template there is nothing to draw from, so the pool's order decides here.
  if (n == 0) return GetRandomGoldPattern(gm, last_index);
  GameObject* kind = fits[eng::Random::Range(0, n)];
  GameObject* pool = gm.goldPatternPool.Get();
  GameObject* chosen = nullptr;
  if (pool)
    for (Transform* c : pool->transform().Children())
      if (c->gameObject()->Name() == kind->Name()) {
        chosen = c->gameObject();
        break;
      }
  // A missing copy is made on the spot, so the drawn template is used even when the pool has none
  // left.
  if (!chosen) chosen = gm.GetWorld().Instantiate(kind, pool);
  if (!chosen) return nullptr;
  chosen->SetActive(true);
  return chosen;
}

// Notes only fill the room ReserveNotes set aside and never grow it. Without that call the
// capacity of a new object is zero and nothing is noted; past the capacity, further notes are
// dropped.
void RoadDressing::Note(char kind, GameObject* go, vec3 at) {
  if (placed_.size() < placed_.capacity()) placed_.push_back(Placed{kind, &go->Name(), at});
}
