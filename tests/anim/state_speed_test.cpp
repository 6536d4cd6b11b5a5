// One state's own pace on one animator.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/core/world.h"

using namespace eng;

TEST(AnimatorStateSpeed, ScalesOnlyItsStateOnThisAnimator) {
  World world;
  auto clip = std::make_shared<AnimationClip>("slide", true);
  clip->Position("", {{0, vec3(0)}, {4, vec3(4, 0, 0)}});
  auto ac = std::make_shared<AnimatorController>();
  ac->AddState("Idle", clip, 2.0f);
  ac->AddState("Other", nullptr);
  GameObject* a = world.CreateObject("A");
  GameObject* b = world.CreateObject("B");
  auto* anA = a->AddComponent<Animator>(ac);
  b->AddComponent<Animator>(ac);
  EXPECT_EQ(anA->DefaultClipName(), "slide");
  anA->SetStateSpeed("Idle", 0.25f);
  anA->SetStateSpeed("Nowhere", 9.0f);  // reported and ignored
  EXPECT_FLOAT_EQ(anA->GetStateSpeed("Idle"), 0.25f);
  EXPECT_FLOAT_EQ(anA->GetStateSpeed("Other"), 1.0f);
  for (int i = 0; i < 60; ++i) world.Frame(1.0 / 60);
  // One second at the controller's 2 times this animator's 0.25, against 2 alone.
  EXPECT_NEAR(a->transform().LocalPosition().x, 0.5f, 0.02f);
  EXPECT_NEAR(b->transform().LocalPosition().x, 2.0f, 0.05f);
  // A copy keeps the pace.
  GameObject* c = world.Instantiate(a);
  EXPECT_FLOAT_EQ(c->GetComponent<Animator>()->GetStateSpeed("Idle"), 0.25f);
}
