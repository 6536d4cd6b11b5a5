// The nitro boost as the player runs it: the bar, the blur, the speeds and the score;
// its renewal, the wind-down once the speed-up has finished, the gold banked at the
// end; and the pick-ups that start it.
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/render/effects.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "player/mesh_collide_script.h"
#include "player_fixture.h"
#include "screens/ui_manager.h"
#include "services/korvo/coin_manager.h"
#include "services/korvo/score_manager.h"

namespace {

using eng::GameObject;

class Nitro : public PlayerFixture {
 protected:
  UIManager* hud = nullptr;
  eng::Slider* bar = nullptr;
  eng::MotionBlur* blur = nullptr;
  Korvo::CoinManager* coins = nullptr;
  Korvo::ScoreManager* score = nullptr;
  int reverseSounds = 0, nitroSounds = 0, goldSounds = 0;
  eng::EventToken soundToken = 0;

  void SetUp() override {
    PlayerFixture::SetUp();
    coins = world.CreateObject("CoinManager")->AddComponent<Korvo::CoinManager>();
    score = world.CreateObject("ScoreManager")->AddComponent<Korvo::ScoreManager>();
    GameObject* ui = world.CreateObject("UI");
    hud = ui->AddComponent<UIManager>();
    GameObject* barObj = world.CreateObject("NitroSlider", ui);
    bar = barObj->AddComponent<eng::Slider>();
    barObj->SetActive(false);
    hud->NitroSlider = bar;
    MakePlayer();
    pc->maxSpeed = pc->minSpeed;  // a steady run
    pc->nitroTimeInit = 3;
    eng::Store::SetInt("firstTime", 1);  // a returning player: no tutorial freezing the world
    MakeCamera();
    blur = camObj->AddComponent<eng::MotionBlur>();
    blur->SetEnabled(false);
    soundToken = Korvo::SoundManager::SoundStarted.Subscribe([this](const Korvo::Sound& s) {
      reverseSounds += &s == &sound->nitroReverse;
      nitroSounds += &s == &sound->nitro;
      goldSounds += &s == &sound->hitGold;
    });
    Play();
    Frame();
    // A follower template for the crowd that comes back after the boost (none at start).
    GameObject* keeper = world.CreateTemplate("Keeper");
    keeper->SetTag("Char");
    gm->CharPrefabs = {keeper};
  }
  void TearDown() override { Korvo::SoundManager::SoundStarted.Unsubscribe(soundToken); }

  int Crowd() { return int(world.FindGameObjectsWithTag("Char").size()); }
  void Seconds(float s) { Frame(int(std::lround(s * 60))); }
  // Frames until the boost is over (at most `limit`).
  int RunOutBoost(int limit = 1000) {
    int n = 0;
    while (pc->HasNitro && n < limit) Frame(), ++n;
    return n;
  }
};

TEST_F(Nitro, BoostRunsTheBarFromOneToZeroInThreeSecondsWithBlurAndFasterRamp) {
  const float normal = pc->currentSpeed;
  pc->NitroHandler();
  Frame();
  EXPECT_TRUE(pc->HasNitro);
  EXPECT_TRUE(blur->Enabled());
  EXPECT_TRUE(bar->gameObject()->ActiveSelf());
  EXPECT_NEAR(bar->Value(), 1.0f, 0.01f);
  EXPECT_NEAR(pc->currentSpeed, normal * 1.5f, 1e-3);
  Seconds(1.5f);
  EXPECT_NEAR(bar->Value(), 0.5f, 0.01f);
  const int frames = RunOutBoost();
  EXPECT_NEAR(frames, 89, 2);  // 3 s at 60 frames a second, from the second frame
  EXPECT_NEAR(bar->Value(), 0.0f, 0.01f);
  EXPECT_FALSE(blur->Enabled());
  EXPECT_NEAR(pc->currentSpeed, normal, 1e-3);
}

// A fifth of a point per thirtieth of a second of boost: a three-second boost is worth
// 18 on top of the distance score whatever the frame rate, not twice that at 60 fps.
TEST_F(Nitro, BoostScoreIsTheSameAtEveryFrameRate) {
  for (const double fps : {30.0, 60.0, 144.0, 24.0}) {
    SCOPED_TRACE(fps);
    const float before = score->Score;
    pc->NitroHandler();
    double boosted = 0;
    world.Frame(1.0 / fps);
    const float distancePerSecond = pc->currentSpeed / 150.0f * 5.0f;  // the 0.2 s ticks, at the boost's speed
    while (pc->HasNitro && boosted < 10) {
      world.Frame(1.0 / fps);
      boosted += 1.0 / fps;
    }
    const float extra = score->Score - before - distancePerSecond * float(boosted);
    EXPECT_NEAR(extra, 18.0f, 0.5f);
    world.Frame(1.0 / fps);
  }
}

TEST_F(Nitro, RenewedBoostRestartsTheClockAndBringsTheCrowdBackOnce) {
  pc->NitroHandler();
  Seconds(2);
  EXPECT_NEAR(pc->NitroTimeLeft(), 1.0f, 0.03f);
  pc->NitroHandler();  // a second nitro with one second left
  EXPECT_EQ(pc->NitroTimeLeft(), 3);
  Seconds(2.5f);
  EXPECT_TRUE(pc->HasNitro);
  EXPECT_EQ(Crowd(), 0);
  RunOutBoost();
  Frame();
  EXPECT_EQ(Crowd(), 14);
  EXPECT_EQ(reverseSounds, 1);
  EXPECT_FALSE(bar->gameObject()->ActiveSelf());
  Seconds(1);
  EXPECT_EQ(Crowd(), 14);
  EXPECT_EQ(reverseSounds, 1);
  EXPECT_FLOAT_EQ(Anim()->Speed(), 1);
}

TEST_F(Nitro, BoostShorterThanTheSpeedUpWindsDownOnceTheSpeedUpHasFinished) {
  pc->nitroTimeInit = 0.2f;
  pc->NitroHandler();
  RunOutBoost();
  EXPECT_LT(Anim()->Speed(), 2);
  EXPECT_EQ(Crowd(), 0);
  int frames = 0;
  while (Anim()->Speed() < 2 && frames < 60) Frame(), ++frames;
  ASSERT_EQ(Anim()->Speed(), 2);  // reached in the tween pass, after the frame hooks
  EXPECT_EQ(Crowd(), 0);
  Frame();
  EXPECT_EQ(Crowd(), 14);
  EXPECT_EQ(reverseSounds, 1);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Anim()->Speed(), 1);
  EXPECT_EQ(Crowd(), 14);
}

TEST_F(Nitro, GoldWonDuringTheBoostIsBankedOnItsFirstFrameAfter) {
  const int start = coins->Coins;
  pc->NitroHandler();
  Frame();
  // Two cars and a tanker hurled: 3 + 3 + 12 on the HUD's counter.
  hud->set_total_gold(hud->total_gold() + 3);
  hud->set_total_gold(hud->total_gold() + 3);
  hud->set_total_gold(hud->total_gold() + 12);
  Seconds(1);
  EXPECT_EQ(coins->Coins, start);
  EXPECT_EQ(hud->total_gold(), 18);
  RunOutBoost();
  EXPECT_EQ(coins->Coins, start + 18);
  EXPECT_EQ(hud->total_gold(), 0);
  Frame();
  EXPECT_EQ(coins->Coins, start + 18);
}

TEST_F(Nitro, BoostStandsStillWhileTheGameIsNotPlaying) {
  pc->NitroHandler();
  Seconds(1);
  pc->Die(false);
  ASSERT_EQ(gm->GameState(), GameState::GameOver);
  const float left = pc->NitroTimeLeft();
  Seconds(5);
  EXPECT_EQ(pc->NitroTimeLeft(), left);
  EXPECT_TRUE(pc->HasNitro);
}

// --- pick-ups ---------------------------------------------------------------------------

class PickUps : public Nitro {
 protected:
  // A pick-up with a trigger collider, touched by a collider of the model.
  GameObject* PickUp(const char* tag) {
    GameObject* go = world.CreateObject(tag);
    go->SetTag(tag);
    go->AddComponent<eng::BoxCollider>()->SetTrigger(true);
    return go;
  }
  void Touch(GameObject* pickUp) {
    GameObject* part = pc->CharModel()->transform().GetChild(0)->gameObject();
    MeshCollideScript* relay = part->GetComponent<MeshCollideScript>();
    if (!relay) relay = part->AddComponent<MeshCollideScript>();
    relay->OnTriggerEnter(*pickUp->GetComponent<eng::Collider>());
  }
};

TEST_F(PickUps, GoldPaysOneCoinAtOnceAndSparks) {
  const int start = coins->Coins;
  GameObject* gold = PickUp("Gold");
  Touch(gold);
  EXPECT_EQ(coins->Coins, start + 1);
  EXPECT_FALSE(gold->ActiveSelf());
  EXPECT_EQ(goldSounds, 1);
  Touch(PickUp("Gold"));
  EXPECT_EQ(coins->Coins, start + 2);
}

TEST_F(PickUps, NitroStartsTheBoost) {
  GameObject* nitro = PickUp("Nitro");
  Touch(nitro);
  EXPECT_FALSE(nitro->ActiveSelf());
  EXPECT_EQ(nitroSounds, 1);
  EXPECT_EQ(pc->NitroTimeLeft(), 3);
  Frame();
  EXPECT_TRUE(pc->HasNitro);
}

TEST_F(PickUps, NothingIsTakenOutsidePlay) {
  pc->Die(true);
  ASSERT_EQ(gm->GameState(), GameState::GameOver);
  const int start = coins->Coins;
  for (const char* tag : {"Gold", "Nitro", "Exploder"}) {
    GameObject* go = PickUp(tag);
    Touch(go);
    EXPECT_TRUE(go->ActiveSelf()) << tag;
  }
  EXPECT_EQ(coins->Coins, start);
  EXPECT_EQ(pc->NitroTimeLeft(), 0);
  EXPECT_EQ(goldSounds + nitroSounds, 0);
}

}  // namespace
