#include "content/game_tuning.h"

#include <variant>
#include <vector>

#include "game/game_manager.h"
#include "game/tuning.h"

namespace {

using Field = std::variant<std::monostate, int GameManager::*, float GameManager::*, bool GameManager::*,
                           eng::vec3 GameManager::*>;

// A key of the section, its default and its rule, and the field it sets (none: the
// scene reads it itself).
struct GameKey {
  TuningKey key;
  Field field;
};

const std::vector<GameKey>& GameKeys() {
  using G = GameManager;
  static const std::vector<GameKey> rows = {
      {Tuning::Int("targetFrameRate", 30).Between(-1, 1000).NonZero(), &G::targetFrameRate},
      {Tuning::Int("desktopFrameRate", -1).Between(-1, 1000).NonZero(), &G::desktopFrameRate},
      {Tuning::Vec3("gravity", {0, -40, 0}).Between(-1000, 1000), &G::gravity},
      {Tuning::Int("initialPathNumber", 10).Between(1, 200), &G::initialPathNumber},
      {Tuning::Float("minSpeedFractionBot", 0.5f).Between(0, 1), &G::minSpeedFractionBot},
      {Tuning::Float("turnTime", 0.15f).Above(0).AtMost(5), &G::turnTime},
      {Tuning::Bool("cameraAlwaysfollowPlayer", true), &G::cameraAlwaysfollowPlayer},
      {Tuning::Text("season", "summer").OneOf({"summer", "snowy"}), {}},
      {Tuning::Float("treeAndRockFrequency", 0.6f).Between(0, 1), &G::treeAndRockFrequency},
      {Tuning::Float("carFrequency", 0.5f).Between(0, 1), &G::carFrequency},
      {Tuning::Float("BusFrequency", 0.2f).Between(0, 1), &G::BusFrequency},
      {Tuning::Float("TankerFrequency", 0.15f).Between(0, 1), &G::TankerFrequency},
      {Tuning::Float("goldFrequency", 0.3f).Between(0, 1), &G::goldFrequency},
      {Tuning::Float("nitroFrequency", 0.05f).Between(0, 1), &G::nitroFrequency},
      {Tuning::Float("ExploderFrequency", 0.04f).Between(0, 1), &G::ExploderFrequency},
      {Tuning::Float("crashFrequency", 0.2f).Between(0, 1), &G::crashFrequency},
      {Tuning::Float("airElementFrequency", 0.3f).Between(0, 1), &G::airElementFrequency},
      {Tuning::Float("StoppingCarFrequency", 0.3f).Between(0, 1), &G::StoppingCarFrequency},
      {Tuning::Float("initialDistanceFromChar", 12).Between(0, 1000), &G::initialDistanceFromChar},
      {Tuning::Float("spawnDistanceGamePlay", 20).Between(0, 1000), &G::spawnDistanceGamePlay},
      {Tuning::Float("spawnCheckDifference", 8).Between(0, 1000), &G::spawnCheckDifference},
      {Tuning::Float("charCheckDifference", 6).Between(0, 1000), &G::charCheckDifference},
      {Tuning::Float("SpeedBoost", 4).Between(0, 100), &G::SpeedBoost},
  };
  return rows;
}

template <class... F>
struct Visitor : F... {
  using F::operator()...;
};
// Spelled out for the web build's clang, which deduces no aggregate's arguments.
template <class... F>
Visitor(F...) -> Visitor<F...>;

}  // namespace

void RegisterGameTuning() {
  std::vector<TuningKey> keys;
  keys.reserve(GameKeys().size());
  for (const GameKey& row : GameKeys()) keys.push_back(row.key);
  Tuning::Register("game", std::move(keys));
}

void ApplyGameTuning(GameManager& gm) {
  const TuningSection& t = Tuning::Section("game");
  for (const GameKey& row : GameKeys()) {
    const std::string& k = row.key.Name();
    std::visit(Visitor{[](std::monostate) {},
                       [&](int GameManager::*f) { gm.*f = t.Int(k); },
                       [&](float GameManager::*f) { gm.*f = t.Float(k); },
                       [&](bool GameManager::*f) { gm.*f = t.Bool(k); },
                       [&](eng::vec3 GameManager::*f) { gm.*f = t.Vec3(k); }},
               row.field);
  }
}
