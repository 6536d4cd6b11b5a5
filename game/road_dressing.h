#pragma once
// What a recycled segment carries on the road: a car, a bus, a tanker, a gold pattern,
// a nitro pick-up and an exploder, each by its own chance and rule, in that order. It
// remembers what the next segment is placed against (the last vehicle's lane, the last
// pattern's site and lane) and notes what each segment got.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/math.h"

class GameManager;

class RoadDressing {
 public:
  // One vehicle, coin or pick-up placed, where it stood when placed.
  struct Placed {
    char kind;  // 'c' car, 'p' parked car, 'b' bus, 't' tanker, 'g' coin, 'n' nitro, 'e' exploder
    const std::string* name;  // the template's name (valid during the raise only)
    eng::vec3 at;
  };

  // Room for a segment's notes; a copy of the controller starts without it, as a copy
  // of a vector does.
  void ReserveNotes() { placed_.reserve(64); }
  // The segments laid at start are numbered 1.. in order; each recycled one is the next.
  void NumberSegment(int64_t n) { segmentNumber_ = n; }
  int64_t NextSegment() {
    placed_.clear();
    return ++segmentNumber_;
  }
  // The road routine starts from the middle lane.
  void ResetLastLane() { lastLane_ = 2; }

  void DressTraffic(GameManager& gm, eng::GameObject* thePath);

  const std::vector<Placed>& Notes() const { return placed_; }
  eng::vec3 PreviousCarPos() const { return previousCarPos; }
  eng::vec3 LastGoldPos() const { return lastGoldPos; }
  int LastLane() const { return lastLane_; }
  int64_t SegmentNumber() const { return segmentNumber_; }

 private:
  friend struct GameManagerProbe;
  const std::vector<eng::vec3>& ListCarPosition(eng::GameObject* thePath);
  bool PickCarLane(const std::vector<eng::vec3>& sites, eng::vec3& p);
  void PlaceVehicle(GameManager& gm, eng::GameObject* vehicle, eng::vec3 p, float turnFactor, bool mayPark);
  void PlaceGold(GameManager& gm, eng::GameObject* thePath, const std::vector<eng::vec3>& sites);
  void PlacePickUp(GameManager& gm, eng::GameObject* thePath, const std::vector<eng::vec3>& sites,
                   eng::GameObject* prefab, float height, float probeOffset);
  eng::GameObject* TakeHeld(GameManager& gm, const char* tag);
  eng::GameObject* TakeVehicle(GameManager& gm, const char* tag,
                               const std::vector<eng::Ref<eng::GameObject>>& templates);
  eng::GameObject* GetRandomCar(GameManager& gm);
  eng::GameObject* GetRandomBus(GameManager& gm);
  eng::GameObject* GetRandomTanker(GameManager& gm);
  eng::GameObject* GetRandomGoldPattern(GameManager& gm, int last_index);
  // The daily road's picks: by template through the segment's own stream, whatever
  // the pools hold now (their order follows how the player played).
  eng::GameObject* DailyVehicle(GameManager& gm, const std::vector<eng::Ref<eng::GameObject>>& templates);
  eng::GameObject* DailyGoldPattern(GameManager& gm, int last_index);
  void Note(char kind, eng::GameObject* go, eng::vec3 at);

  eng::vec3 previousCarPos{0.0f};        // where the last vehicle was placed
  int whileCount = 10;                   // re-picks allowed when a pick-up's site is taken
  eng::vec3 lastGoldPos{0.0f};           // the site that last let a gold pattern be placed
  int lastLane_ = 2;                     // the last lane of the last gold pattern
  std::vector<eng::vec3> carPositions_;  // reused by ListCarPosition
  int64_t segmentNumber_ = 0;            // of the last segment dressed
  std::vector<Placed> placed_;           // the segment being dressed
};
