// The controller's game flow: states and their broadcast, the play timer and the
// gate, the score count, death and its analytics name, continue and restart.
#include "content/services_content.h"
#include "engine/app/application.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/time/time.h"
#include "player/player_controller.h"
#include "services/score/score_manager.h"
#include "services/sound/sound_manager.h"
#include "content/sounds.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "world_fixture.h"

using eng::GameObject;
using Pair = std::pair<GameState, GameState>;

// Plays the game controller through start, death, continue and restart in a real world and checks
// what it broadcasts, counts and changes. Build runs at every load of the scene, so after a reload
// the player pointer names the new scene's player, while the score manager is the one made at the
// first load. The base Build has to run first, because it makes the controller that the player is
// handed to. A death is raised as the player's own event, and the controller answers by going to
// GameOver.
class GameFlowTest : public WorldFixture {
 protected:
  PlayerController* player = nullptr;
  Korvo::ScoreManager* score = nullptr;

  void Build(eng::World& w) override {
    WorldFixture::Build(w);
    // The services outlive a reload: the first load makes them.
    if (!Korvo::ScoreManager::Instance()) w.CreateObject("Score")->AddComponent<Korvo::ScoreManager>();
    score = Korvo::ScoreManager::Instance();
    // The controller only reads and toggles the player: kept under an inactive parent,
    // the player's own start-up stays out of these tests.
    GameObject* offstage = w.CreateObject("Offstage");
    // Switched off before the player is made under it; the other way round the player would be
    // active for a moment and its start-up could run.
    offstage->SetActive(false);
    GameObject* p = w.CreateObject("Player", offstage);
    player = p->AddComponent<PlayerController>();
    player->currentSpeed = 30;  // 0.2 points a tick
    GameManager::Instance()->playerController = player;
  }

  void Die(float atTimer) {
    // The timer is set before the event, because the death handling reads it at once for the
    // rounded time and the event's name.
    gm().GameTimer = atTimer;
    PlayerController::PlayerDied.Raise(false);
  }
};

TEST_F(GameFlowTest, StateChangesRaiseOnceWithNewAndOldState) {
  Start();
  EXPECT_TRUE(changes.empty()) << "a fresh controller's PrepareGame changes nothing";
  EXPECT_EQ(gm().GameState(), GameState::Prepare);

  // Six steps but only three changes: preparing while in Prepare, starting while Playing and a
  // game over after the death each leave the state as it is and raise nothing.
  gm().PrepareGame();
  gm().StartGame();
  gm().StartGame();
  Die(3);
  gm().GameOver(false);
  gm().SavePlayerPeople();
  EXPECT_EQ(changes, (std::vector<Pair>{{GameState::Playing, GameState::Prepare},
                                        {GameState::GameOver, GameState::Playing},
                                        {GameState::Playing, GameState::GameOver}}));
  EXPECT_STREQ(GameStateName(GameState::PreGameOver), "PreGameOver");
}

TEST_F(GameFlowTest, DeathRoundsThePlayTimeToTenAndNamesTheEvent) {
  struct Case {
    float timer;
    float time10;
    const char* event;
  };
  // Rounded to the nearest ten with ties to the even ten: 25 is 2.5 tens and becomes 20, 5 is half
  // a ten and becomes 0, while 25.1 becomes 30.
  const Case cases[] = {
      {25.0f, 20, "e_20_seconds_lasted"}, {25.1f, 30, "e_30_seconds_lasted"}, {4.0f, 0, "e_0_seconds_lasted"},
      {5.0f, 0, "e_0_seconds_lasted"},    {9.9f, 10, "e_10_seconds_lasted"},  {0.0f, 0, "e_0_seconds_lasted"},
      {123.4f, 120, "e_120_seconds_lasted"},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timer);
    analytics.clear();
    // The case before ended in GameOver, so play has to begin again before the next death can
    // count.
    gm().StartGame();
    Die(c.timer);
    EXPECT_NEAR(gm().time10(), c.time10, 1e-3f);
    EXPECT_EQ(analytics, std::vector<std::string>{c.event});
    EXPECT_EQ(gm().GameState(), GameState::GameOver);
  }
}

TEST_F(GameFlowTest, GameCountRisesAfterTheListenersAndSurvivesContinueAndRestart) {
  Start();
  // The count is static and earlier tests in the same program may have raised it, so only
  // differences from this value are checked.
  const int before = GameManager::GameCount();
  int seenByListener = -1;
  const auto token = GameManager::GameStateChanged.Subscribe([&](GameState now, GameState) {
    if (now == GameState::GameOver) seenByListener = GameManager::GameCount();
  });
  gm().StartGame();
  Frame(30);
  Die(0.5f);
  // The listener ran during the broadcast and still saw the old count, which goes up only
  // afterwards.
  EXPECT_EQ(seenByListener, before);
  EXPECT_EQ(GameManager::GameCount(), before + 1);

  // A continue, more play, a second death: both stretches count, the wait does not.
  Frame(60);
  const float timerAtDeath = gm().GameTimer;
  gm().SavePlayerPeople();
  EXPECT_TRUE(gm().IsRewardedUsed);
  EXPECT_FALSE(player->IsCatched);
  Frame(60);
  // The second spent waiting after the death is left out, and only the 60 frames since the
  // continue add to the timer. The tolerance is a little more than one frame.
  EXPECT_NEAR(gm().GameTimer, timerAtDeath + 1.0f, 0.02f);
  // Raised directly instead of through Die, which would overwrite the timer.
  PlayerController::PlayerDied.Raise(false);
  EXPECT_EQ(GameManager::GameCount(), before + 2);
  // The event is static and outlives this test, while the listener writes to a local variable.
  GameManager::GameStateChanged.Unsubscribe(token);

  gm().RestartGame(0.2f);
  // Cleared by the call itself; the reload comes only 0.2 s later, within the 20 frames below.
  EXPECT_FALSE(gm().IsRewardedUsed);
  Frame(20);
  EXPECT_EQ(GameManager::GameCount(), before + 2);
}

TEST_F(GameFlowTest, RestartReloadsLaterAndTheNewGameIsPlayingBeforeItsFirstFrame) {
  Start();
  gm().StartGame();
  Frame(10);
  // A weak reference: it turns false when the old controller is destroyed, where a plain pointer
  // would be left dangling.
  const eng::Ref<GameManager> old(&gm());
  changes.clear();
  gm().RestartGame(0.2f);
  // 0.18 * 60 is 10.8, cut to 10 frames or about 0.17 s, just short of the 0.2 s delay.
  Frame(int(0.18 * 60));
  EXPECT_EQ(GameManager::Instance(), old.Get()) << "the reload waits for the delay";

  // Watch the new scene's first frame hooks: the state must already be Playing.
  struct FirstFrame : eng::Component {
    // Starts at a state the test never expects, so a hook that did not run cannot pass for one
    // that saw Playing.
    GameState seen = GameState::Paused;
    bool ran = false;
    void OnFrame() override {
      if (!ran) seen = GameManager::Instance()->GameState();
      ran = true;
    }
  };
  FirstFrame* probe = nullptr;
  const auto loaded = world.SceneLoaded.Subscribe([&](const std::string&) {
    // Made when the load is reported, so the probe belongs to the new scene and takes part in that
    // scene's very first frame.
    probe = world.CreateObject("Probe")->AddComponent<FirstFrame>();
  });
  // Stops right after the frame that loads the scene, so the state can be checked before the new
  // controller has had a frame.
  for (int i = 0; i < 10 && !probe; ++i) Frame();
  world.SceneLoaded.Unsubscribe(loaded);
  ASSERT_NE(probe, nullptr);
  EXPECT_FALSE(old) << "the old controller went with its scene";
  ASSERT_NE(GameManager::Instance(), nullptr);
  EXPECT_EQ(GameManager::Instance()->GameState(), GameState::Prepare) << "not started before its first frame";
  Frame();
  EXPECT_TRUE(probe->ran);
  EXPECT_EQ(probe->seen, GameState::Playing);
  EXPECT_EQ(changes.back(), Pair(GameState::Playing, GameState::Prepare));
  // The flag is used up: the next reload shows the start state again.
  world.LoadSceneNow("Game");
  Frame();
  EXPECT_EQ(gm().GameState(), GameState::Prepare);
}

TEST_F(GameFlowTest, ScoreCountsFiveTimesASecondOnlyWhilePlaying) {
  Start();
  Frame(60);
  EXPECT_FLOAT_EQ(score->Score, 0.0f) << "no score in Prepare";
  gm().StartGame();
  Frame(6);  // 0.1 s: before the first tick
  EXPECT_FLOAT_EQ(score->Score, 0.0f);
  Frame(12);  // 0.3 s: one tick of speed / 150
  EXPECT_NEAR(score->Score, 0.2f, 1e-4f);
  // 6 + 12 + 48 frames make 1.1 s, with ticks at 0.2, 0.4, 0.6, 0.8 and 1.0 s. Checking halfway
  // between two ticks keeps rounding of the frame times from moving a tick across the check.
  Frame(48);  // 1.1 s: five ticks
  EXPECT_NEAR(score->Score, 1.0f, 1e-4f);

  // Death stops the count; the paused time scale freezes it.
  Die(1.0f);
  const float atDeath = score->Score;
  Frame(120);
  EXPECT_FLOAT_EQ(score->Score, atDeath);
  gm().SavePlayerPeople();
  // The state is Playing again here, so only the stopped time scale can hold the score back.
  eng::Time::SetTimeScale(0);
  Frame(120);
  EXPECT_FLOAT_EQ(score->Score, atDeath);
  eng::Time::SetTimeScale(1);
  // The continue began a new count whose first wait was frozen at its start, so these 1.1 s hold
  // five full ticks of 0.2.
  Frame(66);
  EXPECT_NEAR(score->Score, atDeath + 1.0f, 1e-3f);
}

TEST_F(GameFlowTest, AContinueRightAfterDeathStillCountsOnce) {
  Start();
  gm().StartGame();
  Frame(3);
  Die(0.05f);  // the first count has not woken yet
  // The count from the first start is still inside its 0.2 s wait. If it lived on beside the one
  // the continue starts, both would tick and the score below would be 2 instead of 1.
  gm().SavePlayerPeople();
  Frame(66);
  EXPECT_NEAR(score->Score, 1.0f, 1e-3f);
}

TEST_F(GameFlowTest, GateStaysThroughPrepareAndGoesInTheFirstFrameAfterTwoSecondsOfPlay) {
  Start();
  ASSERT_NE(gm().ZooGate(), nullptr);
  const eng::Ref<GameObject> gate(gm().ZooGate());
  EXPECT_EQ(gate->transform().Position(), eng::vec3(0, 0, 28));
  Frame(300);
  EXPECT_TRUE(gate) << "never removed while in Prepare";
  gm().StartGame();
  // The gate is checked before each frame, and the loop ends after the frame that takes the timer
  // past 2 s. The gate must be gone in that same frame, not one later.
  while (gm().GameTimer <= 2.0f) {
    EXPECT_TRUE(gate) << "at " << gm().GameTimer;
    Frame();
  }
  EXPECT_FALSE(gate);
}

TEST_F(GameFlowTest, PrepareSetsTheWorldGravity) {
  // A different value first, so that the -40 below can only come from the start-up.
  world.GetSystem<eng::PhysicsWorld>().SetGravity(eng::vec3(0, -9.81f, 0));
  Start();
  EXPECT_EQ(world.GetSystem<eng::PhysicsWorld>().Gravity(), eng::vec3(0, -40, 0));
}

TEST_F(GameFlowTest, StartAsksTheEngineForThePlatformsFrameRate) {
  // The controller's own defaults: the phones keep 30, the desktop asks for the
  // display's rate; either can be set.
  const struct {
    eng::Platform platform;
    int phones, desktop;  // 0: the default
    int expected;
  } cases[] = {
      {eng::Platform::Android, 0, 0, 30},   {eng::Platform::Ios, 0, 0, 30},
      {eng::Platform::Desktop, 0, 0, -1},   {eng::Platform::Android, 60, 0, 60},
      {eng::Platform::Ios, -1, 0, -1},      {eng::Platform::Desktop, 60, 0, -1},
      {eng::Platform::Desktop, 0, 144, 144}, {eng::Platform::Android, 0, 144, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(eng::Application::PlatformName(c.platform)) + " " + std::to_string(c.phones) + " " +
                 std::to_string(c.desktop));
    eng::Application::SetPlatform(c.platform);
    // Registered anew for each case, so the rates are set after the controller is built but before
    // its start-up reads them. A case's 0 leaves the controller's default alone.
    world.RegisterScene("Game", [&](eng::World& w) {
      Build(w);
      if (c.phones) gm().targetFrameRate = c.phones;
      if (c.desktop) gm().desktopFrameRate = c.desktop;
    });
    // No case expects 12, so a rate the start-up failed to set cannot pass.
    eng::Time::SetTargetFrameRate(12);
    Start();
    EXPECT_EQ(eng::Time::TargetFrameRate(), c.expected);
  }
  // Platform and frame rate belong to the whole process and would carry over into the next test.
  eng::Application::SetPlatform(eng::Platform::Desktop);
  eng::Time::SetTargetFrameRate(-1);
}

TEST_F(GameFlowTest, TankerContinuePutsThePlayerBackOnItsLaneUpright) {
  Start();
  auto* body = player->gameObject()->AddComponent<eng::RigidBody>();
  eng::Transform& t = player->transform();
  t.SetPosition(eng::vec3(3.1f, 0.5f, 240));
  // The nearest lane to x 3.1 is at 4, so the saved place is (4, 0.5, 240), not the exact spot of
  // the crash.
  player->SetOldPos();  // saved at the crash, on the nearest lane
  gm().StartGame();
  PlayerController::PlayerDied.Raise(true);
  // Blown off the road, spinning, free to fall.
  t.SetPosition(eng::vec3(9, 6, 251));
  t.SetRotation(eng::Euler(40, 70, 10));
  body->SetConstraints(eng::Constraints::FreezeAll);

  // The player's game-start routine runs on Playing: it must find the player restored.
  eng::vec3 posAtPlaying(0.0f);
  const auto token = GameManager::GameStateChanged.Subscribe([&](GameState now, GameState) {
    // Taken inside the broadcast, this shows that the player is put back before the state changes,
    // not just by the time the call returns.
    if (now == GameState::Playing) posAtPlaying = t.Position();
  });
  gm().SavePlayerTanker();
  GameManager::GameStateChanged.Unsubscribe(token);
  EXPECT_NEAR(eng::Distance(posAtPlaying, eng::vec3(4, 0.5f, 240)), 0.0f, 1e-4f);
  EXPECT_EQ(gm().GameState(), GameState::Playing);
  EXPECT_TRUE(gm().IsRewardedUsed);
  EXPECT_NEAR(eng::Distance(t.Position(), eng::vec3(4, 0.5f, 240)), 0.0f, 1e-4f);
  EXPECT_NEAR(eng::Angle(t.Rotation(), eng::kIdentityQuat), 0.0f, 1e-3f);
  EXPECT_EQ(body->GetConstraints(), player->oldConstraints());
}

TEST_F(GameFlowTest, SwipeThresholdsUseTheScreenWidthInWholePixels) {
  Start();
  // The threshold is a twelfth of the width in whole-number division: 1085 / 12 gives 90, 1079 /
  // 12 gives 89, and a width under 12 gives 0. The vertical one uses the width too, so the height
  // plays no part.
  for (auto [width, expected] : {std::pair{1080, 90.0f}, {1085, 90.0f}, {1079, 89.0f}, {23, 1.0f}, {11, 0.0f}}) {
    eng::Application::SetScreenSize(width, 1920);
    EXPECT_EQ(gm().horizontalThresholdSwipe(), expected) << width;
    EXPECT_EQ(gm().verticalThresholdSwipe(), expected) << width;
  }
}

TEST_F(GameFlowTest, CarSpeedIsAFractionOfThePlayersMinimum) {
  Start();
  gm().minSpeedFractionBot = 0.5f;
  gm().SetCarSpeed(50);
  EXPECT_FLOAT_EQ(gm().GetCarSpeed(), 25.0f);
}

TEST_F(GameFlowTest, HideAndShowPlayerSkipAMissingPlayer) {
  Start();
  GameObject* p = player->gameObject();
  gm().HidePlayer();
  // The player's own switch is checked, because under its inactive parent it is never active in
  // the scene.
  EXPECT_FALSE(p->ActiveSelf());
  gm().ShowPlayer();
  EXPECT_TRUE(p->ActiveSelf());
  gm().playerController = nullptr;
  // The object is still there but the controller no longer knows it, so hiding has to do nothing
  // and leave it switched on.
  gm().HidePlayer();
  gm().ShowPlayer();
  EXPECT_TRUE(p->ActiveSelf());
}

TEST_F(GameFlowTest, TheNewerOfTwoControllersWinsAndTheOlderGoesAtOnce) {
  Start();
  const eng::Ref<GameObject> older(gm().gameObject());
  // The older controller goes while the new component is being added; no frame runs before the
  // checks.
  GameManager* newer = world.CreateObject("Second")->AddComponent<GameManager>();
  EXPECT_FALSE(older) << "destroyed immediately, not at the end of the frame";
  EXPECT_EQ(GameManager::Instance(), newer);
  world.DestroyImmediate(newer->gameObject());
  // Destroying the current controller clears the instance, so nothing is left pointing at a dead
  // object.
  EXPECT_EQ(GameManager::Instance(), nullptr);
}

// The game-over sound and the music around a death and a continue.
class GameFlowSoundTest : public GameFlowTest {
 protected:
  Korvo::SoundManager* sound = nullptr;
  void Build(eng::World& w) override {
    GameFlowTest::Build(w);
    // Chosen before the audio sources are made, so the test needs no sound device.
    eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
    // The manager outlives a reload, so its setup is done once and later loads only look it up
    // again.
    if (!Korvo::SoundManager::Instance()) {
      GameObject* go = w.CreateObject("Sound");
      sound = go->AddComponent<Korvo::SoundManager>();
      SoundTuning().Apply(*sound);
      sound->bgmSource = go->AddComponent<eng::AudioSource>();
      sound->sfxSource = go->AddComponent<eng::AudioSource>();
      sound->gameOver.clip = Sounds().clips[3];
    }
    sound = Korvo::SoundManager::Instance();
  }
};

TEST_F(GameFlowSoundTest, DeathStopsConfiguredMusicAndPlaysTheGameOverSound) {
  for (bool withMusic : {true, false}) {
    SCOPED_TRACE(withMusic ? "background music set" : "no background music");
    Start();
    // Start reloads the scene but keeps the sound manager, so clip and music state are set again
    // each round. With no clip there is no music to stop, and the state is expected to stay
    // Playing through the death.
    sound->background.clip = withMusic ? Sounds().clips[0] : nullptr;
    sound->musicState = Korvo::PlayingState::Playing;
    gm().StartGame();
    // The screens react to GameOver: by then the event is logged, the music is
    // stopped and the game-over sound is playing.
    size_t loggedAtGameOver = 0;
    // These starting values match none of the expected ones, so a listener that was never called
    // fails the checks.
    Korvo::PlayingState musicAtGameOver = Korvo::PlayingState::Paused;
    int gameOverPlaysAtGameOver = -1;
    analytics.clear();
    const auto token = GameManager::GameStateChanged.Subscribe([&](GameState now, GameState) {
      if (now != GameState::GameOver) return;
      loggedAtGameOver = analytics.size();
      musicAtGameOver = sound->musicState;
      gameOverPlaysAtGameOver = sound->gameOver.simultaneousPlayCount;
    });
    PlayerController::PlayerDied.Raise(false);
    GameManager::GameStateChanged.Unsubscribe(token);
    EXPECT_EQ(loggedAtGameOver, 1u);
    EXPECT_EQ(musicAtGameOver, withMusic ? Korvo::PlayingState::Stopped : Korvo::PlayingState::Playing);
    EXPECT_EQ(gameOverPlaysAtGameOver, 1);
    EXPECT_EQ(sound->musicState, withMusic ? Korvo::PlayingState::Stopped : Korvo::PlayingState::Playing);
    EXPECT_EQ(sound->gameOver.simultaneousPlayCount, 1);
    // Two seconds let the count of running plays fall again, as the second round expects exactly
    // one.
    Frame(120);  // the play is over

    // The round without music left no clip here, and the continue needs one to start the music
    // again.
    sound->background.clip = Sounds().clips[0];
    gm().SavePlayerPeople();
    EXPECT_EQ(sound->musicState, Korvo::PlayingState::Playing);
    EXPECT_TRUE(sound->bgmSource->IsLooping());
  }
}
