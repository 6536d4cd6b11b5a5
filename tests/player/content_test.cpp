// The player's content: the object's layout the code relies on, the animals' states
// and parameters, and a jump that lifts the colliders with the model.
#include <gtest/gtest.h>

#include "content/player_content.h"
#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "game/tuning.h"
#include "player/bender_camera.h"
#include "player/camera_controller.h"
#include "player/mesh_collide_script.h"
#include "player/player_controller.h"
#include "player/spark_update.h"
#include "roster/character.h"
#include "services/characters/character_manager.h"

namespace {

// Builds the real player scene and checks what the player code takes for granted about it: child
// order, animator names, collider placement and the camera's view. Time and tuning are reset first
// because they are shared between tests. The roster is then filled before the scene is built, and
// one frame runs so that the frame hooks have taken effect when a test begins. The jump test goes
// further and plays the animation, measuring a collider's bounds as it moves.
class PlayerContent : public ::testing::Test {
 protected:
  eng::World world;
  PlayerScene scene;
  void SetUp() override {
    eng::Time::Reset();
    RegisterPlayerTuning();
    Tuning::ResetToDefaults();
    auto* roster = world.CreateObject("CharacterManager")->AddComponent<CharacterManager>();
    roster->characters = CharacterTemplates(world);
    scene = BuildPlayerScene(world);
    world.Frame(1.0 / 60);
  }
};

TEST_F(PlayerContent, PlayerObjectHasTheLayoutTheCodeReadsByPosition) {
  eng::GameObject* player = scene.player;
  ASSERT_NE(player->GetComponent<eng::RigidBody>(), nullptr);
  // The order matters as well as the count: child 0 is the spark and child 1 the model, and both
  // are fetched by index.
  ASSERT_EQ(player->transform().ChildCount(), 2);
  eng::GameObject* spark = player->transform().GetChild(0)->gameObject();
  EXPECT_NE(spark->GetComponent<sparkUpdate>(), nullptr);
  auto* sparkAnim = spark->GetComponent<eng::Animator>();
  ASSERT_NE(sparkAnim, nullptr);
  EXPECT_GE(sparkAnim->Controller()->FindParameter("Gold"), 0);

  eng::GameObject* model = player->transform().GetChild(1)->gameObject();
  EXPECT_EQ(model, scene.controller->CharModel());
  // The templates carry this record, but the model under the player must not.
  EXPECT_EQ(model->GetComponent<Character>(), nullptr);
  // Child 1 of the model is read below as the head, so fewer than two children would break the
  // spark's height.
  ASSERT_GE(model->transform().ChildCount(), 2);
  // Every collider sits two levels below the player and hands its contacts on.
  int colliders = 0;
  for (eng::Collider* c : player->GetComponentsInChildren<eng::Collider>()) {
    ++colliders;
    EXPECT_EQ(c->transform().Parent(), &model->transform());
    EXPECT_NE(c->gameObject()->GetComponent<MeshCollideScript>(), nullptr);
  }
  EXPECT_GE(colliders, 1);

  // The spark floats at a tenth of the head's height above 4.5 (read in the frame
  // hooks, so a frame behind the animation).
  const float headY = model->transform().GetChild(1)->LocalPosition().y;
  // A head at height 3, for example, puts the spark at 4.8. The tolerance absorbs the one-frame
  // lag.
  EXPECT_NEAR(spark->transform().LocalPosition().y, headY / 10 + 4.5f, 0.01f);
}

TEST_F(PlayerContent, EveryAnimalHasTheStatesAndParametersThePlayerDrives) {
  auto templates = CharacterTemplates(world);
  ASSERT_GE(templates.size(), 1u);
  for (auto& t : templates) {
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->IsTemplate());
    auto* record = t->GetComponent<Character>();
    ASSERT_NE(record, nullptr);
    const auto& c = t->GetComponent<eng::Animator>()->Controller();
    for (const char* s : {"jump", "JumpTurnLeft", "JumpTurnRight", "run"})
      EXPECT_GE(c->FindState(s), 0) << record->characterName << " " << s;
    for (const char* p : {"GameStart", "jump", "turn_left", "turn_right"})
      EXPECT_GE(c->FindParameter(p), 0) << record->characterName << " " << p;
  }
  // Only the first animal is required to be free; the others are left unchecked.
  EXPECT_TRUE(templates[0]->GetComponent<Character>()->isFree);
}

TEST_F(PlayerContent, JumpLiftsTheModelAndItsColliders) {
  eng::Animator* anim = scene.controller->Anim();
  anim->SetBool("GameStart", true);
  for (int i = 0; i < 30; ++i) world.Frame(1.0 / 60);
  EXPECT_EQ(anim->GetCurrentStateName(), "run");
  eng::Collider* body = scene.player->GetComponentsInChildren<eng::Collider>().front();
  eng::vec3 lo, hi;
  body->Bounds(lo, hi);
  // The collider's lowest point in mid-run, not at rest, which is why the landing is compared with
  // a tolerance of 0.3.
  const float ground = lo.y;

  anim->SetBool("jump", true);
  float peak = ground;
  for (int i = 0; i < 20; ++i) {
    world.Frame(1.0 / 60);
    // The flag is up for a single frame, enough to start the jump; left on, it could start another
    // after landing.
    anim->SetBool("jump", false);
    body->Bounds(lo, hi);
    peak = std::max(peak, lo.y);
  }
  EXPECT_GT(peak, ground + 2.5f);
  // One more second lets the jump finish and the animator return to running by itself.
  for (int i = 0; i < 60; ++i) world.Frame(1.0 / 60);
  EXPECT_EQ(anim->GetCurrentStateName(), "run");
  body->Bounds(lo, hi);
  EXPECT_NEAR(lo.y, ground, 0.3f);
}

TEST_F(PlayerContent, CameraSitsBehindAndAboveLookingAhead) {
  eng::GameObject* cam = scene.camera;
  EXPECT_TRUE(cam->CompareTag("MainCamera"));
  EXPECT_NE(cam->GetComponent<BenderCamera>(), nullptr);
  const eng::vec3 d = cam->transform().Position() - scene.player->transform().Position();
  EXPECT_EQ(d.x, 0);
  EXPECT_GT(d.y, 0);
  EXPECT_LT(d.z, 0);
  auto* camera = cam->GetComponent<eng::Camera>();
  // Viewport coordinates run from 0 to 1 with Y upwards, so X at 0.5 means centred and Y below 0.5
  // means the lower half.
  const eng::vec3 v = camera->WorldToViewportPoint(scene.player->transform().Position());
  EXPECT_NEAR(v.x, 0.5f, 1e-4);
  EXPECT_GT(v.y, 0.05f);
  EXPECT_LT(v.y, 0.5f);  // the animal in the lower half, the road ahead above it
  EXPECT_EQ(scene.controller->cameraController.Get(), scene.cameraController);
}

}  // namespace
