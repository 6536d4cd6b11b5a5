#include "content/player_content.h"

#include "content/animal_content.h"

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
#include "content/shipped_tuning.h"
#include "content/tuning_table.h"
#include "game/tuning.h"
#include "game/chase_camera.h"
#include "player/bender_camera.h"
#include "player/camera_controller.h"
#include "player/mesh_collide_script.h"
#include "player/player_controller.h"
#include "player/shot_camera.h"
#include "player/spark_update.h"
#include "roster/character.h"

using namespace eng;

const TuningTable<PlayerController>& PlayerTuning() {
  using P = PlayerController;
  static const TuningTable<PlayerController> table("player", {
      {Tuning::Float("minSpeed").Between(0, 200), &P::minSpeed},
      {Tuning::Float("maxSpeed").Between(0, 200), &P::maxSpeed},
      {Tuning::Float("timeToReachMaxSpeed").Above(0).AtMost(36000), &P::timeToReachMaxSpeed},
      {Tuning::Float("maxAngularVelocity").Between(0, 1000), &P::maxAngularVelocity},
      {Tuning::Float("nitroTimeInit").Above(0).AtMost(600), &P::nitroTimeInit},
      {Tuning::Float("nitroCoefficient").Between(0.1, 10), &P::nitroCoefficient},
      {Tuning::Float("mass").Between(0.01, 1000), {}},  // the body's
      {Tuning::Float("carHitSpeedLoss").Between(0, 200), &P::carHitSpeedLoss},
      {Tuning::Float("throwMinAngle").Between(0, 90), &P::throwMinAngle},
      {Tuning::Float("throwMaxAngle").Between(0, 90), &P::throwMaxAngle},
      {Tuning::Float("throwSpeed").Between(0, 1000), &P::throwSpeed},
      {Tuning::Float("sweepReach").Between(0, 200), &P::sweepReach},
      {Tuning::Float("sweepLift").Between(0, 1000), &P::sweepLift},
  });
  return table;
}

void RegisterPlayerTuning() {
  PlayerTuning().Register();
  RegisterCameraTuning();
}

// The "camera" section sets the camera, its follow, its chase lean and its bend: a
// table each; offset, pitch and bendStrength are read where the camera is placed.
const TuningTable<Camera>& CameraTuning() {
  static const TuningTable<Camera> table(
      "camera",
      {
          {Tuning::Vec3("offset").Between(-100, 100), {}},
          {Tuning::Float("pitch").Between(-89, 89), {}},
          {Tuning::Float("fieldOfView").Between(10, 120), &Camera::fieldOfView},
          // The far road curves down to the horizon: d units ahead drops by
          // bendStrength * d * d.
          {Tuning::Float("bendStrength").Between(0, 0.01), {}},
          // Meshes wholly nearer the camera than this are not drawn.
          {Tuning::Float("nearHideDepth").Between(0, 50), &Camera::nearHideDepth},
      },
      RegisterCameraTuning);
  return table;
}

const TuningTable<CameraController>& FollowTuning() {
  static const TuningTable<CameraController> table(
      "camera",
      {
          {Tuning::Float("smoothTime").Between(0, 10), &CameraController::smoothTime},
          {Tuning::Float("zoomInFov").Between(1, 120), &CameraController::zoomInFov},
      },
      RegisterCameraTuning);
  return table;
}

const TuningTable<ChaseCamera>& ChaseTuning() {
  static const TuningTable<ChaseCamera> table(
      "camera",
      {
          // Keepers nearer than this light the danger cue and lean the camera toward
          // them, by up to chaseLean of the way...
          {Tuning::Float("dangerDistance").Between(8, 100), &ChaseCamera::far},
          {Tuning::Float("chaseLean").Between(0, 1), &ChaseCamera::leanShare},
          {Tuning::Float("chaseLeanMax").Between(0, 20), &ChaseCamera::maxLean},
          // ...and it backs off and rises by up to this.
          {Tuning::Vec3("chasePullBack").Between(-50, 50), &ChaseCamera::pullBack},
      },
      RegisterCameraTuning);
  return table;
}

const TuningTable<BenderCamera>& BendTuning() {
  static const TuningTable<BenderCamera> table(
      "camera", {{Tuning::Float("extraCullHeight").Between(0, 2), &BenderCamera::extraCullHeight}},
      RegisterCameraTuning);
  return table;
}

void RegisterCameraTuning() {
  // Declared once for all four tables.
  std::vector<TuningKey> keys;
  for (std::vector<TuningKey> part : {CameraTuning().Keys(), FollowTuning().Keys(), ChaseTuning().Keys(),
                                      BendTuning().Keys()})
    for (TuningKey& k : part) keys.push_back(std::move(k));
  RegisterShippedSection("camera", std::move(keys));
}

namespace {

// Maps 0 to 255 channels to 0 to 1: (255, 214, 64) becomes about (1, 0.84, 0.25), fully opaque.
vec4 Rgb(int r, int g, int b) { return vec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

// The gold spark: a small star that pops on the trigger "Gold".
GameObject* MakeSpark(World& world, GameObject* player) {
  GameObject* spark = world.CreateObject("Spark", player);
  spark->transform().SetLocalPosition(vec3(0, 4.5f, 0));
  GameObject* glow = world.CreateObject("Glow", spark);
  // Fill bounds are inclusive, so the two bars are three cells long and cross at the centre; the
  // white cells stick out in front and behind. The 0.15 given to Build is half of the 0.3 cell
  // size.
  VoxelBuilder v(0.3f);
  const vec4 gold = Rgb(255, 214, 64), white = Rgb(255, 250, 220);
  v.Fill({-1, 0, 0}, {1, 0, 0}, gold);
  v.Fill({0, -1, 0}, {0, 1, 0}, gold);
  v.Set(0, 0, -1, white);
  v.Set(0, 0, 1, white);
  auto mat = std::make_shared<Material>("Spark", vec4(1.0f));
  mat->unlit = true;
  glow->AddComponent<MeshRenderer>(v.Build(vec3(0.15f)), mat);
  // Zero scale hides the star until the first pop.
  glow->transform().SetLocalScale(vec3(0.0f));

  // The star swells to 1.6 within 0.08 seconds, then shrinks to nothing by 0.3 while making a
  // quarter turn. The tracks find their target by name, so "Glow" must match the child created
  // above.
  auto pop = std::make_shared<AnimationClip>("pop", false);
  pop->Scale("Glow", {{0, vec3(0.0f)}, {0.08f, vec3(1.6f)}, {0.3f, vec3(0.0f)}});
  pop->Rotation("Glow", {{0, vec3(0, 0, 0)}, {0.3f, vec3(0, 0, 90)}});
  auto rest = std::make_shared<AnimationClip>("rest", true);
  rest->Scale("Glow", {{0, vec3(0.0f)}, {1, vec3(0.0f)}});
  auto ac = std::make_shared<AnimatorController>();
  ac->AddParameter("Gold", AnimatorParameterType::Trigger);
  ac->AddState("rest", rest);
  ac->AddState("pop", pop);
  // A trigger that arrives while a pop is still running starts it again, so coins picked up in
  // quick succession each show.
  ac->AddAnyStateTransition("pop").If("Gold").CanTransitionToSelf(true);
  // An exit time of 1 lets the pop play to its end before returning to rest.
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
  // The cache outlives a single call and belongs to one world. Another world, an empty list or
  // even one destroyed template makes the whole set be built again, so the roster order never has
  // gaps.
  static World* madeFor = nullptr;
  static std::vector<Ref<GameObject>> cache;
  bool alive = madeFor == &world && !cache.empty();
  for (auto& r : cache) alive = alive && r;
  if (!alive) {
    cache.clear();
    madeFor = &world;
    for (GameObject* t : MakeAnimalTemplates(world)) {
      world.DontDestroyOnLoad(t);
      // The market model is a separate object that the template merely refers to, so it needs its
      // own request to survive a scene load. A character may have none.
      if (GameObject* market = t->GetComponent<Character>()->MarketModel.Get()) world.DontDestroyOnLoad(market);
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
  PlayerTuning().Apply(*pc);
  pc->currentSpeed = pc->minSpeed;
  pc->particle = MakeStreaks(world);

  GameObject* cam = world.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition(player->transform().Position() + tc.Vec3("offset"));
  cam->transform().SetLocalEulerAngles(vec3(tc.Float("pitch"), 0, 0));
  auto* camera = cam->AddComponent<Camera>();
  CameraTuning().Apply(*camera);
  camera->farClip = 400;
  auto* cc = cam->AddComponent<CameraController>();
  cc->playerTransform = player;
  FollowTuning().Apply(*cc);
  // Switched on by the nitro boost.
  cam->AddComponent<MotionBlur>()->SetEnabled(false);
  auto* chase = cam->AddComponent<ChaseCamera>();
  chase->camera = cc;
  chase->player = pc;
  ChaseTuning().Apply(*chase);
  auto* bender = cam->AddComponent<BenderCamera>();
  BendTuning().Apply(*bender);
  bender->_camera = camera;
  pc->cameraController = cc;
  // The death picture's camera rides on the game camera and draws only when asked.
  GameObject* shotObj = world.CreateObject("ShotCamera", cam);
  shotObj->SetTag("Camera");
  auto* shotCam = shotObj->AddComponent<Camera>();
  shotCam->SetEnabled(false);
  auto* shot = shotObj->AddComponent<ShotCamera>();
  shot->source = camera;
  shot->shot = shotCam;
  auto* shotBender = shotObj->AddComponent<BenderCamera>();
  BendTuning().Apply(*shotBender);
  shotBender->_camera = shotCam;
  world.GetSystem<RenderSystem>().Settings().bendStrength = tc.Float("bendStrength");
  out.camera = cam;
  out.cameraController = cc;
  return out;
}
