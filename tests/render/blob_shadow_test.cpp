// The soft ground shadow: where it lies, how it fades as its object rises, and that
// many of them stay one draw.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"

using namespace eng;

namespace {

// Places objects in a fresh world, runs a frame, then reads the shadow back through the
// MeshRenderer on its own object: the world bounds give its place and size, the tint's alpha its
// strength. A moved object shows in the shadow only after the next frame, so the tests call
// Frame() between a change and its check.
struct ShadowFixture : ::testing::Test {
  World world;
  void Frame() { world.Frame(1.0 / 60); }
  BlobShadow* ShadowUnder(GameObject* parent) {
    return world.CreateObject("Shadow", parent)->AddComponent<BlobShadow>();
  }
};

TEST_F(ShadowFixture, LiesFlatOnTheGroundUnderItsObjectAndFadesAsItRises) {
  GameObject* car = world.CreateObject("Car");
  car->transform().SetPositionAndRotation(vec3(4, 0, 30), Euler(0, 90, 0));
  car->transform().SetLocalScale(vec3(2));
  BlobShadow* s = ShadowUnder(car);
  s->radius = 1.5f;
  s->aspect = 2.0f;
  s->opacity = 0.5f;
  s->fadeHeight = 10;
  Frame();
  auto* disc = s->gameObject()->GetComponent<MeshRenderer>();
  ASSERT_NE(disc, nullptr);
  Bounds b = disc->WorldBounds();
  EXPECT_NEAR(b.center.x, 4, 1e-4);
  EXPECT_NEAR(b.center.y, s->groundHeight, 1e-4);
  EXPECT_NEAR(b.center.z, 30, 1e-4);
  // Turned with the car (long along world X), its parent's scale undone.
  EXPECT_NEAR(b.Size().x, 2 * 1.5f * 2, 1e-3);
  // The radius is a half width and the aspect stretches the length, giving 6 by 3; with the car's
  // scale of 2 left in, it would be 12 by 6.
  EXPECT_NEAR(b.Size().z, 2 * 1.5f, 1e-3);
  EXPECT_NEAR(disc->tint.a, 0.5f, 1e-5);

  // Alpha falls in a straight line to 0 at fadeHeight while the radius shrinks to half. At height
  // 5 of 10 that gives 0.5 * 0.5 = 0.25 and 1.5 * 0.75 = 1.125. Above 10 and below the ground the
  // values stay at their limits.
  struct Case {
    float height, alpha, size;
  } cases[] = {{5, 0.25f, 0.75f * 1.5f}, {10, 0.0f, 0.75f}, {25, 0.0f, 0.75f}, {-3, 0.5f, 1.5f}};
  for (const Case& c : cases) {
    // A hurled car tumbles: the shadow stays flat on the ground all the same.
    car->transform().SetPositionAndRotation(vec3(4, c.height, 30), Euler(70, 0, 40));
    Frame();
    b = disc->WorldBounds();
    EXPECT_NEAR(b.center.y, s->groundHeight, 1e-4) << c.height;
    EXPECT_NEAR(b.Size().y, 0.0f, 1e-3) << c.height;
    EXPECT_NEAR(disc->tint.a, c.alpha, 1e-5) << c.height;
    // The smaller side is the disc's width, whichever world axis its length lies along.
    EXPECT_NEAR(std::min(b.Size().x, b.Size().z), 2 * c.size, 2e-3) << c.height;
  }
}

TEST_F(ShadowFixture, FollowsANamedPartFoundAgainWhenTheModelIsSwapped) {
  GameObject* player = world.CreateObject("Player");
  GameObject* model = world.CreateObject("Bull", player);
  GameObject* body = world.CreateObject("Body", model);
  body->transform().SetLocalPosition(vec3(0, 1.4f, 0));
  BlobShadow* s = world.CreateObject("PlayerShadow")->AddComponent<BlobShadow>();
  s->follow = player;
  // The part is looked up by name below the followed object, and not only among its direct
  // children: here Body sits under Bull.
  s->followName = "Body";
  s->restHeight = 1.4f;
  s->fadeHeight = 8;
  body->transform().SetLocalPosition(vec3(-4, 5.4f, 2));  // mid-jump, in another lane
  Frame();
  auto* disc = s->gameObject()->GetComponent<MeshRenderer>();
  EXPECT_NEAR(disc->WorldBounds().center.x, -4, 1e-4);
  // Height counts from restHeight: 5.4 - 1.4 = 4, half of fadeHeight 8, so half the opacity
  // remains.
  EXPECT_NEAR(disc->tint.a, s->opacity * 0.5f, 1e-5);

  world.Destroy(model);
  GameObject* ox = world.CreateObject("Ox", player);
  world.CreateObject("Body", ox)->transform().SetLocalPosition(vec3(4, 1.4f, 0));
  // A destroyed object goes only at the end of the frame, so the old Body may still be found in
  // the first one; the second sees only the Ox's.
  Frame();
  Frame();
  EXPECT_NEAR(disc->WorldBounds().center.x, 4, 1e-4);
  EXPECT_NEAR(disc->tint.a, s->opacity, 1e-5);
}

TEST_F(ShadowFixture, ManyShadowsAreOneDraw) {
  GameObject* cam = world.CreateObject("Camera");
  cam->transform().SetPositionAndRotation(vec3(0, 10, -10), Euler(30, 0, 0));
  // A sky background would add a draw of its own and spoil the count.
  cam->AddComponent<Camera>()->clearFlags = ClearFlags::SolidColor;
  for (int i = 0; i < 12; ++i) {
    GameObject* thing = world.CreateObject("Thing");
    // The heights cycle through 0, 1 and 2, so the shadows have to share a draw even where height
    // changes their fade and size.
    thing->transform().SetPosition(vec3(float(i % 5) * 4 - 8, float(i % 3), float(i) * 3));
    ShadowUnder(thing);
  }
  Frame();
  EXPECT_EQ(world.GetSystem<RenderSystem>().Stats().drawCalls, 1);
}

}  // namespace
