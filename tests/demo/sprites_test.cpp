// Flat sprites: sorted by height once (SpriteSorter) or every frame while walking
// (TopDownCharacter), and the walker pushed by the two input axes.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "demo/sprite_sorter.h"
#include "demo/top_down_character.h"

using namespace eng;

namespace {

// Runs a small world frame by frame with fed input events and checks the draw order and movement
// of flat sprites. Each test places a sprite with its mesh renderer, adds the component under test
// and steps the world at a fixed 1/60 s, so movement depends only on the frame count. Input is
// state shared by the whole process, so it is reset before and after every test. A key fed as down
// counts as held until its up event is fed and a frame has run.
struct SpriteFixture : ::testing::Test {
  World world;
  void SetUp() override {
    Input::Reset();
    world.GetSystem<InputSystem>();
  }
  void TearDown() override { Input::Reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0 / 60);
  }
  GameObject* Sprite(const char* name, vec3 at) {
    GameObject* go = world.CreateObject(name);
    go->transform().SetPosition(at);
    go->AddComponent<MeshRenderer>(MakePlane(1, 1), std::make_shared<Material>("sprite", vec4(1, 1, 1, 0.99f)));
    return go;
  }
  void Hold(Key k, bool down) {
    Input::Feed(down ? InputEvent::KeyDown(k) : InputEvent::KeyUp(k));
  }
};

TEST_F(SpriteFixture, SortIndexIsTheHeightAboveTheFeetRoundedToEven) {
  struct Case {
    float y, offset;
    int index;
  } cases[] = {{3.2f, 0, 3}, {3.5f, 0, 4}, {2.5f, 0, 2}, {0.4f, 1, -1}, {-2.5f, 0, -2}};
  // The offset is taken off first and the rest rounded, ties going to the even number: 3.5 gives 4
  // but 2.5 gives 2, and 0.4 - 1 = -0.6 gives -1.
  for (const Case& c : cases) EXPECT_EQ(SpriteSortIndex(c.y, c.offset), c.index) << c.y << " - " << c.offset;
}

TEST_F(SpriteFixture, SpriteSorterSortsOnceAndLeaves) {
  GameObject* tree = Sprite("Tree", vec3(0, 4.2f, 0));
  tree->AddComponent<SpriteSorter>()->sortOrderOffset = 0.5f;
  Frames(1);
  auto* r = tree->GetComponent<MeshRenderer>();
  // 4.2 less 0.5 is 3.7, which rounds to 4. The order is the negated index, so a sprite higher up
  // gets a lower order.
  EXPECT_EQ(r->sortingOrder, -4);
  EXPECT_EQ(tree->GetComponent<SpriteSorter>(), nullptr) << "removed once done";
  // If the sorter still ran, -7 - 0.5 = -7.5 would round to -8 and the order would turn to 8.
  tree->transform().SetPosition(vec3(0, -7, 0));
  Frames(3);
  EXPECT_EQ(r->sortingOrder, -4) << "a moved sprite keeps its first order";
}

TEST_F(SpriteFixture, WalkerSortsEveryFrameAndIsPushedByTheAxes) {
  GameObject* hero = Sprite("Hero", vec3(0, 2, 0));
  hero->AddComponent<SphereCollider>(0.4f);
  auto* body = hero->AddComponent<RigidBody>();
  auto* walker = hero->AddComponent<TopDownCharacter>();
  Frames(1);
  auto* r = hero->GetComponent<MeshRenderer>();
  EXPECT_EQ(r->sortingOrder, -1) << "y 2 less the offset 1";

  struct Case {
    std::vector<Key> keys;
    vec2 direction;
  } cases[] = {
      {{Key::Right}, {1, 0}}, {{Key::A}, {-1, 0}},       {{Key::W}, {0, 1}},
      {{Key::Down, Key::D}, {1, -1}}, {{Key::Left, Key::Right}, {0, 0}},  // opposite keys cancel
  };
  for (const Case& c : cases) {
    // Speed left over from the case before would otherwise count as movement on an axis this case
    // expects to stay still.
    body->SetVelocity(vec3(0.0f));
    const vec3 start = hero->transform().Position();
    for (Key k : c.keys) Hold(k, true);
    Frames(20);
    for (Key k : c.keys) Hold(k, false);
    Frames(1);
    const vec3 moved = hero->transform().Position() - start;
    // Multiplying by the wanted direction makes movement the right way positive on both signs:
    // with A held, -0.3 times -1 is 0.3. An axis with direction 0 has to stay where it was.
    for (int axis = 0; axis < 2; ++axis) {
      if (c.direction[axis] == 0) EXPECT_NEAR(moved[axis], 0, 1e-3) << "axis " << axis;
      else EXPECT_GT(moved[axis] * c.direction[axis], 0.05f) << "axis " << axis;
    }
    EXPECT_NEAR(hero->transform().Position().z, 0, 1e-4) << "kept in the plane";
    EXPECT_EQ(r->sortingOrder, -SpriteSortIndex(hero->transform().Position().y, walker->sortOrderOffset))
        << "sorted again as it walks";
  }

  // A pad's stick reads as the same axis.
  body->SetVelocity(vec3(0.0f));
  const float x0 = hero->transform().Position().x;
  // The pad is announced before its stick moves. No key is held by now, so the push to the left
  // can only come from the stick.
  Input::Feed(InputEvent::PadAdded(0));
  Input::Feed(InputEvent::PadAxisMotion(0, PadAxis::LeftX, -1.0f));
  Frames(20);
  EXPECT_LT(hero->transform().Position().x, x0 - 0.05f);
}

}  // namespace
