#include "content/player_content.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/effects.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "game/tuning.h"
#include "player/bender_camera.h"
#include "player/camera_controller.h"
#include "player/mesh_collide_script.h"
#include "player/player_controller.h"
#include "player/spark_update.h"
#include "roster/character.h"

using namespace eng;

void RegisterPlayerTuning() {
  Tuning::Register("player", {
                                 Tuning::Float("minSpeed", 18).Between(0, 200),
                                 Tuning::Float("maxSpeed", 34).Between(0, 200),
                                 Tuning::Float("timeToReachMaxSpeed", 90).Above(0).AtMost(36000),
                                 Tuning::Float("maxAngularVelocity", 25).Between(0, 1000),
                                 Tuning::Float("nitroTimeInit", 3).Above(0).AtMost(600),
                                 Tuning::Float("nitroCoefficient", 1.5f).Between(0.1, 10),
                                 Tuning::Float("mass", 1).Between(0.01, 1000),
                             });
  Tuning::Register("camera", {
                                 Tuning::Vec3("offset", {0, 9.5f, -13}).Between(-100, 100),
                                 Tuning::Float("pitch", 21).Between(-89, 89),
                                 Tuning::Float("fieldOfView", 60).Between(10, 120),
                                 Tuning::Float("smoothTime", 0.1f).Between(0, 10),
                                 Tuning::Float("zoomInFov", 40).Between(1, 120),
                                 Tuning::Float("extraCullHeight", 0.3f).Between(0, 2),
                                 // The far road curves down to the horizon: d units ahead
                                 // drops by bendStrength * d * d.
                                 Tuning::Float("bendStrength", 0.0009f).Between(0, 0.01),
                             });
}

namespace {

// --- the animals ------------------------------------------------------------------
// Every animal is a handful of voxel parts under the model root. The parts sit right
// below the model, so their colliders are two levels below the player, and part 1 is
// the head, whose height the spark follows.

constexpr float kVoxel = 0.25f;

struct Part {
  const char* name;
  MeshPtr mesh;
  vec3 rest;          // local position of the part's pivot
  vec3 colliderSize;  // zero: no collider
  vec3 colliderCenter{0.0f};
};

struct Palette {
  vec4 hide, belly, dark, horn, eye;
};

vec4 Rgb(int r, int g, int b) { return vec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

// A chunky bull: barrel body, blocky head with horns and a pale snout, four legs
// hinged at the hip, a tufted tail.
std::vector<Part> BullParts(const Palette& p) {
  std::vector<Part> parts;
  {  // body, centred over the origin; 8 x 7 x 14 voxels
    VoxelBuilder v(kVoxel);
    v.Fill({-4, 0, -7}, {3, 6, 6}, p.hide);
    v.Fill({-3, -1, -5}, {2, -1, 4}, p.belly);
    v.Fill({-4, 7, -6}, {3, 7, 1}, p.hide);  // hump over the shoulders
    v.Fill({-4, 3, 2}, {3, 3, 2}, p.dark);    // a darker band behind the shoulders
    parts.push_back({"Body", v.Build(vec3(0, 0, 0)), vec3(0, 1.4f, 0), vec3(2.0f, 2.0f, 3.6f), vec3(0, 0.9f, 0)});
  }
  {  // head, pivot at the neck
    VoxelBuilder v(kVoxel);
    v.Fill({-3, -2, 0}, {2, 3, 4}, p.hide);
    v.Fill({-2, -3, 5}, {1, 0, 6}, p.belly);  // snout
    v.Set(-2, -2, 7, p.dark);
    v.Set(1, -2, 7, p.dark);  // nostrils
    v.Set(-3, 1, 4, p.eye);
    v.Set(2, 1, 4, p.eye);
    v.Fill({-6, 3, 2}, {-4, 3, 2}, p.horn);
    v.Fill({3, 3, 2}, {5, 3, 2}, p.horn);
    v.Set(-6, 4, 2, p.horn);
    v.Set(5, 4, 2, p.horn);
    v.Set(-6, 5, 2, p.horn);
    v.Set(5, 5, 2, p.horn);
    parts.push_back({"Head", v.Build(), vec3(0, 2.6f, 1.6f), vec3(1.5f, 1.6f, 1.6f), vec3(0, 0.1f, 0.9f)});
  }
  const char* legs[4] = {"LegFL", "LegFR", "LegBL", "LegBR"};
  const vec3 hips[4] = {{0.6f, 1.5f, 1.1f}, {-0.6f, 1.5f, 1.1f}, {0.6f, 1.5f, -1.2f}, {-0.6f, 1.5f, -1.2f}};
  for (int i = 0; i < 4; ++i) {  // pivot at the hip, hoof at the bottom
    VoxelBuilder v(kVoxel);
    v.Fill({-1, -5, -1}, {0, -1, 0}, p.hide);
    v.Fill({-1, -6, -1}, {0, -6, 0}, p.dark);
    parts.push_back({legs[i], v.Build(), hips[i], vec3(0.0f)});
  }
  {  // tail, pivot at the rump
    VoxelBuilder v(kVoxel);
    v.Fill({0, -3, -1}, {0, 0, -1}, p.hide);
    v.Fill({-1, -5, -2}, {1, -4, -1}, p.dark);
    parts.push_back({"Tail", v.Build(), vec3(0, 2.9f, -1.8f), vec3(0.0f)});
  }
  return parts;
}

AnimationTrack PositionTrack(const std::string& path, const std::vector<std::pair<float, vec3>>& keys) {
  AnimationTrack t;
  t.path = path;
  t.kind = TrackKind::Position;
  for (auto& [time, v] : keys) {
    t.times.push_back(time);
    t.values.push_back(vec4(v, 0));
  }
  return t;
}

AnimationTrack RotationTrack(const std::string& path, const std::vector<std::pair<float, vec3>>& keys) {
  AnimationTrack t;
  t.path = path;
  t.kind = TrackKind::Rotation;
  for (auto& [time, euler] : keys) {
    const quat q = Euler(euler);
    t.times.push_back(time);
    t.values.push_back(vec4(q.x, q.y, q.z, q.w));
  }
  return t;
}

// Gallop: diagonal legs swing together, the body bobs twice per stride, the head nods.
std::shared_ptr<AnimationClip> RunClip(const std::vector<Part>& parts, float stride) {
  auto c = std::make_shared<AnimationClip>("run", true);
  const float h = stride / 2, q = stride / 4;
  for (const Part& p : parts) {
    const std::string n = p.name;
    if (n == "Body" || n == "Head")
      c->AddTrack(PositionTrack(n, {{0, p.rest}, {q, p.rest + vec3(0, 0.18f, 0)}, {h, p.rest},
                                    {h + q, p.rest + vec3(0, 0.18f, 0)}, {stride, p.rest}}));
    if (n == "Head") c->AddTrack(RotationTrack(n, {{0, {4, 0, 0}}, {h, {-6, 0, 0}}, {stride, {4, 0, 0}}}));
    if (n.rfind("Leg", 0) == 0) {
      const bool first = n == "LegFL" || n == "LegBR";
      const float a = first ? 35.0f : -35.0f;
      c->AddTrack(RotationTrack(n, {{0, {a, 0, 0}}, {h, {-a, 0, 0}}, {stride, {a, 0, 0}}}));
      c->AddTrack(PositionTrack(n, {{0, p.rest}, {stride, p.rest}}));
    }
    if (n == "Tail") c->AddTrack(RotationTrack(n, {{0, {-30, 0, 15}}, {h, {-40, 0, -15}}, {stride, {-30, 0, 15}}}));
  }
  return c;
}

std::shared_ptr<AnimationClip> IdleClip(const std::vector<Part>& parts) {
  auto c = std::make_shared<AnimationClip>("idle", true);
  for (const Part& p : parts) {
    const std::string n = p.name;
    if (n == "Body" || n == "Head")
      c->AddTrack(PositionTrack(n, {{0, p.rest}, {0.8f, p.rest + vec3(0, 0.06f, 0)}, {1.6f, p.rest}}));
    if (n == "Head") c->AddTrack(RotationTrack(n, {{0, {8, 0, 0}}, {0.8f, {8, 6, 0}}, {1.6f, {8, 0, 0}}}));
    if (n.rfind("Leg", 0) == 0) {
      c->AddTrack(RotationTrack(n, {{0, {0, 0, 0}}, {1.6f, {0, 0, 0}}}));
      c->AddTrack(PositionTrack(n, {{0, p.rest}, {1.6f, p.rest}}));
    }
    if (n == "Tail") c->AddTrack(RotationTrack(n, {{0, {-10, 0, 10}}, {0.8f, {-10, 0, -10}}, {1.6f, {-10, 0, 10}}}));
  }
  return c;
}

// Every part rises on one arc, so the colliders rise with the model; `roll` leans the
// animal into a lane change made in the air.
std::shared_ptr<AnimationClip> JumpClip(const char* name, const std::vector<Part>& parts, float height,
                                        float length, float roll) {
  auto c = std::make_shared<AnimationClip>(name, false);
  const int kKeys = 8;
  for (const Part& p : parts) {
    const std::string n = p.name;
    std::vector<std::pair<float, vec3>> keys;
    for (int k = 0; k <= kKeys; ++k) {
      const float s = float(k) / kKeys;
      keys.push_back({s * length, p.rest + vec3(0, 4 * height * s * (1 - s), 0)});
    }
    c->AddTrack(PositionTrack(n, keys));
    if (n.rfind("Leg", 0) == 0) {
      const float tuck = n[3] == 'F' ? -50.0f : 50.0f;
      c->AddTrack(RotationTrack(n, {{0, {0, 0, 0}}, {length * 0.3f, {tuck, 0, 0}}, {length * 0.8f, {tuck, 0, 0}},
                                    {length, {0, 0, 0}}}));
    }
    if (n == "Body" || n == "Head")
      c->AddTrack(RotationTrack(n, {{0, {0, 0, 0}}, {length * 0.5f, {-8, 0, roll}}, {length, {0, 0, 0}}}));
  }
  return c;
}

std::shared_ptr<AnimationClip> LeanClip(const char* name, const std::vector<Part>& parts, float roll) {
  auto c = std::make_shared<AnimationClip>(name, false);
  for (const Part& p : parts) {
    const std::string n = p.name;
    if (n == "Body" || n == "Head")
      c->AddTrack(RotationTrack(n, {{0, {0, 0, 0}}, {0.1f, {0, 0, roll}}, {0.25f, {0, 0, 0}}}));
    if (n.rfind("Leg", 0) == 0) c->AddTrack(PositionTrack(n, {{0, p.rest}, {0.25f, p.rest}}));
  }
  return c;
}

// The states and parameters the player drives: "GameStart" starts the run; "jump",
// "turn_left" and "turn_right" are held for a moment by the player's routines.
std::shared_ptr<AnimatorController> AnimalController(const std::vector<Part>& parts) {
  auto ac = std::make_shared<AnimatorController>();
  ac->AddParameter("GameStart", AnimatorParameterType::Bool);
  ac->AddParameter("jump", AnimatorParameterType::Bool);
  ac->AddParameter("turn_left", AnimatorParameterType::Bool);
  ac->AddParameter("turn_right", AnimatorParameterType::Bool);
  ac->AddState("idle", IdleClip(parts));
  ac->AddState("run", RunClip(parts, 0.42f));
  ac->AddState("jump", JumpClip("jump", parts, 4.0f, 0.75f, 0));
  ac->AddState("JumpTurnLeft", JumpClip("JumpTurnLeft", parts, 4.0f, 0.75f, -18));
  ac->AddState("JumpTurnRight", JumpClip("JumpTurnRight", parts, 4.0f, 0.75f, 18));
  // Toward +X the animal leans onto its left side (screen left), and the reverse.
  ac->AddState("TurnLeft", LeanClip("TurnLeft", parts, -14));
  ac->AddState("TurnRight", LeanClip("TurnRight", parts, 14));
  ac->AddTransition("idle", "run").If("GameStart").Duration(0.1f);
  for (const char* from : {"run", "TurnLeft", "TurnRight"}) ac->AddTransition(from, "jump").If("jump");
  ac->AddTransition("run", "TurnLeft").If("turn_left");
  ac->AddTransition("run", "TurnRight").If("turn_right");
  for (const char* s : {"TurnLeft", "TurnRight", "jump", "JumpTurnLeft", "JumpTurnRight"})
    ac->AddTransition(s, "run").ExitTime(1.0f).Duration(0.05f);
  return ac;
}

GameObject* MakeAnimal(World& world, const char* name, int price, bool isFree, const Palette& palette) {
  GameObject* root = world.CreateTemplate(name);
  const std::vector<Part> parts = BullParts(palette);
  auto material = std::make_shared<Material>(std::string(name) + "Hide", vec4(1.0f));
  for (const Part& p : parts) {
    GameObject* go = world.CreateObject(p.name, root);
    go->transform().SetLocalPosition(p.rest);
    go->AddComponent<MeshRenderer>(p.mesh, material);
    if (p.colliderSize.x > 0) {
      go->AddComponent<BoxCollider>(p.colliderSize, p.colliderCenter);
      go->AddComponent<MeshCollideScript>();
    }
  }
  root->AddComponent<Animator>(AnimalController(parts));
  auto* record = root->AddComponent<Character>();
  record->characterName = name;
  record->price = price;
  record->isFree = isFree;
  return root;
}

// The gold spark: a small star that pops on the trigger "Gold".
GameObject* MakeSpark(World& world, GameObject* player) {
  GameObject* spark = world.CreateObject("Spark", player);
  spark->transform().SetLocalPosition(vec3(0, 4.5f, 0));
  GameObject* glow = world.CreateObject("Glow", spark);
  VoxelBuilder v(0.3f);
  const vec4 gold = Rgb(255, 214, 64), white = Rgb(255, 250, 220);
  v.Fill({-1, 0, 0}, {1, 0, 0}, gold);
  v.Fill({0, -1, 0}, {0, 1, 0}, gold);
  v.Set(0, 0, -1, white);
  v.Set(0, 0, 1, white);
  auto mat = std::make_shared<Material>("Spark", vec4(1.0f));
  mat->unlit = true;
  glow->AddComponent<MeshRenderer>(v.Build(vec3(0.15f)), mat);
  glow->transform().SetLocalScale(vec3(0.0f));

  auto pop = std::make_shared<AnimationClip>("pop", false);
  pop->Scale("Glow", {{0, vec3(0.0f)}, {0.08f, vec3(1.6f)}, {0.3f, vec3(0.0f)}});
  pop->Rotation("Glow", {{0, vec3(0, 0, 0)}, {0.3f, vec3(0, 0, 90)}});
  auto rest = std::make_shared<AnimationClip>("rest", true);
  rest->Scale("Glow", {{0, vec3(0.0f)}, {1, vec3(0.0f)}});
  auto ac = std::make_shared<AnimatorController>();
  ac->AddParameter("Gold", AnimatorParameterType::Trigger);
  ac->AddState("rest", rest);
  ac->AddState("pop", pop);
  ac->AddAnyStateTransition("pop").If("Gold").CanTransitionToSelf(true);
  ac->AddTransition("pop", "rest").ExitTime(1.0f);
  spark->AddComponent<Animator>(ac);
  spark->AddComponent<sparkUpdate>();
  return spark;
}

// Speed streaks far ahead of the animal; off until something switches them on.
ParticleEmitter* MakeStreaks(World& world) {
  GameObject* go = world.CreateObject("Particle");
  auto* fx = go->AddComponent<ParticleEmitter>();
  fx->rate = 30;
  fx->lifetime = 0.8f;
  fx->speed = 25;
  fx->spread = 60;
  fx->size = 0.25f;
  fx->endSize = 0.05f;
  fx->startColor = vec4(1, 1, 1, 0.8f);
  fx->endColor = vec4(1, 1, 1, 0);
  fx->gravity = vec3(0.0f);
  go->transform().SetRotation(Euler(0, 180, 0));  // streaks fly back toward the player
  return fx;
}

}  // namespace

std::vector<Ref<GameObject>> CharacterTemplates(World& world) {
  static World* madeFor = nullptr;
  static std::vector<Ref<GameObject>> cache;
  bool alive = madeFor == &world && !cache.empty();
  for (auto& r : cache) alive = alive && r;
  if (!alive) {
    cache.clear();
    madeFor = &world;
    const Palette bull{Rgb(140, 82, 44), Rgb(222, 190, 150), Rgb(70, 40, 24), Rgb(245, 236, 210), Rgb(20, 20, 20)};
    const Palette ox{Rgb(60, 60, 68), Rgb(170, 170, 176), Rgb(28, 28, 32), Rgb(235, 225, 200), Rgb(230, 60, 40)};
    for (GameObject* t : {MakeAnimal(world, "Bull", 0, true, bull), MakeAnimal(world, "Ox", 250, false, ox)}) {
      world.DontDestroyOnLoad(t);
      cache.emplace_back(t);
    }
  }
  return cache;
}

PlayerScene BuildPlayerScene(World& world) {
  const TuningSection& tp = Tuning::Section("player");
  const TuningSection& tc = Tuning::Section("camera");
  PlayerScene out;

  GameObject* player = world.CreateObject("Player");
  player->SetTag("Player");
  out.player = player;
  MakeSpark(world, player);  // child 0; the model becomes child 1 at start
  auto* body = player->AddComponent<RigidBody>();
  body->SetMass(tp.Float("mass"));
  body->SetUseGravity(false);  // on at the first change to Playing
  // X belongs to the lane changes and the height to the road: the body only runs.
  body->SetConstraints(Constraints::FreezePositionX | Constraints::FreezePositionY | Constraints::FreezeRotation);

  // The shadow stands apart from the player's tree (whose child order the game
  // relies on) and follows the model's body, so it tightens and pales in a jump.
  auto* shadow = world.CreateObject("PlayerShadow")->AddComponent<BlobShadow>();
  shadow->follow = player;
  shadow->followName = "Body";
  shadow->restHeight = 1.4f;
  shadow->radius = 2.0f;
  shadow->aspect = 1.4f;
  shadow->opacity = 0.6f;
  shadow->fadeHeight = 8.0f;

  auto* pc = player->AddComponent<PlayerController>();
  out.controller = pc;
  pc->minSpeed = tp.Float("minSpeed");
  pc->maxSpeed = tp.Float("maxSpeed");
  pc->currentSpeed = pc->minSpeed;
  pc->timeToReachMaxSpeed = tp.Float("timeToReachMaxSpeed");
  pc->maxAngularVelocity = tp.Float("maxAngularVelocity");
  pc->nitroTimeInit = tp.Float("nitroTimeInit");
  pc->nitroCoefficient = tp.Float("nitroCoefficient");
  pc->particle = MakeStreaks(world);

  GameObject* cam = world.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition(player->transform().Position() + tc.Vec3("offset"));
  cam->transform().SetLocalEulerAngles(vec3(tc.Float("pitch"), 0, 0));
  auto* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = tc.Float("fieldOfView");
  camera->farClip = 400;
  auto* cc = cam->AddComponent<CameraController>();
  cc->playerTransform = player;
  cc->smoothTime = tc.Float("smoothTime");
  cc->zoomInFov = tc.Float("zoomInFov");
  // Switched on by the nitro boost.
  cam->AddComponent<MotionBlur>()->SetEnabled(false);
  auto* bender = cam->AddComponent<BenderCamera>();
  bender->extraCullHeight = tc.Float("extraCullHeight");
  bender->_camera = camera;
  pc->cameraController = cc;
  world.GetSystem<RenderSystem>().Settings().bendStrength = tc.Float("bendStrength");
  out.camera = cam;
  out.cameraController = cc;
  return out;
}
