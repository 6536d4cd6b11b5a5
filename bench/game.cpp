// The game controller's costs: one frame of the road routine with a full ring and
// busy traffic, and a recycling frame. (Restarts are measured on the running
// program, in bench/program.cpp.)
#include <benchmark/benchmark.h>

#include <string>

#include "content/road_content.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "game/game_manager.h"

struct GameManagerProbe {
  static void RoadFrame(GameManager& gm) { gm.RoadFrame(); }
};

namespace {

// The road's scene with `segments` segments and `vehicles` active vehicles ahead of
// the recycle line.
struct RoadScene {
  eng::World world;
  GameManager* gm = nullptr;
  eng::GameObject* camera = nullptr;

  RoadScene(int segments, int vehicles) {
    eng::Random::Seed(3);
    camera = world.CreateObject("Camera");
    camera->SetTag("MainCamera");
    camera->transform().SetPosition(eng::vec3(0, 8, -10));
    const SeasonAsset& season = BuildSeason(world, "summer");
    RoadContent road = BuildRoadContent(world);
    eng::GameObject* car = world.CreateTemplate("Car");
    car->SetTag("Car");
    gm = world.CreateObject("GameManager")->AddComponent<GameManager>();
    gm->initialPathNumber = segments - 1;
    gm->treeAndRockFrequency = 0.6f;
    gm->DefaultAsset = &season;
    gm->firstPath = road.firstPath;
    gm->pathPrefab = road.pathPrefab;
    gm->leftLampPrefab = road.leftLampPrefab;
    gm->rightLampPrefab = road.rightLampPrefab;
    gm->carArray = {car};
    gm->treeAndRockManager = world.CreateObject("TreeAndRockManager");
    gm->unactiveCarManager = world.CreateObject("UnactiveCarManager");
    gm->activeCarManager = world.CreateObject("ActiveCarManager");
    gm->goldPatternPool = world.CreateObject("GoldPatternPool");
    world.Frame(1.0 / 60);
    for (int i = 0; i < vehicles; ++i) {
      eng::GameObject* v = world.Instantiate(car, gm->activeCarManager.Get());
      v->transform().SetPosition(eng::vec3(float(i % 5) * 4 - 8, 1, 30.0f + 2.0f * float(i)));
    }
  }
};

void BM_RoadRoutineFrame(benchmark::State& state) {
  RoadScene scene(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) GameManagerProbe::RoadFrame(*scene.gm);
  state.counters["segments"] = double(scene.gm->ListPath().size());
  state.counters["vehicles"] = double(scene.gm->activeCarManager->transform().ChildCount());
}
BENCHMARK(BM_RoadRoutineFrame)->Args({11, 60})->Args({11, 0})->Unit(benchmark::kNanosecond);

// A recycling frame: the camera moves one segment length each time, so every call
// empties, moves and dresses the rearmost segment.
void BM_RoadRoutineRecycle(benchmark::State& state) {
  RoadScene scene(11, 0);
  float z = -10;
  for (auto _ : state) {
    z += kRoadSegmentLength;
    scene.camera->transform().SetPosition(eng::vec3(0, 8, z));
    GameManagerProbe::RoadFrame(*scene.gm);
  }
}
BENCHMARK(BM_RoadRoutineRecycle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
