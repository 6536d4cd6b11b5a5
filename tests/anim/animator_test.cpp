#include <gtest/gtest.h>


#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "tests/support/alloc_counter.h"

using namespace eng;


namespace {

struct Fade : Component {
  float alpha = 1.0f;
};

// A character with a "Model" child: idle loops a bob, jump lifts the model over one
// second and drops back to idle at its end. "Restart" from any state goes to idle.
std::shared_ptr<AnimatorController> MakeController() {
  auto idle = std::make_shared<AnimationClip>("idle", true);
  idle->Position("Model", {{0.0f, vec3(0, 0, 0)}, {2.0f, vec3(0, 2, 0)}});
  auto jump = std::make_shared<AnimationClip>("jump", false);
  jump->Position("Model", {{0.0f, vec3(0, 0, 0)}, {0.5f, vec3(0, 4, 0)}, {1.0f, vec3(0, 0, 0)}});
  jump->Rotation("Model", {{0.0f, vec3(0, 0, 0)}, {1.0f, vec3(0, 90, 0)}});
  auto fade = std::make_shared<AnimationClip>("fade", false);
  fade->Float("", FloatProperty<Fade>("alpha", [](Fade& f) { return f.alpha; }, [](Fade& f, float v) { f.alpha = v; }),
              {{0.0f, 1.0f}, {1.0f, 0.0f}});

  auto c = std::make_shared<AnimatorController>();
  c->AddParameter("jump", AnimatorParameterType::Bool);
  c->AddParameter("Restart", AnimatorParameterType::Trigger);
  c->AddParameter("speedUp", AnimatorParameterType::Float);
  c->AddParameter("lives", AnimatorParameterType::Int, 3);
  c->AddState("idle", idle);
  c->AddState("jump", jump);
  c->AddState("fade", fade);
  c->AddState("fast", nullptr, 2.0f);
  c->AddTransition("idle", "jump").If("jump");
  c->AddTransition("jump", "idle").ExitTime(1.0f);
  c->AddTransition("idle", "fast").Greater("speedUp", 0.5f).Equals("lives", 3);
  c->AddAnyStateTransition("idle").If("Restart");
  return c;
}

struct AnimFixture : ::testing::Test {
  World world;
  VirtualClock clock{10.0};  // 0.1 s frames
  GameObject* root = world.CreateObject("Runner");
  GameObject* model = world.CreateObject("Model", root);
  Animator* anim = root->AddComponent<Animator>(MakeController());
  void Frames(int n) { world.RunFrames(n, clock); }
  float Height() const { return model->transform().LocalPosition().y; }
};

}  // namespace

TEST_F(AnimFixture, StartsInTheDefaultStateAndPosesTheChild) {
  EXPECT_EQ(anim->GetCurrentStateName(), "idle");
  Frames(5);  // 0.5 s of a 2 s clip rising to 2
  EXPECT_TRUE(anim->IsInState("idle"));
  EXPECT_NEAR(anim->GetNormalizedTime(), 0.25f, 1e-4f);
  EXPECT_NEAR(Height(), 0.5f, 1e-4f);
}

TEST_F(AnimFixture, BoolStartsJumpAndExitTimeReturnsToIdle) {
  Frames(1);
  anim->SetBool("jump", true);
  Frames(1);
  EXPECT_EQ(anim->GetCurrentStateName(), "jump");
  anim->SetBool("jump", false);
  Frames(4);  // 0.4 s into the jump (the frame that switched started it at 0)
  EXPECT_TRUE(anim->IsInState("jump"));
  EXPECT_NEAR(anim->GetNormalizedTime(), 0.4f, 1e-4f);
  EXPECT_NEAR(Height(), 3.2f, 1e-3f);
  Frames(5);  // normalised time reaches 0.9
  EXPECT_TRUE(anim->IsInState("jump"));
  Frames(1);  // passes 1.0: back to idle at once
  EXPECT_TRUE(anim->IsInState("idle"));
  EXPECT_NEAR(anim->GetNormalizedTime(), 0.0f, 1e-4f);
}

TEST_F(AnimFixture, TriggerFromAnyStateIsSpentByItsTransition) {
  anim->Play("fade");
  Frames(1);
  anim->SetTrigger("Restart");
  Frames(1);
  EXPECT_TRUE(anim->IsInState("idle"));
  // Spent: idle does not restart itself every frame.
  Frames(3);
  EXPECT_NEAR(anim->GetNormalizedTime(), 0.15f, 1e-4f);
  // A trigger reset before the frame never fires.
  anim->Play("fade");
  anim->SetTrigger("Restart");
  anim->ResetTrigger("Restart");
  Frames(1);
  EXPECT_TRUE(anim->IsInState("fade"));
}

TEST_F(AnimFixture, FloatAndIntConditionsMustAllHold) {
  struct Case {
    float speedUp;
    int lives;
    const char* state;
  };
  const Case cases[] = {{0.4f, 3, "idle"}, {0.6f, 2, "idle"}, {0.6f, 3, "fast"}};
  for (const Case& c : cases) {
    anim->Play("idle");
    anim->SetFloat("speedUp", c.speedUp);
    anim->SetInteger("lives", c.lives);
    Frames(1);
    EXPECT_EQ(anim->GetCurrentStateName(), c.state) << c.speedUp << " " << c.lives;
  }
  EXPECT_EQ(anim->GetInteger("lives"), 3);
  EXPECT_FLOAT_EQ(anim->GetFloat("speedUp"), 0.6f);
}

TEST_F(AnimFixture, PlayAtNormalizedTimePosesThatMoment) {
  anim->Play("jump", 0, 0.5f);
  EXPECT_EQ(anim->GetCurrentStateName(), "jump");
  EXPECT_FLOAT_EQ(anim->GetNormalizedTime(), 0.5f);
  world.Frame(0.0);  // a zero-length frame only poses
  EXPECT_NEAR(Height(), 4.0f, 1e-4f);
  EXPECT_NEAR(EulerAngles(model->transform().LocalRotation()).y, 45.0f, 1e-2f);
  // Unknown states and layers change nothing.
  anim->Play("nope");
  anim->Play("idle", 1);
  EXPECT_EQ(anim->GetCurrentStateName(), "jump");
}

TEST_F(AnimFixture, SpeedScalesPlaybackAndLoopsKeepCounting) {
  struct Case {
    float speed;
    int frames;
    float norm;
  };
  // idle is 2 s long and loops; normalised time keeps growing past 1.
  const Case cases[] = {{1.0f, 10, 0.5f}, {2.0f, 10, 1.0f}, {0.5f, 10, 0.25f}, {2.0f, 30, 3.0f}, {0.0f, 10, 0.0f}};
  for (const Case& c : cases) {
    anim->Play("idle");
    anim->SetSpeed(c.speed);
    Frames(c.frames);
    EXPECT_NEAR(anim->GetNormalizedTime(), c.norm, 1e-3f) << "speed " << c.speed;
  }
  // A state's own speed multiplies the animator's.
  anim->SetSpeed(1.0f);
  anim->Play("fast");
  Frames(2);
  EXPECT_NEAR(anim->GetNormalizedTime(), 0.4f, 1e-4f);
  // Looping clips wrap their pose: 2.5 s into idle looks like 0.5 s.
  anim->Play("idle", -1, 1.25f);
  world.Frame(0.0);
  EXPECT_NEAR(Height(), 0.5f, 1e-4f);
}

TEST_F(AnimFixture, GameTimeScaleAppliesUnlessUnscaled) {
  Time::SetTimeScale(0.0f);
  Frames(5);
  EXPECT_NEAR(anim->GetNormalizedTime(), 0.0f, 1e-6f);
  anim->updateMode = Animator::UpdateMode::UnscaledTime;
  Frames(5);
  EXPECT_NEAR(anim->GetNormalizedTime(), 0.25f, 1e-4f);
  Time::SetTimeScale(1.0f);
}

TEST_F(AnimFixture, CrossFadeBlendsBetweenPoses) {
  anim->Play("jump", 0, 0.5f);  // height 4, held while fading
  anim->SetSpeed(0.0f);
  world.Frame(0.0);
  anim->CrossFade("idle", 1.0f, 0.5f);  // idle at 1 s: height 1
  anim->SetSpeed(1.0f);
  Frames(5);
  // Half way: jump has moved on to 0.5 + 0.5 = its end (0), idle to 1.5 s (1.5).
  EXPECT_TRUE(anim->IsInTransition());
  EXPECT_EQ(anim->GetNextStateName(), "idle");
  EXPECT_NEAR(Height(), 0.5f * 0.0f + 0.5f * 1.5f, 1e-3f);
  Frames(5);
  EXPECT_FALSE(anim->IsInTransition());
  EXPECT_TRUE(anim->IsInState("idle"));
}

TEST_F(AnimFixture, PropertyTracksDriveComponentValues) {
  auto* fade = root->AddComponent<Fade>();
  anim->Rebind();
  anim->Play("fade");
  Frames(3);
  EXPECT_NEAR(fade->alpha, 0.7f, 1e-4f);
}

TEST_F(AnimFixture, UnknownParametersAreIgnored) {
  anim->SetBool("nope", true);
  anim->SetTrigger("jump");  // a bool, not a trigger
  Frames(1);
  EXPECT_TRUE(anim->IsInState("idle"));
  EXPECT_FALSE(anim->GetBool("nope"));
}

TEST_F(AnimFixture, InstancesAnimateTheirOwnChildren) {
  GameObject* tpl = world.CreateTemplate("Tpl");
  GameObject* tplModel = world.CreateObject("Model", tpl);
  tpl->AddComponent<Animator>(MakeController());
  GameObject* a = world.Instantiate(tpl);
  GameObject* b = world.Instantiate(tpl);
  b->GetComponent<Animator>()->Play("jump", 0, 0.5f);
  Frames(1);
  EXPECT_NEAR(a->transform().Find("Model")->LocalPosition().y, 0.1f, 1e-4f);
  EXPECT_NEAR(b->transform().Find("Model")->LocalPosition().y, 3.2f, 1e-3f);
  EXPECT_EQ(tplModel->transform().LocalPosition().y, 0.0f);  // the template stays as made
}

TEST_F(AnimFixture, DestroyedTargetsAndAnimatorsAreSafe) {
  world.DestroyImmediate(model);
  Frames(2);  // poses nothing, crashes nothing
  world.Destroy(root);
  Frames(2);
  EXPECT_EQ(world.GetSystem<AnimationSystem>().Count(), 0u);
}

TEST_F(AnimFixture, AnimatingAllocatesNothing) {
  std::vector<Animator*> many;
  for (int i = 0; i < 50; ++i) {
    GameObject* r = world.CreateObject("R");
    world.CreateObject("Model", r);
    many.push_back(r->AddComponent<Animator>(MakeController()));
  }
  Frames(2);  // binds
  auto& sys = world.GetSystem<AnimationSystem>();
  const long before = gAllocs.load();
  for (int f = 0; f < 100; ++f) {
    for (size_t i = 0; i < many.size(); ++i) many[i]->SetBool("jump", (f / 7 + i) % 2 == 0);
    sys.Frame(0.05f);
  }
  EXPECT_EQ(gAllocs.load() - before, 0);
}
