// Pictures of the running game view, drawn offscreen (EGL on Mesa's software
// rasterizer): what a player sees at a segment joint, under the animal and at the
// horizon.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "content/game_scene.h"
#include "content/road_content.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/png.h"
#include "engine/render/window.h"
#include "engine/render/effects.h"
#include "engine/store/store.h"
#include "game/game_manager.h"
#include "game/tuning.h"
#include "player/player_controller.h"
#include "tests/support/files.h"

using namespace eng;

namespace {

using Rgb = glm::ivec3;

int Diff(Rgb a, Rgb b) {
  const Rgb d = glm::abs(a - b);
  return std::max(d.r, std::max(d.g, d.b));
}

class GameView : public ::testing::Test {
 protected:
  static constexpr int W = 270, H = 480;
  std::unique_ptr<Window> window;
  std::unique_ptr<World> world;
  std::vector<uint8_t> pixels;
  int pw = 0, ph = 0;

  void SetUp() override {
    WindowOptions o;
    o.width = W;
    o.height = H;
    o.hidden = true;
    window = std::make_unique<Window>(o);
    ASSERT_TRUE(window->IsOpen()) << "the offscreen driver must give a GL 3.3 context";
    AudioSystem::SetPreferredBackend(AudioBackend::Silent);
    Random::Seed(5);
    world = std::make_unique<World>();
    std::string error;
    ASSERT_TRUE(PrepareGameContent(TuningFile(), error)) << error;
    RegisterGameScene(*world);
    Store::SetInt("firstTime", 1);  // a returning player: no tutorial freezing the world
    world->LoadSceneNow(kGameScene);
  }
  void TearDown() override {
    world.reset();
    window.reset();
    Tuning::ResetToDefaults();
  }
  // The tuning file the scene reads; a test may swap the season.
  virtual std::string TuningFile() { return "content/tuning.json"; }
  // With STOMPEDE_SHOTS=DIR set, pictures are kept there to be looked at.
  void Keep(const char* name) {
    if (const char* dir = std::getenv("STOMPEDE_SHOTS"))
      SavePng(std::string(dir) + "/" + name + ".png", pixels, pw, ph);
  }
  // Pixels of the rows below `row` (counted from the bottom) that pass `test`.
  template <class F>
  int CountBelow(int row, F test) const {
    int n = 0;
    for (int y = 0; y < row; ++y)
      for (int x = 0; x < pw; ++x) n += test(At(x, y)) ? 1 : 0;
    return n;
  }
  template <class F>
  int CountLowerHalf(F test) const { return CountBelow(ph / 2, test); }
  // The horizon's row: the highest the road ahead of the animal shows, bend and all.
  int HorizonRow() {
    float top = 0;
    for (float d = 10; d <= 300; d += 10)
      if (const vec3 s = Screen(Pc().transform().Position() + vec3(0, 0, d)); s.z > 0) top = std::max(top, s.y);
    return std::clamp(int(top) + 1, 0, ph);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Frame(1.0 / 60);
  }
  // Into the run, past the gate.
  void Play(int frames = 240) {
    Frames(1);
    GameManager::Instance()->StartGame();
    Frames(frames);
  }
  Camera& Cam() { return *world->FindWithTag("MainCamera")->GetComponent<Camera>(); }
  void Shoot() {
    pixels = Cam().ReadPixels(&pw, &ph);
    ASSERT_EQ(pw, W);
    ASSERT_EQ(ph, H);
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < pw && y < ph; }
  Rgb At(int x, int y) const {
    const size_t i = (size_t(ph - 1 - y) * size_t(pw) + size_t(x)) * 3;
    return Rgb(pixels[i], pixels[i + 1], pixels[i + 2]);
  }
  // Where a world point shows, with the world bend the renderer applies.
  vec3 Screen(vec3 world) {
    Camera& c = Cam();
    const vec3 cp = c.transform().Position(), f = c.transform().Forward();
    vec2 dir(f.x, f.z);
    dir = glm::length(dir) > 1e-4f ? glm::normalize(dir) : vec2(0, 1);
    const float d = std::max(glm::dot(vec2(world.x - cp.x, world.z - cp.z), dir), 0.0f);
    world.y -= this->world->GetSystem<RenderSystem>().Settings().bendStrength * d * d;
    return c.WorldToScreenPoint(world);
  }
  PlayerController& Pc() { return *GameManager::Instance()->playerController; }
  Rgb AtWorld(vec3 p) {
    const vec3 s = Screen(p);
    EXPECT_TRUE(Inside(int(s.x), int(s.y))) << "off the picture: " << p.x << "," << p.y << "," << p.z;
    return Inside(int(s.x), int(s.y)) ? At(int(s.x), int(s.y)) : Rgb(-1000);
  }
};

TEST_F(GameView, SegmentJointsShowNoLineAcrossTheRoad) {
  Play();
  Shoot();
  int joints = 0;
  for (const auto& seg : GameManager::Instance()->ListPath()) {
    const float z = seg->transform().Position().z - kRoadSegmentLength * 0.5f;
    // Lane centres lie between the markings: plain asphalt on both sides of a joint.
    for (float x : {-8.0f, -4.0f, 4.0f, 8.0f}) {
      const vec3 s = Screen(vec3(x, 0, z));
      const int sx = int(s.x), sy = int(s.y);
      if (s.z <= 0 || !Inside(sx, sy - 4) || !Inside(sx, sy + 4)) continue;
      const Rgb before = At(sx, sy - 3), after = At(sx, sy + 3);
      if (Diff(before, after) > 4) continue;  // something else stands there
      ++joints;
      // A line shows as rows that differ from the road on both sides.
      for (int dy = -1; dy <= 1; ++dy) {
        const Rgb c = At(sx, sy + dy);
        EXPECT_FALSE(Diff(c, before) > 6 && Diff(c, after) > 6)
            << "joint at z " << z << ", x " << x << ", row " << sy + dy << ": " << c.r << "," << c.g << "," << c.b
            << " between " << before.r << "," << before.g << "," << before.b;
      }
    }
  }
  EXPECT_GE(joints, 4) << "too few joints in view to judge";
}

TEST_F(GameView, SoftShadowLiesUnderTheAnimal) {
  Play(120);
  GameObject* player = GameManager::Instance()->playerController->gameObject();
  const vec3 p = player->transform().Position();
  BlobShadow* shadow = world->FindObjectOfType<BlobShadow>();
  ASSERT_NE(shadow, nullptr);
  auto* disc = shadow->gameObject()->GetComponent<MeshRenderer>();
  ASSERT_NE(disc, nullptr);
  // Ground beside the hind legs, seen past the body, inside the shadow; and the
  // same lane further back, outside it.
  const vec3 under(p.x + 1.2f, 0, p.z - 0.8f), open(p.x + 1.2f, 0, p.z - 6.0f);
  Shoot();
  const Rgb shaded = AtWorld(under), road = AtWorld(open);
  disc->SetEnabled(false);
  Shoot();
  const Rgb bare = AtWorld(under);
  EXPECT_LE(Diff(bare, road), 4) << "without the shadow the ground there is plain road";
  for (int i = 0; i < 3; ++i) EXPECT_LT(shaded[i], bare[i] - 12) << "channel " << i << " not darkened";
  // Soft: the rim fades into the road, it does not end in a hard dark edge.
  disc->SetEnabled(true);
  Shoot();
  const Rgb rim = AtWorld(vec3(p.x + shadow->radius * 0.97f, 0, p.z));
  EXPECT_LE(Diff(rim, road), 8);
}

TEST_F(GameView, HorizonColourStaysWhenTheCameraPitches) {
  Play();
  if (GameObject* clouds = world->Find("Clouds")) clouds->SetActive(false);
  Transform& cam = Cam().transform();
  const vec3 pos = cam.Position();
  // Open sky straight ahead, a few degrees over the horizon and just over it.
  const vec3 high = pos + vec3(0, std::tan(4 * kDeg2Rad), 1) * 300.0f;
  const vec3 low = pos + vec3(0, std::tan(1 * kDeg2Rad), 1) * 300.0f;
  auto sky = [&](vec3 at) {
    const vec3 s = Cam().WorldToScreenPoint(at);

    EXPECT_TRUE(Inside(int(s.x), int(s.y)));
    return Inside(int(s.x), int(s.y)) ? At(int(s.x), int(s.y)) : Rgb(-1000);
  };
  const quat level = cam.Rotation();
  Shoot();
  const Rgb high0 = sky(high), low0 = sky(low);
  EXPECT_GT(Diff(high0, low0), 2) << "a gradient to judge by";
  // As in the death zoom and the swings: pitched down, up, turned and rolled a little.
  for (vec3 turn : {vec3(2, 0, 0), vec3(-8, 0, 0), vec3(-3, 6, 5)}) {
    cam.SetRotation(level * Euler(turn));
    Shoot();
    EXPECT_LE(Diff(sky(high), high0), 3) << "turned by " << turn.x << "," << turn.y << "," << turn.z;
    EXPECT_LE(Diff(sky(low), low0), 3) << "turned by " << turn.x << "," << turn.y << "," << turn.z;
  }
}

TEST_F(GameView, NitroLeavesABlueFlameTrailAndShowsTheStreaks) {
  Play(120);
  auto glowingBlue = [](Rgb c) { return c.b > 190 && c.b > c.r + 70; };
  Shoot();
  const int before = CountLowerHalf(glowingBlue);
  Pc().NitroHandler();  // as a nitro pick-up does
  Frames(20);
  ASSERT_TRUE(Pc().HasNitro);
  ASSERT_TRUE(Pc().particle->gameObject()->ActiveInHierarchy()) << "streaks on in a boost";
  Shoot();
  Keep("nitro");
  EXPECT_GT(CountLowerHalf(glowingBlue), before + 150) << "a trail of blue flame on the road";
  Frames(4 * 60);
  ASSERT_FALSE(Pc().HasNitro);
  EXPECT_FALSE(Pc().particle->gameObject()->ActiveInHierarchy());
  Shoot();
  EXPECT_LE(CountLowerHalf(glowingBlue), before + 20) << "the trail dies with the boost";
}

TEST_F(GameView, GoldSparksAndATankerFireReadAtSpeed) {
  Play(120);
  auto fiery = [](Rgb c) { return c.r > 230 && c.g > 120 && c.b < 150; };
  Shoot();
  const int before = CountBelow(HorizonRow(), fiery);
  // A wreck 9 ahead in the next lane (35 from the camera), its crash effects on as a
  // crash turns them on.
  GameObject* tanker = world->Instantiate(GameManager::Instance()->tankerArray[0].Get());
  const vec3 p = Pc().transform().Position();
  tanker->transform().SetPosition(vec3(p.x - 4, 0, p.z + 9));
  for (const char* fx : {"Explosion", "FireAndSmoke"}) {
    Transform* t = tanker->transform().Find(fx);
    ASSERT_NE(t, nullptr) << fx;
    t->gameObject()->SetActive(true);
  }
  PlayerController::PickedUp.Raise("Gold");
  Frames(12);
  Shoot();
  Keep("crash");
  EXPECT_GT(CountBelow(HorizonRow(), fiery), before + 400) << "fire and the burst stand out";
  auto* sparks = world->Find("GoldBurst")->GetComponent<ParticleEmitter>();
  EXPECT_GT(sparks->ParticleCount(), 0u);
}

class SnowyGameView : public GameView {
 protected:
  std::string TuningFile() override {
    std::string json = test_support::Slurp("content/tuning.json");
    const std::string from = "\"season\": \"summer\"";
    const size_t at = json.find(from);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) json.replace(at, from.size(), "\"season\": \"snowy\"");
    path_ = test_support::ScratchDir("snowy") + "tuning.json";
    test_support::WriteFile(path_, json);
    return path_;
  }
  std::string path_;
};

TEST_F(GameView, SummerLandIsGreen) {
  Play(120);
  Shoot();
  Keep("summer");
  int green = 0;
  for (float dz : {30.0f, 36.0f, 42.0f}) {
    const Rgb c = AtWorld(vec3(13, 0, Pc().transform().Position().z + dz));
    green += (c.g > c.r + 25 && c.g > c.b + 25) ? 1 : 0;
  }
  EXPECT_GE(green, 2);
}

TEST_F(SnowyGameView, SnowyLandIsWhite) {
  Play(120);
  Shoot();
  Keep("snowy");
  int white = 0;
  for (float dz : {30.0f, 36.0f, 42.0f}) {
    const Rgb c = AtWorld(vec3(13, 0, Pc().transform().Position().z + dz));
    white += (c.r > 200 && c.g > 200 && c.b > 210) ? 1 : 0;
  }
  EXPECT_GE(white, 2) << "snow on the land";
}

}  // namespace
