// An animator that moves transforms works its pose out only when something needs it:
// whatever reads or writes the transforms must see exactly what posing every frame gives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/world.h"

using namespace eng;

namespace {

// A rig: "Body" bobs and turns, "Body/Head" nods; "Body/Head/Hat" is not animated.
// "run" moves the body and head, "wave" the head alone (the body keeps what "run" left),
// "flip" turns the body over a second; "wave" returns to "run" at its end.
std::shared_ptr<AnimatorController> Rig() {
  auto run = std::make_shared<AnimationClip>("run", true);
  run->Position("Body", {{0.0f, vec3(0, 0, 0)}, {0.35f, vec3(0, 0.3f, 0.1f)}, {0.7f, vec3(0, 0, 0)}});
  run->Rotation("Body", {{0.0f, vec3(0, -10, 0)}, {0.7f, vec3(0, 10, 0)}});
  run->Rotation("Body/Head", {{0.0f, vec3(5, 0, 0)}, {0.7f, vec3(-5, 0, 0)}});
  auto wave = std::make_shared<AnimationClip>("wave", false);
  wave->Rotation("Body/Head", {{0.0f, vec3(0, 0, 0)}, {0.5f, vec3(0, 0, 40)}, {1.0f, vec3(0, 0, 0)}});
  auto flip = std::make_shared<AnimationClip>("flip", false);
  flip->Rotation("Body", {{0.0f, vec3(0, 0, 0)}, {1.0f, vec3(180, 0, 0)}});
  flip->Scale("Body", {{0.0f, vec3(1)}, {1.0f, vec3(1.5f)}});

  auto c = std::make_shared<AnimatorController>();
  c->AddParameter("wave", AnimatorParameterType::Trigger);
  c->AddParameter("flip", AnimatorParameterType::Bool);
  c->AddState("run", run);
  c->AddState("wave", wave);
  c->AddState("flip", flip);
  c->AddAnyStateTransition("wave").If("wave");  // instant: "run" is left at once
  c->AddTransition("wave", "run").ExitTime(1.0f).Duration(0.2f);
  c->AddTransition("run", "flip").If("flip").Duration(0.3f);
  c->AddTransition("flip", "run").IfNot("flip").Duration(0.3f);
  return c;
}

struct Scene {
  World world;
  VirtualClock clock{30.0};
  GameObject* root = world.CreateObject("Runner");
  GameObject* body = world.CreateObject("Body", root);
  GameObject* head = world.CreateObject("Head", body);
  GameObject* hat = world.CreateObject("Hat", head);
  Animator* anim = nullptr;
  Scene() {
    head->transform().SetLocalPosition(vec3(0, 1, 0));
    hat->transform().SetLocalPosition(vec3(0, 0.5f, 0.2f));
    root->transform().SetPosition(vec3(3, 0, 1));
    anim = root->AddComponent<Animator>(Rig());
  }
};

// What a reader sees of the rig, bit for bit: the same sums, only done later.
struct Seen {
  std::vector<vec3> positions;
  std::vector<quat> rotations;
  std::vector<vec3> scales;
  bool operator==(const Seen&) const = default;
};

Seen Look(const Scene& s) {
  Seen seen;
  for (const GameObject* go : {s.body, s.head, s.hat}) {
    const Transform& t = go->transform();
    seen.positions.insert(seen.positions.end(), {t.LocalPosition(), t.Position()});
    seen.rotations.insert(seen.rotations.end(), {t.LocalRotation(), t.Rotation()});
    seen.scales.insert(seen.scales.end(), {t.LocalScale(), t.LossyScale()});
  }
  return seen;
}

// One step of a script: what the game does before a frame.
using Step = std::function<void(Scene&)>;

struct Script {
  const char* name;
  std::vector<std::pair<int, Step>> steps;  // frames to run, then the step
};

}  // namespace

// The same script played twice: once read after every frame (every pose worked out, as
// a drawn game does), once read only at the end. Every value must agree exactly.
TEST(DeferredPose, ReadLateOrEveryFrameGivesTheSamePose) {
  const Step none = [](Scene&) {};
  const Script scripts[] = {
      {"running", {{40, none}}},
      // "wave" leaves "run" at once: the body keeps the value "run" reached in that frame.
      {"an instant switch to a state that moves less", {{10, [](Scene& s) { s.anim->SetTrigger("wave"); }}, {20, none}}},
      {"blends in and out", {{5, [](Scene& s) { s.anim->SetBool("flip", true); }},
                             {12, [](Scene& s) { s.anim->SetBool("flip", false); }},
                             {4, none}}},
      {"played and cross-faded by the game", {{7, [](Scene& s) { s.anim->Play("flip", -1, 0.5f); }},
                                              {3, [](Scene& s) { s.anim->CrossFade("wave", 0.25f); }},
                                              {9, none}}},
      {"the game moves a bone after a pose",
       {{6, [](Scene& s) { s.head->transform().SetLocalRotation(Euler(vec3(0, 30, 0))); }}, {0, none}}},
      {"the game moves the root", {{6, [](Scene& s) { s.root->transform().SetPosition(vec3(0, 2, 0)); }}, {6, none}}},
      // Its own animator on the body, after the rig's: the spin's rotation wins, the
      // rig's position stays.
      {"a second animator on a bone", {{0, [](Scene& s) {
                                          auto spin = std::make_shared<AnimationClip>("spin", true);
                                          spin->Rotation("", {{0.0f, vec3(0, 0, 0)}, {1.0f, vec3(0, 0, 90)}});
                                          auto c = std::make_shared<AnimatorController>();
                                          c->AddState("spin", spin);
                                          s.body->AddComponent<Animator>(c);
                                        }},
                                        {9, none}}},
  };
  const auto play = [](const Script& script, bool readEveryFrame) {
    Scene s;
    for (const auto& [frames, step] : script.steps) {
      for (int i = 0; i < frames; ++i) {
        s.world.Frame(s.clock.Tick());
        if (readEveryFrame) (void)s.hat->transform().Position();  // works every pose out
      }
      step(s);
    }
    return Look(s);
  };
  for (const Script& script : scripts) EXPECT_TRUE(play(script, true) == play(script, false)) << script.name;
}

TEST(DeferredPose, FramesNobodyReadsWorkNoPoseOutButCountTheChange) {
  Scene s;
  s.world.Frame(s.clock.Tick());
  const uint32_t before = s.hat->transform().Version();
  const uint64_t worked = s.anim->PosesWorkedOut();
  s.world.RunFrames(30, s.clock);
  EXPECT_EQ(s.anim->PosesWorkedOut(), worked);
  // Watchers (the physics) learn of the move at once, as they would of a written pose.
  EXPECT_NE(s.hat->transform().Version(), before);
  // The first read works out the last pose only.
  (void)s.hat->transform().Position();
  EXPECT_EQ(s.anim->PosesWorkedOut(), worked + 1);
}

// A copy of the object, or the animator going away, must not lose the put-off pose.
TEST(DeferredPose, CopiesAndOtherWritersSeeThePose) {
  const quat body = [] {
    Scene ref;
    ref.world.RunFrames(9, ref.clock);
    return ref.body->transform().LocalRotation();
  }();

  {  // an object copied while its pose waits gets the pose
    Scene s;
    s.world.RunFrames(9, s.clock);
    GameObject* copy = s.world.Instantiate(s.root);
    EXPECT_EQ(copy->transform().Find("Body")->LocalRotation(), body);
  }
  {  // an animator that goes away leaves its last pose on the bones
    Scene s;
    s.world.RunFrames(9, s.clock);
    s.world.DestroyImmediate(s.anim);
    EXPECT_EQ(s.body->transform().LocalRotation(), body);
  }
}
