#pragma once
// A small scene of its own for the tile runner: three kinds of 50-unit tile (meadow,
// river with a bridge, town) handed out by the object pool, a runner carrying the
// camera and an engine hum. Loaded by `tile_runner` and by the tests.
//
//   RegisterTileRunnerScene(world);
//   world.LoadSceneNow(kTileRunnerScene);
namespace eng {
class World;
}

inline constexpr const char* kTileRunnerScene = "TileRunner";

void RegisterTileRunnerScene(eng::World& world);
void BuildTileRunnerScene(eng::World& world);
