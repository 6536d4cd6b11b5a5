/*
 * Builds a self-contained scene in code: light and fog, three tile templates with one merged mesh
 * each, the pool, and a runner with a camera as its child. The parts meet only at run time: the
 * runner finds the pool through the service registry, and both find the camera by its tag. The
 * templates are never laid themselves; the runner has the pool copy them and lays the copies.
 */
#include "demo/tile_runner_scene.h"

#include <initializer_list>

#include "content/asset_cache.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "demo/pool_manager.h"
#include "demo/runner.h"

using eng::vec3;
using eng::vec4;

namespace {

// One solid of a tile and its offset from the middle of the tile, not from its origin.
struct Piece {
  eng::MeshPtr mesh;
  vec3 at{0.0f};
};

// One mesh per tile; the tile's origin is its near end, so it reaches from z to z + 50.
eng::MeshPtr Tile(std::initializer_list<Piece> pieces) {
  auto m = std::make_shared<eng::Mesh>();
  // The added 25 turns offsets of -25 to 25 into 0 to 50, so tiles laid 50 apart meet without a
  // gap.
  for (const Piece& p : pieces) m->Append(*p.mesh, glm::translate(eng::mat4(1.0f), p.at + vec3(0, 0, 25)));
  m->Apply();
  return m;
}

const vec4 kGrass{0.45f, 0.76f, 0.32f, 1}, kPath{0.78f, 0.7f, 0.52f, 1}, kWater{0.25f, 0.56f, 0.88f, 1};
const vec4 kPlank{0.6f, 0.42f, 0.25f, 1}, kWall{0.93f, 0.88f, 0.8f, 1}, kRoof{0.85f, 0.3f, 0.25f, 1};
const vec4 kLeaf{0.3f, 0.62f, 0.28f, 1}, kStone{0.62f, 0.64f, 0.68f, 1};

eng::GameObject* TileTemplate(eng::World& w, const char* name, eng::MeshPtr mesh) {
  eng::GameObject* t = w.CreateTemplate(name);
  t->AddComponent<eng::MeshRenderer>(std::move(mesh), AssetCache::Get().Material("tiles"));
  return t;
}

}  // namespace

void RegisterTileRunnerScene(eng::World& world) { world.RegisterScene(kTileRunnerScene, BuildTileRunnerScene); }

void BuildTileRunnerScene(eng::World& w) {
  AssetCache& cache = AssetCache::Get();
  eng::RenderSettings& rs = w.GetSystem<eng::RenderSystem>().Settings();
  // The laid road ends roughly 100 to 150 units ahead of the runner, well after the fog has set
  // in.
  rs.fogStart = 60;
  rs.fogEnd = 160;
  rs.bendStrength = 0;
  w.CreateObject("Sun")->AddComponent<eng::Light>()->transform().SetRotation(eng::Euler(50, -30, 0));

  std::vector<eng::Ref<eng::GameObject>> tiles;
  // The path box is 0.42 high around -0.19, so its top is at 0.02, just above the grass at 0.
  // Level tops would flicker against each other.
  tiles.emplace_back(TileTemplate(w, "Meadow", cache.Mesh("tile.meadow", [] {
    return Tile({{eng::MakeBox(vec3(40, 0.4f, 50), kGrass), {0, -0.2f, 0}},
                 {eng::MakeBox(vec3(4, 0.42f, 50), kPath), {0, -0.19f, 0}},
                 {eng::MakeSphere(2.2f, 7, 5, kLeaf), {-9, 2.2f, -12}},
                 {eng::MakeSphere(1.6f, 6, 4, kLeaf), {8, 1.6f, 6}},
                 {eng::MakeBox(vec3(2, 1.2f, 2), kStone), {6, 0.6f, -15}}});
  })));
  // Along Z the banks cover -25 to -7 and 7 to 25 with the water between. The 16-unit bridge spans
  // -8 to 8 and so rests 1 unit on each bank.
  tiles.emplace_back(TileTemplate(w, "River", cache.Mesh("tile.river", [] {
    return Tile({{eng::MakeBox(vec3(40, 0.4f, 18), kGrass), {0, -0.2f, -16}},
                 {eng::MakeBox(vec3(40, 0.2f, 14), kWater), {0, -0.5f, 0}},
                 {eng::MakeBox(vec3(40, 0.4f, 18), kGrass), {0, -0.2f, 16}},
                 {eng::MakeBox(vec3(5, 0.3f, 16), kPlank), {0, 0.0f, 0}},
                 {eng::MakeBox(vec3(4, 0.42f, 18), kPath), {0, -0.19f, -16}},
                 {eng::MakeBox(vec3(4, 0.42f, 18), kPath), {0, -0.19f, 16}}});
  })));
  // Each roof sits on its walls: the first walls end at 4, and a cone 2.6 high centred at 5.3
  // starts at 5.3 - 1.3 = 4.
  tiles.emplace_back(TileTemplate(w, "Town", cache.Mesh("tile.town", [] {
    return Tile({{eng::MakeBox(vec3(40, 0.4f, 50), kGrass), {0, -0.2f, 0}},
                 {eng::MakeBox(vec3(4, 0.42f, 50), kPath), {0, -0.19f, 0}},
                 {eng::MakeBox(vec3(6, 4, 6), kWall), {-8, 2, -10}},
                 {eng::MakeCone(4.6f, 2.6f, 4, kRoof), {-8, 5.3f, -10}},
                 {eng::MakeBox(vec3(5, 3, 7), kWall), {8, 1.5f, 8}},
                 {eng::MakeCone(4.4f, 2.2f, 4, kRoof), {8, 4.1f, 8}}});
  })));

  // Must be in place by the time Runner starts, which is when it makes its pools and lays the
  // first tiles.
  w.CreateObject("PoolManager")->AddComponent<PoolManager>();

  eng::GameObject* runner = w.CreateObject("Runner");
  auto* hum = runner->AddComponent<eng::AudioSource>();
  hum->SetClip(eng::Synth::Tone(eng::Wave::Saw, 110, 0.5f).LowPass(700).Render("hum"));
  // The hum has to loop, since Runner only changes its pitch and volume and never starts it again.
  hum->SetLoop(true);
  hum->SetPlayOnAwake(true);
  auto* r = runner->AddComponent<Runner>();
  // A rolling start; unless the button is held the speed dies away from here.
  r->speed = 0.4f;
  r->Tiles = tiles;

  // The camera rides with the runner, above and behind it.
  eng::GameObject* cam = w.CreateObject("Main Camera", runner);
  // Runner and PoolManager look for this tag when they start. Without it the view would not follow
  // the speed and passed tiles would stay active.
  cam->SetTag("MainCamera");
  cam->transform().SetLocalPosition(vec3(0, 7, -12));
  cam->transform().SetLocalEulerAngles(vec3(20, 0, 0));
  // The lower end of the 60 to 80 range Runner keeps the view in.
  cam->AddComponent<eng::Camera>()->fieldOfView = 60;
}
