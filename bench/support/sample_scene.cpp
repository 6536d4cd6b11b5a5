/*
 * Fills a world with a road scene of a requested size, drawn from a seed. BuildSampleScene sets
 * the sky, fog, camera and sun, then makes the materials and meshes once and shares them among the
 * renderers. Twelve fixed road segments come first, and random props follow until the count is
 * reached. All random choices come from one Dice in sequence, so an extra draw anywhere changes
 * everything placed after it.
 */
#include "bench/support/sample_scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/mesh_builder.h"
#include "engine/render/render_system.h"

namespace eng {

namespace {

// Small private generator: building the scene must not shift the game's draws.
struct Dice {
  // Must never be 0: shifts and xors of zero stay zero, and every draw would be the same.
  // BuildSampleScene turns a seed of 0 into 1.
  uint32_t s;
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // Dropping 8 bits leaves 24, which a float holds exactly, so the result is at least 0 and
    // strictly below 1. From state 1 the shifts give 270369, then 1056 after the drop, or about
    // 0.00006.
    return float(s >> 8) * (1.0f / 16777216.0f);
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
  // A draw of 0.37 with n = 10 picks 3. The min guards against the product rounding up to n; n
  // must be positive.
  int Pick(int n) { return std::min(int(Next() * float(n)), n - 1); }
};

MaterialPtr Mat(const char* name, vec3 rgb, bool unlit = false) {
  auto m = std::make_shared<Material>(name, vec4(rgb, 1.0f));
  m->unlit = unlit;
  return m;
}

// Builds a vehicle of 0.5-unit cells, with both corners of a Fill included: x from 0 to 3 is four
// cells, or 2 units wide. Length is in cells too, so 8 makes a 4-unit car.
MeshPtr Car(vec4 body, vec4 glass, int length) {
  VoxelBuilder v(0.5f);
  v.Fill({0, 1, 0}, {3, 2, length - 1}, body);                  // body
  v.Fill({0, 3, 2}, {3, 4, length - 3}, glass);                  // cabin
  v.Fill({0, 5, 2}, {3, 5, length - 3}, body);                   // roof
  const vec4 tyre(0.1f, 0.1f, 0.12f, 1);
  // Axles sit one cell in from each end, at z = 1 and 6 for length 8, with tyres just outside the
  // body at x = -1 and 4.
  for (int z : {1, length - 2}) {
    v.Fill({-1, 0, z}, {-1, 1, z}, tyre);
    v.Fill({4, 0, z}, {4, 1, z}, tyre);
  }
  // The middle of the body's underside: half of the 2-unit width, and length * 0.5 / 2 along z, so
  // (1, 0, 2) for length 8. Vehicles can then be placed by lane centre at ground height.
  return v.Build(vec3(1.0f, 0.0f, float(length) * 0.25f));
}

}  // namespace

Camera* BuildSampleScene(World& world, const SampleSceneOptions& o) {
  Dice dice{o.seed ? o.seed : 1};
  RenderSystem& rs = world.GetSystem<RenderSystem>();
  RenderSettings& s = rs.Settings();
  s.skyTop = vec4(0.30f, 0.58f, 0.93f, 1);
  s.skyBottom = vec4(0.80f, 0.90f, 0.98f, 1);
  s.fog = o.fog;
  // Matches the lower sky colour, so distant objects fade into the horizon.
  s.fogColor = s.skyBottom;
  s.fogStart = 50;
  s.fogEnd = 190;
  s.bendStrength = o.bendStrength;

  GameObject* camGo = world.CreateObject("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform().SetPosition(vec3(0, 7, -9));
  camGo->transform().SetRotation(Euler(18, 0, 0));
  Camera* cam = camGo->AddComponent<Camera>();
  // Lies beyond the fog's end at 190, so with fog on the far plane does not visibly cut the road.
  cam->farClip = 260;

  GameObject* sun = world.CreateObject("Sun");
  sun->transform().SetRotation(Euler(50, -30, 0));
  Light* light = sun->AddComponent<Light>();
  light->intensity = 0.6f;
  light->ambient = vec3(0.45f, 0.47f, 0.55f);

  // Twenty materials.
  const MaterialPtr road = Mat("Road", {0.32f, 0.33f, 0.36f}), stripe = Mat("Stripe", {0.95f, 0.95f, 0.9f}),
                    grassA = Mat("GrassA", {0.45f, 0.75f, 0.3f}), grassB = Mat("GrassB", {0.38f, 0.68f, 0.27f}),
                    trunk = Mat("Trunk", {0.5f, 0.32f, 0.18f}), leavesA = Mat("LeavesA", {0.2f, 0.6f, 0.25f}),
                    leavesB = Mat("LeavesB", {0.3f, 0.7f, 0.2f}), leavesC = Mat("LeavesC", {0.15f, 0.5f, 0.3f}),
                    rock = Mat("Rock", {0.6f, 0.6f, 0.62f}), carRed = Mat("CarRed", {0.9f, 0.2f, 0.2f}),
                    carBlue = Mat("CarBlue", {0.2f, 0.4f, 0.9f}), carGreen = Mat("CarGreen", {0.3f, 0.8f, 0.4f}),
                    bus = Mat("Bus", {0.98f, 0.8f, 0.15f}), tanker = Mat("Tanker", {0.85f, 0.87f, 0.9f}),
                    coin = Mat("Coin", {1.0f, 0.84f, 0.1f}, true), pole = Mat("Pole", {0.25f, 0.25f, 0.28f}),
                    lamp = Mat("Lamp", {1.0f, 0.97f, 0.8f}, true), barrier = Mat("Barrier", {0.9f, 0.45f, 0.2f}),
                    nitro = Mat("Nitro", {0.2f, 0.7f, 1.0f}, true), cloud = Mat("Cloud", {1, 1, 1}, true);
  // Clouds are placed as far as z = 260, where fog would swallow them.
  cloud->fog = false;

  const MeshPtr roadMesh = MakeBox(vec3(20, 0.2f, 20)), stripeMesh = MakeBox(vec3(0.2f, 0.22f, 3)),
                landMesh = MakeBox(vec3(30, 0.2f, 20)), trunkMesh = MakeCylinder(0.3f, 2, 8),
                crownMesh = MakeCone(1.5f, 3.5f, 10), rockMesh = MakeSphere(1, 10, 6), coinMesh = MakeCylinder(0.5f, 0.12f, 16),
                poleMesh = MakeCylinder(0.12f, 5, 6), lampMesh = MakeBox(vec3(0.8f, 0.25f, 0.4f)),
                barrierMesh = MakeBox(vec3(0.4f, 0.8f, 4)), nitroMesh = MakeSphere(0.5f, 12, 8),
                cloudMesh = MakeSphere(4, 10, 6);
  const vec4 glass(0.2f, 0.25f, 0.3f, 1);  // dark whatever the paint
  // White bodies leave the paint to the material, so one car mesh serves all three car colours.
  const MeshPtr carMesh = Car(vec4(1), glass, 8), busMesh = Car(vec4(1), glass, 16), tankMesh = Car(vec4(1), glass, 14);

  // Counts renderers, not props: a tree or a lamp adds two.
  int made = 0;
  auto add = [&](const char* name, MeshPtr mesh, MaterialPtr mat, vec3 pos, vec3 euler = vec3(0), vec3 scale = vec3(1)) {
    GameObject* go = world.CreateObject(name);
    go->transform().SetPosition(pos);
    go->transform().SetRotation(Euler(euler));
    go->transform().SetLocalScale(scale);
    go->AddComponent<MeshRenderer>(mesh, mat);
    ++made;
  };
  const float lanes[5] = {-8, -4, 0, 4, 8};
  const int segments = 12;
  for (int i = 0; i < segments; ++i) {
    // Centres run from -10 to 210 in steps of 20, the length of a road box, so the segments meet
    // without gaps. Each segment adds nine renderers, 108 in all, and these are made even when
    // fewer were asked for.
    const float z = float(i) * 20.0f - 10.0f;  // from behind the camera on
    add("Road", roadMesh, road, vec3(0, -0.1f, z));
    // Stripes are centred at y = 0 and 0.22 high, so their tops stand 0.11 above the road surface
    // and do not flicker against it.
    for (float x : {-6.0f, -2.0f, 2.0f, 6.0f}) add("Stripe", stripeMesh, stripe, vec3(x, 0, z));
    // The two sides swap shades on every segment, giving a chequered pattern along the road.
    add("LeftLand", landMesh, i % 2 ? grassA : grassB, vec3(25, -0.15f, z));
    add("RightLand", landMesh, i % 2 ? grassB : grassA, vec3(-25, -0.15f, z));
    add("LeftBarrier", barrierMesh, barrier, vec3(10.3f, 0.4f, z));
    add("RightBarrier", barrierMesh, barrier, vec3(-10.3f, 0.4f, z));
  }
  // Everything else in a rough proportion until the count is reached.
  const MaterialPtr leaves[3] = {leavesA, leavesB, leavesC};
  const MaterialPtr cars[3] = {carRed, carBlue, carGreen};
  // Checked once per prop, so a tree or lamp begun at one below the target ends one above it.
  while (made < o.renderers) {
    const float z = dice.Range(0, float(segments - 1) * 20.0f);
    const float side = dice.Next() < 0.5f ? -1.0f : 1.0f;
    // Ten equal chances: three for trees, one each for rocks, lamps and vehicles, three for coin
    // rows, and the last split evenly between nitro and clouds.
    const int kind = dice.Pick(10);
    if (kind < 3) {  // tree: trunk and crown
      const vec3 at(side * dice.Range(13, 35), 1, z);
      add("Trunk", trunkMesh, trunk, at);
      // The trunk reaches y = 2 and the crown, centred at 3.6 and 3.5 high, starts at 1.85, so
      // they overlap slightly.
      add("Crown", crownMesh, leaves[dice.Pick(3)], at + vec3(0, 2.6f, 0));
    } else if (kind == 3) {
      add("Rock", rockMesh, rock, vec3(side * dice.Range(13, 35), 0.2f, z), vec3(0, dice.Range(0, 360), 0),
          vec3(dice.Range(0.6f, 1.4f), dice.Range(0.4f, 0.9f), dice.Range(0.6f, 1.4f)));
    } else if (kind == 4) {  // lamp
      // Snaps lamps to a 10-unit grid along the road: z = 37 becomes 30.
      const vec3 at(side * 11.0f, 2.5f, std::floor(z / 10.0f) * 10.0f);
      add("Pole", poleMesh, pole, at);
      // Moves the head toward the road from either side: x = 11 becomes 10.6, and -11 becomes
      // -10.6.
      add("Lamp", lampMesh, lamp, at + vec3(-side * 0.4f, 2.5f, 0));
    } else if (kind == 5) {
      const int v = dice.Pick(5);
      const vec3 at(lanes[dice.Pick(5)], 0, z);
      if (v < 3) add("Car", carMesh, cars[v], at);
      else if (v == 3) add("Bus", busMesh, bus, at);
      else add("Tanker", tankMesh, tanker, at);
    } else if (kind < 9) {  // a short line of coins
      const float x = lanes[dice.Pick(5)];
      // The count is tested per coin, so the last row may be cut short. The 90 degree turn stands
      // each disc on its edge.
      for (int c = 0; c < 5 && made < o.renderers; ++c)
        add("Gold", coinMesh, coin, vec3(x, 1, z + float(c) * 2.0f), vec3(90, 0, 0));
    } else if (dice.Next() < 0.5f) {
      add("Nitro", nitroMesh, nitro, vec3(lanes[dice.Pick(5)], 1, z));
    } else {
      add("Cloud", cloudMesh, cloud, vec3(dice.Range(-60, 60), dice.Range(25, 40), z + 40), vec3(0),
          vec3(dice.Range(1.5f, 3), 1, dice.Range(1, 2)));
    }
  }
  return cam;
}

}  // namespace eng
