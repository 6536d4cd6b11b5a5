// Camera maths and the headless renderer: conversions, which way the picture faces,
// culling (volume, override, layers) and batching, with no GL context at all.
#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/layers.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/render_system.h"

using namespace eng;

namespace {

struct CameraTest : ::testing::Test {
  World world;
  Camera* cam = nullptr;
  void SetUp() override {
    Application::SetScreenSize(540, 960);
    GameObject* go = world.CreateObject("Camera");
    cam = go->AddComponent<Camera>();
    go->transform().SetPosition(vec3(0, 0, 0));
  }
  MeshRenderer* Cube(vec3 pos, MaterialPtr mat, MeshPtr mesh = nullptr, int layer = 0) {
    GameObject* go = world.CreateObject("Cube");
    go->transform().SetPosition(pos);
    go->SetLayer(layer);
    return go->AddComponent<MeshRenderer>(mesh ? mesh : MakeBox(), mat);
  }
  RenderSystem& rs() { return world.GetSystem<RenderSystem>(); }
};

void ExpectNear(vec3 a, vec3 b, float tol, const char* what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

}  // namespace

TEST_F(CameraTest, LooksAlongPlusZWithWorldMinusXOnTheRight) {
  // Behind the player, looking down the road (+Z).
  const vec3 ahead = cam->WorldToViewportPoint(vec3(0, 0, 10));
  ExpectNear(ahead, vec3(0.5f, 0.5f, 10.0f), 1e-4f, "straight ahead is the centre, 10 deep");
  EXPECT_GT(cam->WorldToViewportPoint(vec3(-3, 0, 10)).x, 0.5f) << "world -X must show on the right";
  EXPECT_LT(cam->WorldToViewportPoint(vec3(3, 0, 10)).x, 0.5f);
  EXPECT_GT(cam->WorldToViewportPoint(vec3(0, 2, 10)).y, 0.5f) << "up is up";
  EXPECT_LT(cam->WorldToViewportPoint(vec3(0, 0, -10)).z, 0.0f) << "behind has negative depth";

  // Turned to look along +X, the camera's picture follows its own pose.
  cam->transform().SetRotation(Euler(0, 90, 0));
  ExpectNear(cam->WorldToViewportPoint(vec3(7, 0, 0)), vec3(0.5f, 0.5f, 7.0f), 1e-4f, "turned");
}

TEST_F(CameraTest, ViewportWorldAndScreenRoundTrips) {
  struct Setup {
    const char* name;
    bool ortho;
    Rect rect;
    vec3 pos, euler;
  };
  const Setup setups[] = {
      {"perspective full", false, {0, 0, 1, 1}, {0, 3, -6}, {15, 0, 0}},
      {"perspective corner rect", false, {0.5f, 0.25f, 0.5f, 0.5f}, {2, 1, 0}, {-10, 30, 5}},
      {"orthographic", true, {0, 0, 1, 1}, {0, 10, 0}, {90, 0, 0}},
  };
  const vec3 points[] = {{0.1f, 0.2f, 5.0f}, {0.9f, 0.8f, 40.0f}, {0.5f, 0.5f, 1.0f}, {0.0f, 1.0f, 300.0f}};
  for (const Setup& s : setups) {
    SCOPED_TRACE(s.name);
    cam->orthographic = s.ortho;
    cam->viewport = s.rect;
    cam->transform().SetPosition(s.pos);
    cam->transform().SetRotation(Euler(s.euler));
    for (const vec3& v : points) {
      const vec3 w = cam->ViewportToWorldPoint(v);
      ExpectNear(cam->WorldToViewportPoint(w), v, 2e-3f * std::max(1.0f, v.z / 10.0f), "viewport -> world -> viewport");
      const vec3 sp = cam->WorldToScreenPoint(w);
      ExpectNear(cam->ScreenToWorldPoint(sp), w, 1e-2f * std::max(1.0f, v.z / 10.0f), "world -> screen -> world");
      // Screen pixels run over the camera's rect from its bottom-left corner.
      EXPECT_NEAR(sp.x, 540.0f * (s.rect.x + v.x * s.rect.width), 0.05f);
      EXPECT_NEAR(sp.y, 960.0f * (s.rect.y + v.y * s.rect.height), 0.05f);
      // A ray through the point passes through the world point.
      const Ray r = cam->ViewportPointToRay(vec2(v));
      const float along = glm::dot(w - r.origin, r.direction);
      ExpectNear(r.GetPoint(along), w, 1e-2f * std::max(1.0f, v.z / 10.0f), "ray");
    }
  }
}

TEST_F(CameraTest, AspectFollowsTheRectUnlessSet) {
  EXPECT_NEAR(cam->Aspect(), 540.0f / 960.0f, 1e-6f);
  cam->viewport = Rect{0, 0, 1, 0.5f};
  EXPECT_NEAR(cam->Aspect(), 540.0f / 480.0f, 1e-6f);
  cam->SetAspect(2.0f);
  EXPECT_EQ(cam->Aspect(), 2.0f);
  cam->ResetAspect();
  cam->targetTexture = std::make_shared<RenderTexture>(200, 100);
  cam->viewport = Rect{};
  EXPECT_EQ(cam->Aspect(), 2.0f) << "a render target's size wins over the window's";
  EXPECT_EQ(cam->TargetWidth(), 200);
}

TEST_F(CameraTest, CullsByVolumeAndLayerMask) {
  auto mat = std::make_shared<Material>();
  Cube(vec3(0, 0, 10), mat);                   // in view
  Cube(vec3(0, 0, -10), mat);                  // behind
  Cube(vec3(0, 0, 2000), mat);                 // past the far plane
  Cube(vec3(200, 0, 10), mat);                 // far off to the side
  Cube(vec3(0, 0, 12), mat, nullptr, 8);       // in view, layer 8
  world.Frame(1.0 / 60);
  EXPECT_EQ(rs().Stats().visibleRenderers, 2);
  EXPECT_EQ(rs().Stats().culledRenderers, 3);

  cam->cullingMask = ~(1u << 8);
  world.Frame(1.0 / 60);
  EXPECT_EQ(rs().Stats().visibleRenderers, 1);
  EXPECT_EQ(rs().Stats().maskedRenderers, 1);

  // Only layer 8, e.g. a second camera for one kind of object.
  Layers::Define(8, "CharacterSelectionUI");
  cam->cullingMask = Layers::Mask({"CharacterSelectionUI", "no such layer"});
  EXPECT_EQ(cam->cullingMask, 1u << 8);
  world.Frame(1.0 / 60);
  EXPECT_EQ(rs().Stats().visibleRenderers, 1);
  EXPECT_EQ(rs().Stats().maskedRenderers, 4);
  EXPECT_EQ(Layers::NameToLayer("CharacterSelectionUI"), 8);
  EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(Layers::NameToLayer("nope"), -1);
}

TEST_F(CameraTest, CullingOverrideWidensCullingForOneFrameOnly) {
  auto mat = std::make_shared<Material>();
  // Just above the top edge of the view at 20 units: culled by the normal volume.
  const float top = std::tan(30.0f * kDeg2Rad) * 20.0f;
  Cube(vec3(0, top + 1.0f, 20), mat);
  const mat4 proj = cam->ProjectionMatrix();

  world.Frame(1.0 / 60);
  EXPECT_EQ(rs().Stats().visibleRenderers, 0);

  // Widen the vertical field of view for culling, the way the bend needs it, each
  // frame before the cameras cull.
  int raised = 0;
  const EventToken t = Camera::PreCull.Subscribe([&](Camera& c) {
    ++raised;
    const float f = c.fieldOfView * 1.3f;
    const float a = c.Aspect() * std::tan(c.fieldOfView * 0.5f * kDeg2Rad) / std::tan(f * 0.5f * kDeg2Rad);
    c.SetCullingMatrixOverride(Camera::Perspective(f, a, c.nearClip, c.farClip) * c.ViewMatrix());
  });
  world.Frame(1.0 / 60);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(rs().Stats().visibleRenderers, 1);
  EXPECT_FALSE(cam->HasCullingMatrixOverride()) << "dropped once the frame is drawn";
  EXPECT_EQ(cam->ProjectionMatrix(), proj) << "drawing keeps the normal projection";
  // Projections of points (what the picture shows) are untouched by the override.
  Camera::PreCull.Unsubscribe(t);
  cam->SetCullingMatrixOverride(Camera::Perspective(80, 0.5f, 0.3f, 1000) * cam->ViewMatrix());
  EXPECT_NEAR(cam->WorldToViewportPoint(vec3(0, top, 20)).y, 1.0f, 1e-4f);
  world.Frame(1.0 / 60);
  EXPECT_EQ(rs().Stats().visibleRenderers, 1) << "an override set outside the hook lasts for that frame";
  world.Frame(1.0 / 60);
  EXPECT_EQ(rs().Stats().visibleRenderers, 0) << "and is gone the frame after";
}

TEST_F(CameraTest, BatchesByMeshAndMaterial) {
  std::vector<MaterialPtr> mats;
  for (int i = 0; i < 4; ++i) mats.push_back(std::make_shared<Material>("m", vec4(float(i) / 4, 1, 1, 1)));
  MeshPtr box = MakeBox(), ball = MakeSphere(0.5f, 8, 6);
  for (int i = 0; i < 200; ++i) Cube(vec3(float(i % 10) - 5, float(i / 10 % 4), 20.0f + float(i / 40)), mats[i % 4], i % 2 ? box : ball);
  // A renderer with two submeshes takes one draw per submesh.
  MeshPtr two = std::make_shared<Mesh>(*MakeBox());
  two->subMeshes = {{0, 18}, {18, 18}};
  ASSERT_TRUE(two->Apply());
  MeshRenderer* r = Cube(vec3(0, 0, 15), mats[0], two);
  r->SetMaterial(mats[1], 1);
  cam->clearFlags = ClearFlags::SolidColor;
  world.Frame(1.0 / 60);
  // Even renderers use the ball with materials 0 and 2, odd ones the box with 1 and 3.
  EXPECT_EQ(rs().Stats().visibleRenderers, 201);
  EXPECT_EQ(rs().Stats().batches, 4 + 2);
  EXPECT_EQ(rs().Stats().drawCalls, 6);
  cam->clearFlags = ClearFlags::Sky;
  world.Frame(1.0 / 60);
  EXPECT_EQ(rs().Stats().drawCalls, 7) << "the sky gradient is one more draw";
}

TEST_F(CameraTest, CamerasDrawInDepthOrderAndDisabledThingsDoNot) {
  auto mat = std::make_shared<Material>();
  MeshRenderer* r = Cube(vec3(0, 0, 10), mat);
  GameObject* second = world.CreateObject("Second");
  Camera* c2 = second->AddComponent<Camera>();
  c2->depth = -1;
  cam->depth = 3;
  const auto order = rs().SortedCameras();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], c2);
  world.Frame(1.0 / 60);
  EXPECT_EQ(rs().Stats().cameras, 2);
  EXPECT_EQ(rs().Stats().visibleRenderers, 2) << "both cameras see it: counts add up over cameras";
  second->SetActive(false);
  r->SetEnabled(false);
  world.Frame(1.0 / 60);
  EXPECT_EQ(rs().Stats().cameras, 1);
  EXPECT_EQ(rs().Stats().visibleRenderers, 0);
  r->SetEnabled(true);
  world.Destroy(r->gameObject());
  world.Frame(1.0 / 60);  // destroyed at the end of this frame
  world.Frame(1.0 / 60);
  EXPECT_EQ(rs().RendererCount(), 0u);
}

TEST_F(CameraTest, SharedMaterialOfATemplateTintsEveryInstance) {
  GameObject* tpl = world.CreateTemplate("Car");
  auto paint = std::make_shared<Material>("Paint", vec4(1, 0, 0, 1));
  tpl->AddComponent<MeshRenderer>(MakeBox(), paint);
  GameObject* a = world.Instantiate(tpl);
  GameObject* b = world.Instantiate(tpl);
  auto* ra = a->GetComponent<MeshRenderer>();
  auto* rb = b->GetComponent<MeshRenderer>();
  EXPECT_EQ(ra->GetMaterial(), rb->GetMaterial());
  tpl->GetComponent<MeshRenderer>()->GetMaterial()->color = vec4(0, 1, 0, 1);
  EXPECT_EQ(rb->GetMaterial()->color, vec4(0, 1, 0, 1));

  // A copy is this renderer's alone, and stays the same copy.
  MaterialPtr own = ra->GetMaterialCopy();
  own->color = vec4(0, 0, 1, 1);
  EXPECT_EQ(ra->GetMaterialCopy(), own);
  EXPECT_EQ(rb->GetMaterial()->color, vec4(0, 1, 0, 1));
  EXPECT_EQ(paint->color, vec4(0, 1, 0, 1));
  EXPECT_EQ(ra->GetMaterialCopy(5), nullptr);
  // Templates are never drawn.
  world.Frame(1.0 / 60);
  EXPECT_EQ(rs().RendererCount(), 2u);
}

TEST_F(CameraTest, WorldBoundsFollowTheTransform) {
  MeshRenderer* r = Cube(vec3(1, 2, 3), std::make_shared<Material>(), MakeBox(vec3(2, 2, 2)));
  ExpectNear(r->WorldBounds().center, vec3(1, 2, 3), 1e-5f, "placed");
  r->transform().SetLocalScale(vec3(2, 1, 1));
  r->transform().SetRotation(Euler(0, 90, 0));
  ExpectNear(r->WorldBounds().extents, vec3(1, 1, 2), 1e-4f, "turned and stretched");
  GameObject* parent = world.CreateObject("Parent");
  r->transform().SetParent(&parent->transform());
  parent->transform().SetPosition(vec3(10, 0, 0));
  EXPECT_NEAR(r->WorldBounds().center.x, 11.0f, 1e-4f) << "a parent's move moves the bounds";
}

TEST_F(CameraTest, ParticlesEmitMoveAndDie) {
  GameObject* go = world.CreateObject("Sparks");
  go->transform().SetPosition(vec3(0, 0, 10));
  auto* p = go->AddComponent<ParticleEmitter>();
  p->rate = 60;
  p->lifetime = 0.5f;
  p->maxParticles = 1000;
  p->gravity = vec3(0);
  VirtualClock clock(60);
  world.RunFrames(30, clock);  // half a second at 60 a second: about 30 born, the first dying now
  EXPECT_NEAR(double(p->ParticleCount()), 29.0, 2.0);
  for (const auto& q : p->Particles()) {
    EXPECT_LE(glm::length(q.position - vec3(0, 0, 10)), p->speed * 0.5f + 1e-3f);
    EXPECT_GT(q.position.z, 10.0f - 1e-3f) << "emitted around +Z";
  }
  EXPECT_EQ(world.GetSystem<RenderSystem>().Stats().particles, int(p->ParticleCount()));
  EXPECT_EQ(world.GetSystem<RenderSystem>().Stats().drawCalls, 2) << "sky + one draw for the emitter";
  p->Stop();
  world.RunFrames(31, clock);
  EXPECT_EQ(p->ParticleCount(), 0u);
  p->maxParticles = 10;
  p->Emit(50);
  EXPECT_EQ(p->ParticleCount(), 10u) << "the cap holds";

  // Born over a box on the emitter's own axes (turned a quarter about Y: its 8-wide X
  // runs along world Z), not from one point.
  p->Clear();
  p->maxParticles = 400;
  p->speed = 0;
  p->emitBox = vec3(8, 0, 2);
  go->transform().SetRotation(Euler(0, 90, 0));
  p->Emit(400);
  vec3 lo(1e9f), hi(-1e9f);
  for (const auto& q : p->Particles()) {
    lo = glm::min(lo, q.position);
    hi = glm::max(hi, q.position);
  }
  EXPECT_GT(hi.z - lo.z, 7.0f);
  EXPECT_LE(hi.z - lo.z, 8.0f + 1e-3f);
  EXPECT_LE(hi.x - lo.x, 2.0f + 1e-3f);
  EXPECT_NEAR(hi.y - lo.y, 0.0f, 1e-4f);
}
