// What a recycled segment carries on the road: a car, a bus, a tanker, a gold pattern,
// a nitro pick-up and an exploder, each by its own chance and rule, in that order.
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

const std::vector<vec3>& GameManager::ListCarPosition(GameObject* thePath) {
  carPositions_.clear();
  for (Transform* c : thePath->transform().Children())
    if (c->gameObject()->CompareTag("Path")) carPositions_.push_back(c->Position() + vec3(0, 1, 0));
  return carPositions_;
}

// Picks a site in another lane than the last vehicle's. A segment whose sites all lie
// in one lane offers no such choice and gets no vehicle (the re-pick would never end).
bool GameManager::PickCarLane(const std::vector<vec3>& sites, vec3& p) {
  bool twoLanes = false;
  for (const vec3& s : sites) twoLanes |= s.x != sites[0].x;
  if (!twoLanes) return false;
  size_t k = size_t(eng::Random::Range(0, int(sites.size())));
  while (sites[k].x == previousCarPos.x) k = size_t(eng::Random::Range(0, int(sites.size())));
  p = sites[k];
  previousCarPos = p;
  return true;
}

void GameManager::PlaceVehicle(GameObject* vehicle, vec3 p, float turnFactor, bool mayPark) {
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
    if (mayPark && (p.x == kOuterLane || p.x == -kOuterLane) && Chance(StoppingCarFrequency)) {
      car->speed = 0;
      car->ResetCar(eng::AngleAxis(p.x > 0 ? -90.0f : 90.0f, eng::kUp));
    } else {
      car->speed = CarSpeed;
      car->ResetCar();
    }
    car->turnTime = turnTime * turnFactor;
  }
  Note(kind(vehicle), vehicle, p);
  if (GameObject* holder = activeCarManager.Get()) vehicle->transform().SetParent(&holder->transform(), true);
}

void GameManager::DressTraffic(GameObject* thePath) {
  const std::vector<vec3>& sites = ListCarPosition(thePath);
  if (sites.empty()) return;
  const bool daily = DailyRoad::Active();
  vec3 p;
  if (Chance(carFrequency) && PickCarLane(sites, p))
    if (GameObject* car = daily ? DailyVehicle(carArray) : GetRandomCar())
      PlaceVehicle(car, p, TurnFactor(core::VehicleKind::Car), true);
  if (Chance(BusFrequency) && PickCarLane(sites, p))
    if (GameObject* bus = daily ? DailyVehicle(busArray) : GetRandomBus())
      PlaceVehicle(bus, p, TurnFactor(core::VehicleKind::Bus), false);
  if (Chance(TankerFrequency) && PickCarLane(sites, p))
    if (GameObject* tanker = daily ? DailyVehicle(tankerArray) : GetRandomTanker())
      PlaceVehicle(tanker, p, TurnFactor(core::VehicleKind::Tanker), false);
  PlaceGold(thePath, sites);
  if (Chance(nitroFrequency)) PlacePickUp(thePath, sites, nitroPrefab.Get(), nitroHeight, 0);
  if (Chance(ExploderFrequency)) {
    const float h = Chance(airElementFrequency) ? airThresholdFly : 0.0f;
    // The probe rises by twice the height; the exploder itself by the height once.
    PlacePickUp(thePath, sites, ExploderPrefab.Get(), h + exploderHeight, 2 * h);
  }
}

void GameManager::PlaceGold(GameObject* thePath, const std::vector<vec3>& sites) {
  const vec3 p = sites[size_t(eng::Random::Range(0, int(sites.size())))];
  const bool drawn = Chance(goldFrequency);
  const float d = eng::Distance(lastGoldPos, p);
  // Never nearer the last pattern than goldNearest; always one beyond goldFarthest.
  if (!(d > goldNearest && (drawn || d > goldFarthest))) return;
  lastGoldPos = p;
  GameObject* pattern = DailyRoad::Active() ? DailyGoldPattern(lastLane_) : GetRandomGoldPattern(lastLane_);
  if (!pattern) return;
  if (auto* b = pattern->GetComponent<CoinPatternBuilder>(); b && !b->CoinPlaces.empty())
    lastLane_ = b->CoinPlaces.back().place;
  pattern->transform().SetRotation(eng::AngleAxis(180.0f, eng::kUp));
  pattern->transform().SetParent(&thePath->transform(), true);
  pattern->transform().SetLocalPosition(vec3(0, goldHeight, 0));
  for (Transform* coin : pattern->transform().Children())
    if (coin->gameObject()->CompareTag("Gold")) Note('g', pattern, coin->Position());
}

void GameManager::PlacePickUp(GameObject* thePath, const std::vector<vec3>& sites, GameObject* prefab, float height,
                              float probeOffset) {
  const vec3 rise(0, probeOffset, 0);
  auto pick = [&] { return sites[size_t(eng::Random::Range(0, int(sites.size())))] + rise; };
  vec3 q = pick();
  int i = 0;
  for (;;) {
    GameObject* there = Probe(q);
    if (!there || i >= whileCount || !(there->CompareTag("Nitro") || there->CompareTag("Exploder"))) break;
    ++i;
    q = pick();
  }
  // A pick-up takes the place of a coin under it; the coin comes back with its pattern.
  if (GameObject* there = Probe(q); there && there->CompareTag("Gold")) there->SetActive(false);
  if (i < whileCount && prefab) {
    GameObject* made = GetWorld().Instantiate(prefab, vec3(q.x, height, q.z), eng::kIdentityQuat, thePath);
    if (made) Note(made->CompareTag("Exploder") ? 'e' : 'n', prefab, made->transform().Position());
  }
}

// A held vehicle of one kind, at a random index among those of its kind; null when
// none is held. Each slot takes back its own kind only: a car slot that took buses and
// tankers would drift the traffic towards them, and the holder would only grow.
GameObject* GameManager::TakeHeld(const char* tag) {
  GameObject* holder = unactiveCarManager.Get();
  if (!holder) return nullptr;
  int held = 0;
  for (Transform* c : holder->transform().Children()) held += c->gameObject()->CompareTag(tag);
  if (held == 0) return nullptr;
  int k = eng::Random::Range(0, held);
  for (Transform* c : holder->transform().Children())
    if (c->gameObject()->CompareTag(tag) && k-- == 0) return c->gameObject();
  return nullptr;
}

GameObject* GameManager::TakeVehicle(const char* tag, const std::vector<eng::Ref<GameObject>>& templates) {
  GameObject* vehicle = TakeHeld(tag);
  if (!vehicle) vehicle = GetWorld().Instantiate(RandomOf(templates));
  if (!vehicle) return nullptr;
  vehicle->transform().SetParent(nullptr, true);
  vehicle->SetActive(true);
  return vehicle;
}

GameObject* GameManager::GetRandomCar() { return TakeVehicle("Car", carArray); }
GameObject* GameManager::GetRandomBus() { return TakeVehicle("Bus", busArray); }
GameObject* GameManager::GetRandomTanker() { return TakeVehicle("Tanker", tankerArray); }

GameObject* GameManager::GetRandomGoldPattern(int last_index) {
  GameObject* pool = goldPatternPool.Get();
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

GameObject* GameManager::DailyVehicle(const std::vector<eng::Ref<GameObject>>& templates) {
  GameObject* kind = RandomOf(templates);
  if (!kind) return nullptr;
  GameObject* car = nullptr;
  if (GameObject* holder = unactiveCarManager.Get())
    for (Transform* c : holder->transform().Children())
      if (c->gameObject()->Name() == kind->Name()) {
        car = c->gameObject();
        break;
      }
  if (!car) car = GetWorld().Instantiate(kind);
  if (!car) return nullptr;
  car->transform().SetParent(nullptr, true);
  car->SetActive(true);
  return car;
}

GameObject* GameManager::DailyGoldPattern(int last_index) {
  // The templates that join up with the last lane, in their fixed order.
  GameObject* fits[64];
  int n = 0;
  for (const eng::Ref<GameObject>& r : goldPatternPrefabs) {
    GameObject* t = r.Get();
    auto* b = t ? t->GetComponent<CoinPatternBuilder>() : nullptr;
    if (b && !b->CoinPlaces.empty() && std::abs(last_index - b->CoinPlaces.front().place) <= 1 && n < 64) fits[n++] = t;
  }
  if (n == 0) return GetRandomGoldPattern(last_index);
  GameObject* kind = fits[eng::Random::Range(0, n)];
  GameObject* pool = goldPatternPool.Get();
  GameObject* chosen = nullptr;
  if (pool)
    for (Transform* c : pool->transform().Children())
      if (c->gameObject()->Name() == kind->Name()) {
        chosen = c->gameObject();
        break;
      }
  if (!chosen) chosen = GetWorld().Instantiate(kind, pool);
  if (!chosen) return nullptr;
  chosen->SetActive(true);
  return chosen;
}

void GameManager::Note(char kind, GameObject* go, vec3 at) {
  if (placed_.size() < placed_.capacity()) placed_.push_back(Placed{kind, &go->Name(), at});
}
