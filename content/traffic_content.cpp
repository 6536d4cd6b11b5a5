/*
 * Makes one scene's templates for vehicles, coins, pick-ups and gold patterns, and binds the
 * vehicles' push values to the tuning. BuildTrafficContent describes five vehicles and passes each
 * with its mesh function to MakeVehicle, which adds renderer, collider, body and controller and
 * then applies the tuning table. The mesh functions assemble coloured primitives with Merge,
 * shrunk by the inverse of the template's own scale so that the two cancel. Meshes are asked of
 * the shared asset cache by name, along with a function that makes them. The coin has to exist
 * before the patterns, which are built out of it.
 */
#include "content/traffic_content.h"

#include <functional>
#include <initializer_list>
#include <string>

#include "content/asset_cache.h"
#include "content/gold_patterns.h"
#include "content/physics_layers.h"
#include "content/scenery_content.h"
#include "content/tuning_table.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/effects.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "gold/coin_pattern_builder.h"
#include "traffic/car_controller.h"

using eng::GameObject;
using eng::MeshPtr;
using eng::vec3;
using eng::vec4;

// The table is a function-local static, so it is built at the first call, wherever that comes
// from, and registration and templates share one instance. A key and its field are bound only by
// standing in the same row, so a new row has to name the matching field itself.
const TuningTable<CarController>& TrafficTuning() {
  using C = CarController;
  static const TuningTable<CarController> table("traffic", {
      {Tuning::Float("pushForce").Between(0, 10000), &C::pushForce},
      {Tuning::Float("pushLift").Between(0, 1000), &C::pushLift},
      {Tuning::Float("pushTorque").Between(0, 10000), &C::pushTorque},
      {Tuning::Float("hurtleSpeed").Between(0, 1000), &C::hurtleSpeed},
  });
  return table;
}

namespace {

// --- palette ---------------------------------------------------------------------------

constexpr vec4 kTyre{0.12f, 0.12f, 0.14f, 1};
constexpr vec4 kHub{0.7f, 0.72f, 0.75f, 1};
constexpr vec4 kGlass{0.55f, 0.78f, 0.95f, 1};
constexpr vec4 kHeadLamp{1.0f, 0.97f, 0.8f, 1};
constexpr vec4 kTailLamp{0.9f, 0.12f, 0.1f, 1};
constexpr vec4 kBumper{0.35f, 0.36f, 0.4f, 1};
constexpr vec4 kSaloonRed{0.86f, 0.2f, 0.22f, 1};
constexpr vec4 kTaxiYellow{1.0f, 0.8f, 0.12f, 1};
constexpr vec4 kChecker{0.1f, 0.1f, 0.1f, 1};
constexpr vec4 kVanWhite{0.94f, 0.95f, 0.97f, 1};
constexpr vec4 kVanBlue{0.2f, 0.45f, 0.85f, 1};
constexpr vec4 kBusOrange{0.98f, 0.55f, 0.15f, 1};
constexpr vec4 kBusCream{0.98f, 0.93f, 0.8f, 1};
constexpr vec4 kCabGreen{0.2f, 0.6f, 0.35f, 1};
constexpr vec4 kTankSilver{0.82f, 0.84f, 0.88f, 1};
constexpr vec4 kDanger{0.95f, 0.35f, 0.08f, 1};
constexpr vec4 kGold{1.0f, 0.8f, 0.15f, 1};
constexpr vec4 kGoldDeep{0.92f, 0.62f, 0.08f, 1};
constexpr vec4 kNitroRed{0.9f, 0.15f, 0.2f, 1};
constexpr vec4 kBolt{1.0f, 0.92f, 0.25f, 1};
constexpr vec4 kSteel{0.6f, 0.62f, 0.66f, 1};
constexpr vec4 kBomb{0.16f, 0.16f, 0.2f, 1};
constexpr vec4 kWarn{1.0f, 0.25f, 0.15f, 1};

// --- mesh helpers ----------------------------------------------------------------------

struct Piece {
  // Shared, so one wheel can stand in several pieces; Merge dereferences it, so it must not be
  // null.
  MeshPtr mesh;
  // The offset is applied after the rotation, so it is measured along the vehicle's axes and not
  // the turned piece's.
  vec3 at{0.0f};
  vec3 rotation{0.0f};  // degrees
};

// One mesh from many pieces, then scaled by `scale`: vehicles are modelled at their
// normal size and shrunk by the scale their reset gives them.
MeshPtr Merge(std::initializer_list<Piece> pieces, vec3 scale = vec3(1.0f)) {
  auto m = std::make_shared<eng::Mesh>();
  // The scale stands leftmost in the product, so a vertex is turned, then moved, then scaled, and
  // offsets shrink along with shapes. With a scale of (0.01, 0.01, 0.0125) a lamp at z = 2.22
  // lands at 0.02775, which a template scale of 80 brings back to 2.22.
  const eng::mat4 s = glm::scale(eng::mat4(1.0f), scale);
  for (const Piece& p : pieces)
    m->Append(*p.mesh, s * glm::translate(eng::mat4(1.0f), p.at) * glm::mat4_cast(eng::Euler(p.rotation)));
  m->Apply();
  return m;
}

MeshPtr Box(vec3 size, vec4 c) { return eng::MakeBox(size, c); }
// Radius 0.42 and thickness 0.36. The cylinder stands upright, so a wheel is turned 90 degrees
// about z to lay its axis across the car, and is placed 0.42 up so that its radius reaches down to
// the road.
MeshPtr Wheel() { return eng::MakeCylinder(0.42f, 0.36f, 8, kTyre); }

// --- vehicles --------------------------------------------------------------------------

struct VehicleKind {
  // Also the end of the mesh's cache key, so two kinds with different shapes need different names
  // even when they share a tag.
  const char* name;
  // Picks the scale in MakeVehicle as well as tagging the object; the saloon, the taxi and the van
  // share one.
  const char* tag;
  vec3 size;  // normal size: width, height, length
  float mass;
  float rayDistance;
};

// Builds the parts common to every vehicle. Sizes in `kind` are normal sizes, so whatever is given
// to a component in local units is multiplied by the inverse scale first; a part added here
// without that would come out enlarged by the template's scale.
GameObject* MakeVehicle(eng::World& w, const VehicleKind& kind, const std::function<MeshPtr(vec3)>& mesh) {
  AssetCache& cache = AssetCache::Get();
  // A tag that belongs to no vehicle kind falls back to the car's scale.
  const vec3 scale = core::Traits(core::KindOfTag(kind.tag).value_or(core::VehicleKind::Car)).scale;
  // Divided per axis: a scale of (100, 100, 80) gives (0.01, 0.01, 0.0125).
  const vec3 inv = 1.0f / scale;
  GameObject* t = w.CreateTemplate(kind.name);
  t->SetTag(kind.tag);
  t->SetLayer(GameLayers::kVehicles);
  t->transform().SetLocalScale(scale);
  // The maker holds `mesh` and `inv` by reference, so it may run only during this call and must
  // not be kept for later.
  t->AddComponent<eng::MeshRenderer>(cache.Mesh(std::string("vehicle.") + kind.name, [&] { return mesh(inv); }),
                                     cache.Material("vehicles"));
  // The centre is raised by half the height so that the box stands on the origin: a saloon 1.8
  // high gets its centre at 0.9 and spans 0 to 1.8 once the template's scale is applied.
  t->AddComponent<eng::BoxCollider>(kind.size * inv, vec3(0, kind.size.y / 2, 0) * inv);
  auto* body = t->AddComponent<eng::RigidBody>();
  body->SetMass(kind.mass);
  // Vehicles slide and fall but never tip over while they drive.
  body->SetConstraints(eng::Constraints::FreezeRotation);
  auto* car = t->AddComponent<CarController>();
  // The look-ahead belongs to the kind and has no row in the tuning table, so the Apply that
  // follows leaves it alone.
  car->rayDistance = kind.rayDistance;
  TrafficTuning().Apply(*car);
  return t;
}

// The front is toward +z: head lamps at 2.22, tail lamps at -2.22. Glass is made slightly wider
// than the cabin, 1.95 against 1.9, so that it shows 0.025 outside the paint instead of lying in
// the same plane.
MeshPtr SaloonMesh(vec3 s, vec4 paint, bool taxi) {
  // Half the body's width of 2.2, so the wheels' middles lie in its sides and half of their 0.36
  // thickness, 0.18, shows outside.
  const float hw = 1.1f;
  auto base = {
      Piece{Box({2.2f, 0.8f, 4.4f}, paint), {0, 0.75f, 0}},
      Piece{Box({1.9f, 0.65f, 2.2f}, paint), {0, 1.45f, -0.2f}},
      Piece{Box({1.95f, 0.5f, 0.08f}, kGlass), {0, 1.45f, 0.92f}},
      Piece{Box({1.95f, 0.5f, 0.08f}, kGlass), {0, 1.45f, -1.32f}},
      Piece{Box({2.0f, 0.45f, 1.8f}, kGlass), {0, 1.45f, -0.2f}},
      Piece{Box({2.3f, 0.25f, 0.2f}, kBumper), {0, 0.45f, 2.2f}},
      Piece{Box({2.3f, 0.25f, 0.2f}, kBumper), {0, 0.45f, -2.2f}},
      Piece{Box({0.45f, 0.2f, 0.08f}, kHeadLamp), {-0.7f, 0.85f, 2.22f}},
      Piece{Box({0.45f, 0.2f, 0.08f}, kHeadLamp), {0.7f, 0.85f, 2.22f}},
      Piece{Box({0.45f, 0.2f, 0.08f}, kTailLamp), {-0.7f, 0.85f, -2.22f}},
      Piece{Box({0.45f, 0.2f, 0.08f}, kTailLamp), {0.7f, 0.85f, -2.22f}},
      Piece{Wheel(), {-hw, 0.42f, 1.4f}, {0, 0, 90}},
      Piece{Wheel(), {hw, 0.42f, 1.4f}, {0, 0, 90}},
      Piece{Wheel(), {-hw, 0.42f, -1.4f}, {0, 0, 90}},
      Piece{Wheel(), {hw, 0.42f, -1.4f}, {0, 0, 90}},
  };
  // The plain car is scaled here. The taxi merges the same pieces at normal size and lets the
  // outer Merge scale them with the sign and the checks; passing `s` to both would shrink the body
  // twice.
  if (!taxi) return Merge(base, s);
  return Merge({Piece{Merge(base)},
                Piece{Box({0.9f, 0.3f, 0.45f}, kTaxiYellow), {0, 1.93f, -0.2f}},
                Piece{Box({0.7f, 0.18f, 0.47f}, kChecker), {0, 1.93f, -0.2f}},
                Piece{Box({2.24f, 0.18f, 0.5f}, kChecker), {0, 0.95f, 0.6f}},
                Piece{Box({2.24f, 0.18f, 0.5f}, kChecker), {0, 0.95f, -0.4f}}},
               s);
}

// The cargo body spans z from -2.4 to 1.2 and the bonnet from 1.2 to 2.5, so they meet without a
// gap, and both undersides are 0.4 above the road. Moving or resizing one means adjusting the
// other.
MeshPtr VanMesh(vec3 s) {
  const float hw = 1.15f;
  return Merge({Piece{Box({2.3f, 1.9f, 3.6f}, kVanWhite), {0, 1.35f, -0.6f}},
                Piece{Box({2.3f, 1.1f, 1.3f}, kVanWhite), {0, 0.95f, 1.85f}},
                Piece{Box({2.1f, 0.6f, 0.9f}, kGlass), {0, 1.7f, 1.45f}, {-25, 0, 0}},
                Piece{Box({2.34f, 0.35f, 3.6f}, kVanBlue), {0, 1.1f, -0.6f}},
                Piece{Box({2.4f, 0.25f, 0.2f}, kBumper), {0, 0.45f, 2.45f}},
                Piece{Box({2.4f, 0.25f, 0.2f}, kBumper), {0, 0.45f, -2.45f}},
                Piece{Box({0.45f, 0.22f, 0.08f}, kHeadLamp), {-0.75f, 0.95f, 2.52f}},
                Piece{Box({0.45f, 0.22f, 0.08f}, kHeadLamp), {0.75f, 0.95f, 2.52f}},
                Piece{Box({0.3f, 0.4f, 0.08f}, kTailLamp), {-0.95f, 1.0f, -2.42f}},
                Piece{Box({0.3f, 0.4f, 0.08f}, kTailLamp), {0.95f, 1.0f, -2.42f}},
                Piece{Wheel(), {-hw, 0.42f, 1.55f}, {0, 0, 90}},
                Piece{Wheel(), {hw, 0.42f, 1.55f}, {0, 0, 90}},
                Piece{Wheel(), {-hw, 0.42f, -1.6f}, {0, 0, 90}},
                Piece{Wheel(), {hw, 0.42f, -1.6f}, {0, 0, 90}}},
               s);
}

MeshPtr BusMesh(vec3 s) {
  // One mesh serves all four wheels, as Merge appends it once for each placing.
  MeshPtr bigWheel = eng::MakeCylinder(0.55f, 0.4f, 8, kTyre);
  auto windows = std::make_shared<eng::Mesh>();
  // Six panes 1.05 long at a pitch of 1.35, from z = -3.6 to 3.15, leave pillars of 0.3 between
  // them. A pane runs right through the body and is 0.04 wider than it, so one box makes the
  // windows of both sides.
  for (int i = 0; i < 6; ++i) {
    const float z = -3.6f + float(i) * 1.35f;
    windows->Append(*Box({2.84f, 0.9f, 1.05f}, kGlass), glm::translate(eng::mat4(1.0f), vec3(0, 2.35f, z)));
  }
  windows->Apply();
  return Merge({Piece{Box({2.8f, 2.8f, 10.0f}, kBusOrange), {0, 1.8f, 0}},
                Piece{Box({2.82f, 0.5f, 10.02f}, kBusCream), {0, 1.2f, 0}},
                Piece{windows},
                Piece{Box({2.5f, 1.1f, 0.08f}, kGlass), {0, 2.4f, 5.0f}},
                Piece{Box({2.6f, 0.25f, 9.4f}, kBusCream), {0, 3.3f, 0}},
                Piece{Box({2.9f, 0.3f, 0.2f}, kBumper), {0, 0.55f, 5.05f}},
                Piece{Box({2.9f, 0.3f, 0.2f}, kBumper), {0, 0.55f, -5.05f}},
                Piece{Box({0.5f, 0.25f, 0.08f}, kHeadLamp), {-0.9f, 0.95f, 5.04f}},
                Piece{Box({0.5f, 0.25f, 0.08f}, kHeadLamp), {0.9f, 0.95f, 5.04f}},
                Piece{Box({0.4f, 0.4f, 0.08f}, kTailLamp), {-1.1f, 1.0f, -5.04f}},
                Piece{Box({0.4f, 0.4f, 0.08f}, kTailLamp), {1.1f, 1.0f, -5.04f}},
                Piece{bigWheel, {-1.4f, 0.55f, 3.4f}, {0, 0, 90}},
                Piece{bigWheel, {1.4f, 0.55f, 3.4f}, {0, 0, 90}},
                Piece{bigWheel, {-1.4f, 0.55f, -3.2f}, {0, 0, 90}},
                Piece{bigWheel, {1.4f, 0.55f, -3.2f}, {0, 0, 90}}},
               s);
}

// The tank is a cylinder turned 90 degrees about x to lie along z, from -4.8 to 2.2, which leaves
// 0.3 to the cab's back at 2.5. Its top is at 2.15 + 1.35 = 3.5, the height given for the
// collider. The warning plate sits against the tank's rear end, turned 45 degrees to stand on a
// corner.
MeshPtr TankerMesh(vec3 s) {
  MeshPtr bigWheel = eng::MakeCylinder(0.55f, 0.4f, 8, kTyre);
  return Merge({Piece{Box({2.7f, 2.3f, 2.4f}, kCabGreen), {0, 1.7f, 3.7f}},
                Piece{Box({2.5f, 0.8f, 0.08f}, kGlass), {0, 2.3f, 4.92f}},
                Piece{Box({2.72f, 0.6f, 1.2f}, kGlass), {0, 2.3f, 3.9f}},
                Piece{Box({2.4f, 0.4f, 7.4f}, kBumper), {0, 0.75f, -1.2f}},
                Piece{eng::MakeCylinder(1.35f, 7.0f, 10, kTankSilver), {0, 2.15f, -1.3f}, {90, 0, 0}},
                Piece{Box({2.76f, 0.35f, 7.0f}, kDanger), {0, 2.15f, -1.3f}},
                Piece{Box({0.9f, 0.9f, 0.1f}, kDanger), {0, 2.2f, -4.85f}, {0, 0, 45}},
                Piece{Box({2.8f, 0.3f, 0.2f}, kBumper), {0, 0.55f, 5.0f}},
                Piece{Box({0.5f, 0.25f, 0.08f}, kHeadLamp), {-0.9f, 1.0f, 4.92f}},
                Piece{Box({0.5f, 0.25f, 0.08f}, kHeadLamp), {0.9f, 1.0f, 4.92f}},
                Piece{Box({0.4f, 0.4f, 0.08f}, kTailLamp), {-1.1f, 0.9f, -4.92f}},
                Piece{Box({0.4f, 0.4f, 0.08f}, kTailLamp), {1.1f, 0.9f, -4.92f}},
                Piece{bigWheel, {-1.35f, 0.55f, 3.6f}, {0, 0, 90}},
                Piece{bigWheel, {1.35f, 0.55f, 3.6f}, {0, 0, 90}},
                Piece{bigWheel, {-1.35f, 0.55f, -2.4f}, {0, 0, 90}},
                Piece{bigWheel, {1.35f, 0.55f, -2.4f}, {0, 0, 90}},
                Piece{bigWheel, {-1.35f, 0.55f, -3.8f}, {0, 0, 90}},
                Piece{bigWheel, {1.35f, 0.55f, -3.8f}, {0, 0, 90}}},
               s);
}

// The tanker's crash effects, as its first two children, off until the crash: a burst
// of fire, and flames with smoke rising from the wreck.
void AddCrashEffects(eng::World& w, GameObject* tanker) {
  // Children inherit the tanker's scale, so their offsets are divided by it; the burst then sits
  // 2.0 above the road line at normal size.
  const vec3 inv = 1.0f / core::Traits(core::VehicleKind::Tanker).scale;
  // The order of creation matters: the burst has to be the first child and the fire the second,
  // and no other child may be added to the tanker before them.
  GameObject* burst = w.CreateObject("Explosion", tanker);
  burst->transform().SetLocalPosition(vec3(0, 2.0f, 0) * inv);
  auto* b = burst->AddComponent<eng::ParticleEmitter>();
  // Rate times lifetime, 260 * 0.7 = 182, stays under the cap of 220; raising either needs a look
  // at maxParticles too.
  b->rate = 260;
  b->lifetime = 0.7f;
  b->speed = 14;
  b->spread = 85;
  b->size = 2.2f;
  b->endSize = 0.6f;
  b->startColor = {1.0f, 0.95f, 0.55f, 1};
  b->endColor = {0.95f, 0.25f, 0.05f, 0};
  b->gravity = {0, -6, 0};
  b->maxParticles = 220;
  burst->SetActive(false);

  GameObject* fire = w.CreateObject("FireAndSmoke", tanker);
  fire->transform().SetLocalPosition(vec3(0, 3.2f, -1.0f) * inv);
  auto* f = fire->AddComponent<eng::ParticleEmitter>();
  // Here 45 * 1.8 = 81 against a cap of 140. The particles grow and turn from orange to a clear
  // grey, so one emitter shows both flame and smoke.
  f->rate = 45;
  f->lifetime = 1.8f;
  f->speed = 4;
  f->spread = 20;
  f->size = 1.4f;
  f->endSize = 2.6f;
  f->startColor = {1.0f, 0.55f, 0.1f, 1};
  f->endColor = {0.25f, 0.25f, 0.28f, 0};
  // Upward, unlike the burst's, so the smoke keeps rising.
  f->gravity = {0, 3, 0};
  f->maxParticles = 140;
  fire->SetActive(false);
}

// --- coins and pick-ups ------------------------------------------------------------------
// A pick-up's probe looks 0.03 up from one unit above a lane anchor: the coin's and
// the nitro's trigger begin just above that height, so a probe finds what is there.

GameObject* MakeCoin(eng::World& w) {
  AssetCache& cache = AssetCache::Get();
  GameObject* t = w.CreateTemplate("Coin");
  t->SetTag("Gold");
  t->SetLayer(GameLayers::kPickUps);
  // The discs are turned to face along z. Their thicknesses step from 0.16 to 0.2 to 0.22, so the
  // inner disc and the bar stand out from both faces and are not hidden in the rim.
  t->AddComponent<eng::MeshRenderer>(cache.Mesh("coin", [] {
    return Merge({Piece{eng::MakeCylinder(0.6f, 0.16f, 12, kGold), {0, 0, 0}, {90, 0, 0}},
                  Piece{eng::MakeCylinder(0.38f, 0.2f, 10, kGoldDeep), {0, 0, 0}, {90, 0, 0}},
                  Piece{Box({0.12f, 0.44f, 0.22f}, kGold), {0, 0, 0}}});
  }), cache.Material("coin"));
  // Coins lie 1.5 above the road: the trigger's underside is at 1.015.
  auto* c = t->AddComponent<eng::BoxCollider>(vec3(1.2f, 0.97f, 1.0f));
  // Half of 0.97 is 0.485, and 1.5 - 0.485 = 1.015. The probe reaches from 1.0 to 1.03, so it
  // overlaps the trigger by 0.015; a change of height or size has to keep that overlap.
  c->SetTrigger(true);
  DressCoin(w, t);
  return t;
}

GameObject* MakeNitro(eng::World& w) {
  AssetCache& cache = AssetCache::Get();
  GameObject* t = w.CreateTemplate("Nitro");
  t->SetTag("Nitro");
  t->SetLayer(GameLayers::kPickUps);
  t->AddComponent<eng::MeshRenderer>(cache.Mesh("nitro", [] {
    eng::VoxelBuilder bolt(0.12f);
    // The integer division steps the upper stroke: x is 1, 1, 0, 0 at heights 4 to 7.
    for (int y = 0; y < 4; ++y) bolt.Set(1 - y / 2, y + 4, 0, kBolt);
    bolt.Fill({-1, 3, 0}, {1, 3, 0}, kBolt);
    // The lower stroke goes down from the crossbar: x is 0, 0, -1 at heights 2, 1, 0, since -1 / 2
    // truncates to 0.
    for (int y = 0; y < 3; ++y) bolt.Set(-y / 2, 2 - y, 0, kBolt);
    // The can stands on its origin, 1.2 high about a centre at 0.6. The bolt is set on the front,
    // and again on the back turned 180 degrees about y so that it faces outward there.
    return Merge({Piece{eng::MakeCylinder(0.5f, 1.2f, 10, kNitroRed), {0, 0.6f, 0}},
                  Piece{eng::MakeCylinder(0.52f, 0.14f, 10, kSteel), {0, 0.1f, 0}},
                  Piece{eng::MakeCylinder(0.52f, 0.14f, 10, kSteel), {0, 1.15f, 0}},
                  Piece{eng::MakeCylinder(0.22f, 0.3f, 8, kSteel), {0, 1.35f, 0}},
                  Piece{bolt.Build(vec3(0, 0, 0.06f)), {0, 0.05f, 0.52f}},
                  Piece{bolt.Build(vec3(0, 0, 0.06f)), {0, 0.05f, -0.52f}, {0, 180, 0}}});
  }), cache.Material("pickup.nitro"));
  // Floating at 0.7: the trigger's underside is at 1.015.
  auto* c = t->AddComponent<eng::BoxCollider>(vec3(1.3f, 1.1f, 1.3f), vec3(0, 0.865f, 0));
  // The box's underside is at 0.865 - 0.55 = 0.315, and floating at 0.7 brings it to 1.015.
  c->SetTrigger(true);
  return t;
}

GameObject* MakeExploder(eng::World& w) {
  AssetCache& cache = AssetCache::Get();
  GameObject* t = w.CreateTemplate("Exploder");
  t->SetTag("Exploder");
  t->SetLayer(GameLayers::kPickUps);
  // The origin is the ball's centre, not its foot. Cones are made upright, so each of the four
  // spikes gets its own quarter turn to lie along the axis it is placed on.
  t->AddComponent<eng::MeshRenderer>(cache.Mesh("exploder", [] {
    return Merge({Piece{eng::MakeSphere(0.85f, 10, 7, kBomb)},
                  Piece{eng::MakeCylinder(0.88f, 0.22f, 10, kWarn)},
                  Piece{eng::MakeCylinder(0.2f, 0.35f, 6, kSteel), {0, 0.95f, 0}},
                  Piece{Box({0.08f, 0.4f, 0.08f}, kBolt), {0.1f, 1.25f, 0}, {0, 0, -30}},
                  Piece{Box({0.25f, 0.25f, 0.25f}, kBolt), {0.25f, 1.45f, 0}, {45, 0, 45}},
                  Piece{eng::MakeCone(0.2f, 0.45f, 4, kSteel), {0, 0, 0.95f}, {90, 0, 0}},
                  Piece{eng::MakeCone(0.2f, 0.45f, 4, kSteel), {0, 0, -0.95f}, {-90, 0, 0}},
                  Piece{eng::MakeCone(0.2f, 0.45f, 4, kSteel), {0.95f, 0, 0}, {0, 0, -90}},
                  Piece{eng::MakeCone(0.2f, 0.45f, 4, kSteel), {-0.95f, 0, 0}, {0, 0, 90}}});
  }), cache.Material("pickup.exploder"));
  // On the ground at 1.3: the trigger's underside is at 1.015.
  auto* c = t->AddComponent<eng::BoxCollider>(vec3(1.9f, 1.2f, 1.9f), vec3(0, 0.315f, 0));
  // The box is centred 0.315 above the ball's middle, so its underside is at 0.315 - 0.6 = -0.285,
  // and 1.3 - 0.285 = 1.015.
  c->SetTrigger(true);
  return t;
}

// Build runs last, once the places, the spacing and the coin are set. The patterns share the one
// coin template given here.
GameObject* MakePattern(eng::World& w, const GoldPatternData& data, GameObject* coin) {
  GameObject* t = w.CreateTemplate("GoldPattern." + data.name);
  t->SetTag("GoldPattern");
  auto* b = t->AddComponent<CoinPatternBuilder>();
  b->CoinPlaces = data.coins;
  b->DistanceBetweenCoins = data.spacing;
  b->CoinPrefab = coin;
  b->Build();
  return t;
}

}  // namespace

// The table was given no registering function of its own, so this declares a section made of just
// its four keys.
void RegisterTrafficTuning() { TrafficTuning().Register(); }


TrafficContent BuildTrafficContent(eng::World& w) {
  TrafficContent tc;
  // Look-ahead reaches from the vehicle's middle to a few lengths ahead of its nose.
  const VehicleKind saloon{.name = "Saloon", .tag = "Car", .size = {2.2f, 1.8f, 4.6f}, .mass = 1.5f, .rayDistance = 8.0f};
  // Differs from the saloon in name and paint only; its own name gives it a mesh of its own in the
  // cache.
  const VehicleKind taxi{.name = "Taxi", .tag = "Car", .size = {2.2f, 1.8f, 4.6f}, .mass = 1.5f, .rayDistance = 8.0f};
  const VehicleKind van{.name = "Van", .tag = "Car", .size = {2.4f, 2.4f, 5.1f}, .mass = 2.0f, .rayDistance = 8.5f};
  // The look-ahead counts from the middle, so of its 12.0 the bus uses 5.1 to reach its nose and
  // sees 6.9 beyond; a saloon sees 8.0 - 2.3 = 5.7.
  const VehicleKind bus{.name = "Bus", .tag = "Bus", .size = {2.9f, 3.4f, 10.2f}, .mass = 5.0f, .rayDistance = 12.0f};
  const VehicleKind tanker{.name = "Tanker", .tag = "Tanker", .size = {2.8f, 3.5f, 10.0f}, .mass = 6.0f, .rayDistance = 12.0f};
  tc.cars.emplace_back(MakeVehicle(w, saloon, [](vec3 s) { return SaloonMesh(s, kSaloonRed, false); }));
  tc.cars.emplace_back(MakeVehicle(w, taxi, [](vec3 s) { return SaloonMesh(s, kTaxiYellow, true); }));
  tc.cars.emplace_back(MakeVehicle(w, van, VanMesh));
  tc.buses.emplace_back(MakeVehicle(w, bus, BusMesh));
  // Held in a pointer first, because the crash effects have to be added to this one template.
  GameObject* tankerTemplate = MakeVehicle(w, tanker, TankerMesh);
  AddCrashEffects(w, tankerTemplate);
  tc.tankers.emplace_back(tankerTemplate);

  // Made before the loop below, which hands tc.coin to every pattern.
  tc.coin = MakeCoin(w);
  tc.nitro = MakeNitro(w);
  tc.exploder = MakeExploder(w);
  for (const GoldPatternData& p : GoldPatterns()) tc.goldPatterns.emplace_back(MakePattern(w, p, tc.coin));
  return tc;
}
