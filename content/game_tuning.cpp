/*
 * Ties the game controller's tuning keys to its fields: two tables pair each key and its allowed
 * values with the GameManager member it fills. The same table object declares its section and
 * later writes the loaded values, so a key and its field are kept in one place. Registration has
 * to come before the tuning file is read, and applying after it.
 */
#include "content/game_tuning.h"

#include <variant>
#include <vector>

#include "content/crowd_content.h"
#include "content/shipped_tuning.h"
#include "game/game_manager.h"
#include "game/tuning.h"

const TuningTable<GameManager>& GameTuning() {
  using G = GameManager;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The frame rates take -1 or 1 to 1000, because NonZero cuts 0 out of the range. "season"
  // has {} where the others name a field: it is declared and checked here, but sets nothing in
  // GameManager.
  static const TuningTable<GameManager> table("game", {
      {Tuning::Int("targetFrameRate").Between(-1, 1000).NonZero(), &G::targetFrameRate},
      {Tuning::Int("desktopFrameRate").Between(-1, 1000).NonZero(), &G::desktopFrameRate},
      {Tuning::Vec3("gravity").Between(-1000, 1000), &G::gravity},
      {Tuning::Int("initialPathNumber").Between(1, 200), &G::initialPathNumber},
      {Tuning::Float("minSpeedFractionBot").Between(0, 1), &G::minSpeedFractionBot},
      {Tuning::Float("turnTime").Above(0).AtMost(5), &G::turnTime},
      {Tuning::Bool("cameraAlwaysfollowPlayer"), &G::cameraAlwaysfollowPlayer},
      {Tuning::Text("season").OneOf({"summer", "snowy"}), {}},
      {Tuning::Float("treeAndRockFrequency").Between(0, 1), &G::treeAndRockFrequency},
      {Tuning::Float("carFrequency").Between(0, 1), &G::carFrequency},
      {Tuning::Float("BusFrequency").Between(0, 1), &G::BusFrequency},
      {Tuning::Float("TankerFrequency").Between(0, 1), &G::TankerFrequency},
      {Tuning::Float("goldFrequency").Between(0, 1), &G::goldFrequency},
      {Tuning::Float("nitroFrequency").Between(0, 1), &G::nitroFrequency},
      {Tuning::Float("ExploderFrequency").Between(0, 1), &G::ExploderFrequency},
      {Tuning::Float("crashFrequency").Between(0, 1), &G::crashFrequency},
      {Tuning::Float("airElementFrequency").Between(0, 1), &G::airElementFrequency},
      {Tuning::Float("StoppingCarFrequency").Between(0, 1), &G::StoppingCarFrequency},
      {Tuning::Float("initialDistanceFromChar").Between(0, 1000), &G::initialDistanceFromChar},
      {Tuning::Float("spawnDistanceGamePlay").Between(0, 1000), &G::spawnDistanceGamePlay},
      {Tuning::Float("spawnCheckDifference").Between(0, 1000), &G::spawnCheckDifference},
      {Tuning::Float("charCheckDifference").Between(0, 1000), &G::charCheckDifference},
      {Tuning::Float("SpeedBoost").Between(0, 100), &G::SpeedBoost},
  });
  return table;
}

const TuningTable<GameManager>& RoadTuning() {
  using G = GameManager;
  // A second section for the same GameManager, so a controller is fully set only once both tables
  // are applied.
  static const TuningTable<GameManager> table("road", {
      {Tuning::Float("goldNearest").Between(0, 1000), &G::goldNearest},
      {Tuning::Float("goldFarthest").Between(0, 1000), &G::goldFarthest},
      {Tuning::Float("goldHeight").Between(0, 20), &G::goldHeight},
      {Tuning::Float("nitroHeight").Between(0, 20), &G::nitroHeight},
      {Tuning::Float("exploderHeight").Between(0, 20), &G::exploderHeight},
      {Tuning::Float("airThresholdFly").Between(0, 20), &G::airThresholdFly},
  });
  return table;
}

void RegisterGameTuning() {
  GameTuning().Register();
  RoadTuning().Register();
}

void ApplyGameTuning(GameManager& gm) {
  GameTuning().Apply(gm);
  RoadTuning().Apply(gm);
  // The formation is in neither table; without this line the controller would keep the one it had.
  gm.keeperFormation = KeeperFormation();
}
