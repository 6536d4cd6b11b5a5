// The screen flow, driven as a player drives it: the first run's tutorial, the back
// key on every screen, pause with its prompt and countdown, game over with and
// without the badge and the continue, back to the menu, Enter and P.
#include "screens_fixture.h"

namespace {

using eng::Key;
using eng::Time;

TEST_F(ScreensTest, StartScreenShowsTitlePlayAndMenus) {
  EXPECT_EQ(gm().GameState(), GameState::Prepare);
  for (const char* name : {"mainCanvas", "header", "title", "score", "playBtn", "menuButtons", "dailyRewardBtn",
                           "highScoreButton"})
    EXPECT_TRUE(Shows(name)) << name;
  for (const char* name : {"restartBtn", "PauseButton", "PauseMenu", "RewardedGameOver", "velocityNote", "tutorial",
                           "settingsUI", "shareUI", "newBestScore", "sureToQuit"})
    EXPECT_FALSE(Shows(name)) << name;
  EXPECT_EQ(ui().score->text, "0000");

  Press("playBtn");
  EXPECT_EQ(gm().GameState(), GameState::Playing);
  EXPECT_TRUE(Shows("PauseButton"));
  EXPECT_TRUE(Shows("score"));
  for (const char* name : {"title", "playBtn", "menuButtons", "dailyRewardBtn", "highScoreButton", "tutorial"})
    EXPECT_FALSE(Shows(name)) << name;
}

TEST_F(FirstRunTest, TutorialFreezesTheWorldUntilBothHintsAreDone) {
  int firstOpened = 0;
  const auto token = UIManager::GameFirstOpened.Subscribe([&] { ++firstOpened; });
  Press("playBtn");
  EXPECT_TRUE(Shows("tutorial"));
  EXPECT_TRUE(Shows("swipeLR"));
  EXPECT_FALSE(Shows("swipeUp"));
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  EXPECT_FALSE(gm().playerController->finishTurn) << "swipes are ignored";
  EXPECT_EQ(eng::Store::GetInt("firstTime"), 1);
  EXPECT_EQ(firstOpened, 1);

  // Frozen: the run does not move while the hints wait.
  const float z = gm().playerController->transform().Position().z;
  Seconds(1);
  EXPECT_EQ(gm().playerController->transform().Position().z, z);
  EXPECT_EQ(gm().GameTimer, 0.0f);

  // A sideways swipe presses the first hint, an upward one the second.
  Drag(300, 0);
  EXPECT_FALSE(Shows("swipeLR"));
  EXPECT_TRUE(Shows("swipeUp"));
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  Drag(0, 300);
  EXPECT_FALSE(Shows("tutorial"));
  EXPECT_TRUE(gm().playerController->finishTurn);
  // Time runs again 0.08 s of real time later.
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  Frames(5);
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  Seconds(1);
  EXPECT_GT(gm().playerController->transform().Position().z, z);
  EXPECT_EQ(firstOpened, 1);
  UIManager::GameFirstOpened.Unsubscribe(token);
}

// The pause menu over the tutorial: whether the player taps (the tap on Resume and one
// during the 3-2-1) or presses the hints' keys under the menu, time stays frozen under
// the menu and the countdown, the hints wait, and once they are done the gate is open.
TEST_F(FirstRunTest, APauseOverTheTutorialKeepsItFrozenAndLeavesTheAnimalSteerable) {
  auto tap = [&](const char* button) {
    eng::Input::Feed(eng::InputEvent::MouseDown({540, 700}));
    Frames(1);
    eng::Input::Feed(eng::InputEvent::MouseUp({540, 700}));
    if (button) eng::Input::Feed(eng::InputEvent::Click(button));
    Frames(1);
  };
  struct Case {
    const char* what;
    bool keys;
  };
  for (const Case c : {Case{"taps", false}, Case{"keys", true}}) {
    SCOPED_TRACE(c.what);
    if (c.keys) {
      // A second first run: a fresh game scene with the tutorial due again.
      eng::Store::DeleteKey("firstTime");
      world.LoadSceneNow(kGameScene);
      Frames(1);
    }
    Press("playBtn");
    ASSERT_TRUE(Shows("swipeLR"));
    Back();
    ASSERT_TRUE(Shows("PauseMenu"));
    if (c.keys) {
      Key(Key::Right);  // would be the first hint
      Key(Key::Up);     // and the second
      Seconds(0.3f);
      EXPECT_TRUE(Shows("PauseMenu"));
      EXPECT_EQ(Time::TimeScale(), 0.0f) << "time runs under the open pause menu";
      Press("ResumeGame");
    } else {
      tap("ResumeGame");
      Seconds(0.3f);
      tap(nullptr);  // during the 3-2-1
    }
    EXPECT_TRUE(ui().IsCountingDown());
    Seconds(0.3f);
    EXPECT_EQ(Time::TimeScale(), 0.0f) << "time runs under the countdown";
    EXPECT_TRUE(Shows("swipeLR")) << "a hint took the menu's input";
    Seconds(1.5f);
    ASSERT_FALSE(ui().IsCountingDown());
    // The tutorial is still up and keeps the world frozen until its hints are done.
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    Drag(300, 0);
    Drag(0, 300);
    ASSERT_FALSE(Shows("tutorial"));
    Seconds(0.2f);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_TRUE(gm().playerController->finishTurn) << "the animal cannot be steered";
    const float x = gm().playerController->transform().Position().x;
    Key(Key::Left);
    Seconds(0.5f);
    EXPECT_NE(gm().playerController->transform().Position().x, x);
  }
}

// The hints done while the pause menu is open (a click reaching them under the menu):
// the gate and time wait for the countdown, then both are on.
TEST_F(FirstRunTest, TheTutorialHiddenWhilePausedOpensTheGateAtTheEndOfTheCountdown) {
  Press("playBtn");
  Back();
  Press("swipeLR");
  Press("swipeUp");
  ASSERT_FALSE(Shows("tutorial"));
  Seconds(0.3f);
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  EXPECT_FALSE(gm().playerController->finishTurn);
  Press("ResumeGame");
  Seconds(0.8f);
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  Seconds(1.0f);
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_TRUE(gm().playerController->finishTurn);
}

TEST_F(FirstRunTest, TheNextGameStartsWithoutTutorialWithMusic) {
  Press("playBtn");
  Press("swipeLR");
  Press("swipeUp");
  Frames(10);
  Die();
  Seconds(1.3f);
  sounds.clear();
  Press("restartBtn");
  Seconds(0.5f);
  ASSERT_EQ(gm().GameState(), GameState::Playing);
  EXPECT_FALSE(Shows("tutorial"));
  EXPECT_TRUE(gm().playerController->finishTurn);
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_EQ(Korvo::SoundManager::Instance()->musicState, Korvo::PlayingState::Playing);
}

TEST_F(ScreensTest, BackKeyOnTheStartScreenAsksToQuitAndASecondPressKeepsAsking) {
  Back();
  EXPECT_TRUE(Shows("sureToQuit"));
  Back();
  EXPECT_TRUE(Shows("sureToQuit"));
  Press("UnShowSureToQuitMenu");
  EXPECT_FALSE(Shows("sureToQuit"));
  EXPECT_FALSE(eng::Application::QuitRequested());
  Back();
  Press("Quit");
  EXPECT_TRUE(eng::Application::QuitRequested());
}

TEST_F(ScreensTest, PausePromptGrowsShrinksAndSnapsThePanel) {
  Press("playBtn");
  Seconds(0.5f);
  Back();
  EXPECT_TRUE(Shows("PauseMenu"));
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  EXPECT_FLOAT_EQ(PanelHeight(), 600);

  // Second press: the panel grows to 850 on real time, the prompt follows 0.4 s later.
  Back();
  Seconds(0.2f);
  EXPECT_GT(PanelHeight(), 600);
  EXPECT_LT(PanelHeight(), 850);
  EXPECT_FALSE(Shows("YesNo"));
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(PanelHeight(), 850);
  EXPECT_TRUE(Shows("AreYouSure"));
  EXPECT_TRUE(Shows("YesNo"));
  // The back key keeps asking.
  Back();
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(PanelHeight(), 850);
  EXPECT_TRUE(Shows("YesNo"));

  // No: hidden at once, the panel shrinks back to its own height, with no empty band.
  Press("UnShowBackToMenu");
  EXPECT_FALSE(Shows("YesNo"));
  EXPECT_FALSE(Shows("AreYouSure"));
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(PanelHeight(), 600);

  // Resuming while the prompt is open snaps the panel back to 600.
  Back();
  Seconds(0.5f);
  ASSERT_TRUE(Shows("YesNo"));
  Press("ResumeGame");
  EXPECT_FLOAT_EQ(PanelHeight(), 600);
  EXPECT_FALSE(Shows("PauseMenu"));
  EXPECT_FALSE(Shows("YesNo"));
  EXPECT_EQ(gm().GameState(), GameState::Playing);
}

TEST_F(ScreensTest, ResumeCountsThreeTwoOneThenTimeRunsWithTheJumpSound) {
  Press("playBtn");
  Seconds(0.5f);
  Back();
  const float z = gm().playerController->transform().Position().z;
  sounds.clear();
  Press("ResumeGame");
  ASSERT_TRUE(Shows("NumImage"));
  EXPECT_EQ(ui().NumImage->sprite, ui().sprite3);
  Seconds(0.55f);
  EXPECT_EQ(ui().NumImage->sprite, ui().sprite2);
  Seconds(0.5f);
  EXPECT_EQ(ui().NumImage->sprite, ui().sprite1);
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  EXPECT_EQ(gm().playerController->transform().Position().z, z) << "frozen through the countdown";
  EXPECT_FALSE(Played("jump"));
  Seconds(0.5f);
  EXPECT_FALSE(Shows("NumImage"));
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_TRUE(Played("jump"));
  // After the resume the back key pauses again.
  Back();
  EXPECT_TRUE(Shows("PauseMenu"));
}

TEST_F(ScreensTest, BackDuringTheCountdownPausesAndTheCountdownStops) {
  Press("playBtn");
  Seconds(0.5f);
  Back();
  Press("ResumeGame");
  Seconds(0.7f);
  Back();
  EXPECT_TRUE(Shows("PauseMenu"));
  EXPECT_FALSE(Shows("NumImage"));
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  // The stopped countdown does not set the time running under the pause menu.
  Seconds(2);
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  EXPECT_TRUE(Shows("PauseMenu"));
}

// The game unfreezes 0.08 s after its screen comes up (a start, a continue); a pause
// in that moment keeps it frozen under the pause menu, and the resume unfreezes it.
TEST_F(ScreensTest, APauseRightAfterTheGameScreenComesUpStaysFrozen) {
  auto pauseAtOnce = [&] {
    Back();  // two frames: within the 0.08 s
    ASSERT_TRUE(Shows("PauseMenu"));
    Seconds(0.5f);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    Press("ResumeGame");
    Seconds(1.6f);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
  };
  Press("playBtn");
  pauseAtOnce();
  Seconds(1);
  Die(false);
  Seconds(1.3f);
  Press("RewardedGameOver");
  ASSERT_EQ(gm().GameState(), GameState::Playing);
  pauseAtOnce();
}

// A pause taken in the 1.2 s between the death and the game-over screen, then resumed:
// the back key on the game-over screen asks to quit, as that screen does.
TEST_F(ScreensTest, TheBackKeyOnTheGameOverScreenAsksToQuitAfterAPauseBeforeIt) {
  Press("playBtn");
  Seconds(1);
  Die(false);
  Seconds(0.5f);
  ASSERT_TRUE(Shows("PauseButton"));
  Press("PauseButton");
  ASSERT_TRUE(Shows("PauseMenu"));
  Press("ResumeGame");
  Seconds(2.6f);  // the 3-2-1, then the rest of the 1.2 s
  ASSERT_TRUE(Shows("restartBtn"));
  Back();
  EXPECT_TRUE(Shows("sureToQuit"));
  EXPECT_FALSE(Shows("PauseMenu"));
  EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST_F(ScreensTest, BackToMenuUnfreezesStopsTheMusicAndReloadsToTheStartScreen) {
  Press("playBtn");
  Seconds(0.5f);
  Back();
  Back();
  Seconds(0.5f);
  Press("BackToMenu");
  Frames(2);
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_EQ(Korvo::SoundManager::Instance()->musicState, Korvo::PlayingState::Stopped);
  EXPECT_EQ(gm().GameState(), GameState::Prepare);
  EXPECT_TRUE(Shows("playBtn"));
  EXPECT_TRUE(Shows("title"));
  EXPECT_FALSE(Shows("PauseMenu"));
}

TEST_F(ScreensTest, GameOverScreenComesUpLaterWithBadgeAndContinueAsEarned) {
  struct Case {
    int storedBest;
    bool badge;
  };
  for (const Case c : {Case{0, true}, Case{100000, false}}) {
    SCOPED_TRACE(c.storedBest);
    Korvo::ScoreManager::Instance()->UpdateHighScore(c.storedBest);
    Press("playBtn");
    Seconds(2);
    Die();
    EXPECT_EQ(gm().GameState(), GameState::GameOver);
    Seconds(1.1f);
    EXPECT_FALSE(Shows("restartBtn")) << "not before 1.2 s";
    EXPECT_TRUE(Shows("score"));
    Seconds(0.15f);
    for (const char* name : {"restartBtn", "RewardedGameOver", "velocityNote", "menuButtons", "highScoreButton"})
      EXPECT_TRUE(Shows(name)) << name;
    EXPECT_FALSE(Shows("PauseButton"));
    EXPECT_EQ(Shows("newBestScore"), c.badge);
    // The back key asks to quit here.
    Back();
    EXPECT_TRUE(Shows("sureToQuit"));
    Press("UnShowSureToQuitMenu");
    Press("restartBtn");
    Seconds(0.3f);
    ASSERT_EQ(gm().GameState(), GameState::Playing) << "a restart starts at once";
    // Back to the start screen for the next case.
    Back();
    Back();
    Seconds(0.5f);
    Press("BackToMenu");
    Frames(2);
  }
}

TEST_F(ScreensTest, ContinueOnceAfterEitherDeathThenNoMore) {
  for (const bool tanker : {false, true}) {
    SCOPED_TRACE(tanker);
    Press("playBtn");
    Seconds(1);
    Die(tanker);
    Seconds(1.3f);
    ASSERT_TRUE(Shows("RewardedGameOver"));
    sounds.clear();
    Press("RewardedGameOver");
    EXPECT_TRUE(Played("button"));
    EXPECT_EQ(gm().GameState(), GameState::Playing);
    EXPECT_TRUE(gm().IsRewardedUsed);
    EXPECT_FALSE(Shows("restartBtn"));
    EXPECT_FALSE(Shows("RewardedGameOver"));
    EXPECT_TRUE(Shows("PauseButton"));
    Seconds(1);
    Die(tanker);
    Seconds(1.3f);
    EXPECT_TRUE(Shows("restartBtn"));
    EXPECT_FALSE(Shows("RewardedGameOver")) << "one continue per game";
    // A restart gives the next game its continue back.
    Press("restartBtn");
    Seconds(1);
    Die(tanker);
    Seconds(1.3f);
    EXPECT_TRUE(Shows("RewardedGameOver"));
    Press("restartBtn");
    Seconds(0.3f);
    Back();
    Back();
    Seconds(0.5f);
    Press("BackToMenu");
    Frames(2);
  }
}

TEST_F(ScreensTest, EnterPressesTheMainButtonOfTheScreenAndPPauses) {
  Key(Key::Return);
  ASSERT_EQ(gm().GameState(), GameState::Playing) << "Enter plays";
  Seconds(0.3f);
  Key(Key::P);
  EXPECT_TRUE(Shows("PauseMenu"));
  Key(Key::P);
  EXPECT_TRUE(Shows("PauseMenu")) << "P only pauses";
  Back();
  Seconds(0.5f);
  ASSERT_TRUE(Shows("YesNo"));
  Key(Key::Return);  // yes in the prompt
  Frames(2);
  EXPECT_EQ(gm().GameState(), GameState::Prepare);

  Key(Key::Return);
  Seconds(0.3f);
  Back();
  Key(Key::Return);  // resume
  EXPECT_FALSE(Shows("PauseMenu"));
  EXPECT_TRUE(Shows("NumImage"));
  Seconds(2);
  Die();
  Seconds(1.3f);
  Key(Key::Return);  // restart
  Seconds(0.3f);
  EXPECT_EQ(gm().GameState(), GameState::Playing);
  EXPECT_EQ(gm().playerController->transform().Position().z < 20, true) << "a fresh run";

  // On a prompt, Enter says yes.
  Back();
  Back();
  Seconds(0.5f);
  Key(Key::Return);
  Frames(2);
  Back();
  ASSERT_TRUE(Shows("sureToQuit"));
  Key(Key::Return);
  EXPECT_TRUE(eng::Application::QuitRequested());
}

TEST_F(ScreensTest, PanelsOpenAndCloseFromTheirButtons) {
  struct Case {
    const char* open;
    const char* panel;
    const char* close;
  };
  for (const Case& c : {Case{"ShowSettingsUI", "settingsUI", "HideSettingsUI"},
                        Case{"ShowCharacterSelectionScene", "characterSelectionUI", "CloseCharacterSelectionScene"},
                        Case{"highScoreButton", "leaderboardUI", "HideLeaderboardUI"}}) {
    SCOPED_TRACE(c.open);
    Press(c.open);
    EXPECT_TRUE(Shows(c.panel));
    Press(c.close);
    EXPECT_FALSE(Shows(c.panel));
    EXPECT_TRUE(Shows("mainCanvas"));
    EXPECT_TRUE(Shows("playBtn"));
  }
}

}  // namespace

namespace {

TEST_F(ScreensTest, LinkButtonsOpenTheGamesPagesThroughTheSafeOpener) {
  std::vector<std::string> opened;
  eng::Application::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  struct Case {
    eng::Platform platform;
    const char* button;
    const char* address;  // null: nothing opens
  };
  EXPECT_FALSE(Active("RateApp")) << "no store page to rate in on the desktop";
  for (const Case& c : {Case{eng::Platform::Desktop, "OpenSocialPage", "https://social.stompede.example/stompedegame"},
                        Case{eng::Platform::Desktop, "OpenMicroblogPage",
                             "https://microblog.stompede.example/stompedegame"},
                        Case{eng::Platform::Android, "RateApp",
                             "https://stompede.example/store/android/details?id=com.stompede.game"},
                        Case{eng::Platform::Ios, "RateApp", "https://stompede.example/store/ios/app/id0000000000"}}) {
    SCOPED_TRACE(c.button);
    eng::Application::SetPlatform(c.platform);
    world.LoadSceneNow(kGameScene);  // the menu is laid out for the platform
    Frames(1);
    opened.clear();
    sounds.clear();
    Press(c.button);
    EXPECT_TRUE(Played("button"));
    if (c.address) EXPECT_EQ(opened, std::vector<std::string>{c.address});
    else EXPECT_TRUE(opened.empty());
  }
  eng::Application::SetPlatform(eng::Platform::Desktop);
  eng::Application::SetUrlOpener({});
}

TEST_F(ScreensTest, TitleShadowVisitsTheColoursInOrderAndWraps) {
  UIManager& u = ui();
  ASSERT_GE(u.ColorArray.size(), 2u);
  const float step = u.transition_time;
  // The cycle started with the start screen at the first colour, heading for the second.
  auto near = [](eng::vec4 a, eng::vec4 b) { return glm::length(a - b) < 0.02f; };
  Seconds(step - 1.0f / 60);
  EXPECT_TRUE(near(u.title_shadow->effectColor, u.ColorArray[1]));
  for (size_t i = 2; i < u.ColorArray.size(); ++i) Seconds(step);
  EXPECT_TRUE(near(u.title_shadow->effectColor, u.ColorArray.back()));
  Seconds(step);
  EXPECT_TRUE(near(u.title_shadow->effectColor, u.ColorArray[0])) << "after the last comes the first";
}

}  // namespace

namespace {

// The keyboard alone reaches every button of the menus: arrows move the focus, Enter presses it.
TEST_F(ScreensTest, ArrowsMoveTheFocusAndEnterPressesIt) {
  auto focus = [&]() -> std::string {
    eng::Button* b = ui().FocusedButton();
    return b ? b->Name() : "";
  };
  EXPECT_EQ(focus(), "");
  Key(Key::Down);
  EXPECT_EQ(focus(), "playBtn") << "the first arrow lands on the main button";
  EXPECT_TRUE(ui().menuKeys.focusRing->ActiveInHierarchy());
  Key(Key::Down);
  EXPECT_EQ(focus(), "dailyRewardBtn");
  Key(Key::Down);
  Key(Key::Left);
  Key(Key::Left);
  EXPECT_EQ(focus(), "ShowSettingsUI");
  Key(Key::Return);
  ASSERT_TRUE(Shows("settingsUI"));
  // In the panel the focus stays inside it.
  Key(Key::Left);
  EXPECT_EQ(focus(), "HideSettingsUI");
  Key(Key::Down);
  Key(Key::Left);
  EXPECT_EQ(focus(), "soundOnBtn");
  Key(Key::Return);
  Frames(1);
  EXPECT_TRUE(Korvo::SoundManager::Instance()->IsSoundOff());
  Key(Key::Up);
  Key(Key::Return);
  EXPECT_FALSE(Shows("settingsUI"));
  // Enter with the focus gone falls back to the main button: play.
  Key(Key::Return);
  EXPECT_EQ(gm().GameState(), GameState::Playing);
}

TEST_F(ScreensTest, MenuInputWhilePausedDoesNotMoveTheRunAfterwards) {
  Press("playBtn");
  Seconds(0.5f);
  const float x = gm().playerController->transform().Position().x;
  Back();
  Key(Key::Left);  // moves the focus, not the animal
  Key(Key::Right);
  eng::Input::Feed(eng::InputEvent::MouseDown({540, 700}));
  Frames(1);
  eng::Input::Feed(eng::InputEvent::MouseUp({540, 700}));
  Frames(1);
  Press("ResumeGame");
  Seconds(2);
  EXPECT_EQ(gm().playerController->transform().Position().x, x);
  EXPECT_TRUE(gm().playerController->finishTurn);
  Key(Key::Left);  // in play the arrows steer again
  Seconds(0.5f);
  EXPECT_NE(gm().playerController->transform().Position().x, x);
}

}  // namespace

namespace {

// The share card is part of the game-over screen: its buttons show beside RESTART,
// there is nothing to close, and Enter restarts at once.
TEST_F(ScreensTest, OnTheGameOverScreenTheShareCardHidesNothingAndEnterRestarts) {
  Press("playBtn");
  Seconds(1);
  Die();
  Seconds(1.3f);
  if (!Shows("shareUI")) GTEST_SKIP() << "sharing is off in this build's tuning";
  EXPECT_TRUE(Shows("restartBtn"));
  for (const char* name : {"ShareButton", "PngButton", "GifButton"}) {
    eng::GameObject* b = world.Find(name);
    EXPECT_TRUE(b && b->ActiveInHierarchy()) << name;
  }
  EXPECT_EQ(world.Find("CloseShareButton"), nullptr) << "nothing to close";
  Key(Key::Return);
  Seconds(0.3f);
  EXPECT_EQ(gm().GameState(), GameState::Playing);
}

}  // namespace

namespace {

// The quit prompt over the game-over screen: the ring on the screen's button goes, and
// Enter answers the prompt instead of pressing the covered button.
TEST_F(ScreensTest, EnterOnAPromptPressesThePromptsButtonNotTheOneUnderIt) {
  Press("playBtn");
  Seconds(1);
  Die();
  Seconds(1.3f);
  ASSERT_TRUE(Shows("restartBtn"));
  Key(Key::Down);
  ASSERT_NE(ui().FocusedButton(), nullptr);
  EXPECT_EQ(ui().FocusedButton()->Name(), "restartBtn");
  Back();
  ASSERT_TRUE(Shows("sureToQuit"));
  EXPECT_EQ(ui().FocusedButton(), nullptr) << "the ring stays on the covered screen";
  EXPECT_FALSE(ui().menuKeys.focusRing->ActiveInHierarchy());
  Key(Key::Return);
  EXPECT_TRUE(eng::Application::QuitRequested()) << "Enter did not answer the prompt";
  Seconds(0.3f);
  EXPECT_EQ(gm().GameState(), GameState::GameOver) << "Enter pressed the covered RESTART";
}

TEST_F(FirstRunTest, OnATouchScreenTheHintsTakeFingerSwipesAndTaps) {
  eng::Application::SetPlatform(eng::Platform::Android);
  Press("playBtn");
  ASSERT_TRUE(Shows("swipeLR"));
  auto swipe = [&](eng::vec2 d) {
    const eng::vec2 from(540, 700);
    eng::Input::Feed(eng::InputEvent::TouchDown(3, from));
    Frames(1);
    eng::Input::Feed(eng::InputEvent::TouchMove(3, from + d));
    Frames(1);
    eng::Input::Feed(eng::InputEvent::TouchUp(3, from + d));
    Frames(1);
  };
  swipe({0, 300});  // an upward swipe does not answer the sideways hint
  EXPECT_TRUE(Shows("swipeLR"));
  swipe({-300, 0});
  EXPECT_TRUE(Shows("swipeUp"));
  swipe({300, 0});  // nor a sideways one the upward hint
  EXPECT_TRUE(Shows("swipeUp"));
  swipe({0, 5});  // a tap presses it
  EXPECT_FALSE(Shows("tutorial"));
  eng::Application::SetPlatform(eng::Platform::Desktop);
}

// A restart builds the screens again on the font and pictures of the first build:
// baking the font's atlas at every reload made a restart slow to come back.
TEST_F(ScreensTest, ARestartKeepsTheInterfaceFontAndPictures) {
  const std::weak_ptr<eng::Font> font = ui().score->font;
  const eng::Ref<UIManager> before(&ui());
  ASSERT_FALSE(font.expired());
  Press("playBtn");
  Seconds(1);
  Die(false);
  Seconds(1.3f);
  Press("restartBtn");
  Seconds(0.5f);
  ASSERT_FALSE(before) << "the scene was reloaded";
  EXPECT_FALSE(font.expired());
  EXPECT_EQ(ui().score->font, font.lock());
  EXPECT_EQ(ui().bestScore->font, font.lock());
}

}  // namespace
