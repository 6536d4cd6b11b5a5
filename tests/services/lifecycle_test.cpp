// The services as the game scene makes them: first start, reloads, persistence.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "content/services_content.h"
#include "content/sounds.h"
#include "engine/app/application.h"
#include "engine/audio/audio_source.h"
#include "game/core/locator.h"
#include "game/tuning.h"
#include "roster/character.h"
#include "services/links/app_info.h"
#include "services/characters/character_manager.h"
#include "services/reward/daily_reward_controller.h"
#include "services/links/utilities.h"
#include "tests/services/fixture.h"

using namespace Korvo;

// Fixture for whole scene loads. The "game" scene's builder makes the services plus one plain
// object that belongs to the scene alone, and each load overwrites services with what
// BuildServices returns. A test that compares across a reload must therefore copy services first.
class LifecycleTest : public ServicesTest {
 protected:
  // The base SetUp goes first because it creates the world. The scene is registered on that world
  // object, so a test that swaps the world has to register it again before Load().
  void SetUp() override {
    ServicesTest::SetUp();
    world->RegisterScene("game", [this](eng::World& w) {
      services = BuildServices(w);
      w.CreateObject("PerSceneThing");
    });
  }
  void Load() { world->LoadSceneNow("game"); }
  // With includeInactive left at true this also finds objects that are switched off but not yet
  // destroyed. Passing false counts only the active ones, and the reload test needs both views.
  template <class T>
  size_t Count(bool includeInactive = true) {
    return world->FindObjectsOfType<T>(includeInactive).size();
  }
  ServiceObjects services;
};

TEST_F(LifecycleTest, FirstStartWithAnEmptyStore) {
  Load();
  Frames(1);
  EXPECT_EQ(services.score->HighScore, 0);
  // No balance is stored yet, so the manager falls back to its own initialCoins.
  EXPECT_EQ(services.coins->Coins, services.coins->initialCoins);
  EXPECT_FALSE(services.sound->IsMusicOff());
  EXPECT_FALSE(services.sound->IsSoundOff());
  EXPECT_FALSE(services.sound->bgmSource->IsMuted());
  EXPECT_TRUE(services.dailyReward->CanRewardNow());
  EXPECT_EQ(CharacterManager::CurrentCharacterIndex(), 0);
  EXPECT_EQ(eng::Store::GetInt("firstTime", 0), 0);  // the tutorial is still to come
  // Every slot has its synthesized clip, the music loops.
  for (int i = 0; i < SoundManager::kSlotCount; ++i) {
    const Sound* s = services.sound->Slot(i);
    // ASSERT rather than EXPECT: the next line dereferences the clip, so a missing one has to end
    // the test here.
    ASSERT_TRUE(s->clip) << SoundManager::SlotName(i);
    EXPECT_GT(s->clip->Length(), 0.01f) << SoundManager::SlotName(i);
  }
  EXPECT_GT(services.sound->background.clip->Length(), 5.0f);
  EXPECT_TRUE(services.sound->bgmSource->IsLooping());
}

// Changes the state of the running services, reloads the scene, then checks three things: the
// second set of services goes away, the first set keeps its state, and both lookup paths,
// Instance() and the Locator, still lead to the first set.
TEST_F(LifecycleTest, AReloadRemovesTheDuplicatesAndKeepsTheServicesState) {
  Load();
  Frames(2);
  // A copy of the pointers, because the builder assigns services again during the reload.
  const ServiceObjects first = services;
  first.coins->AddCoins(7);
  first.score->AddScore(12.5f);
  first.sound->PlayMusic(first.sound->background, true);
  // Parented under the gold pattern holder, not the scene, so it has to outlive the reload. It is
  // looked up again below as the holder's only child.
  eng::GameObject* pattern = world->CreateObject("GoldPattern", GoldPatternHolder());
  // Read after two frames, when the link already has its id appended. A second append during the
  // reload would make it longer and fail the comparison below.
  const std::string storeLink = first.appInfo->APPSTORE_LINK;
  Frames(10);
  // Play position just before the reload. The later position must be greater, which rules out a
  // track that was restarted or stopped.
  const float musicAt = first.sound->bgmSource->Time();

  world->LoadScene("game");
  Frames(1);  // the reload happens at the end of this frame
  // The services made by the reload are out at once, except the reward clock,
  // which goes at the end of the frame.
  EXPECT_EQ(Count<ScoreManager>(false), 1u);
  EXPECT_EQ(Count<CoinManager>(false), 1u);
  EXPECT_EQ(Count<SoundManager>(false), 1u);
  EXPECT_EQ(Count<CharacterManager>(false), 1u);
  EXPECT_EQ(Count<AppInfo>(false), 1u);
  EXPECT_EQ(Count<DailyRewardController>(false), 2u);
  Frames(1);
  // Inactive objects are counted from here on, so a count of one means the duplicates are
  // destroyed and not merely switched off.
  EXPECT_EQ(Count<ScoreManager>(), 1u);
  EXPECT_EQ(Count<CoinManager>(), 1u);
  EXPECT_EQ(Count<SoundManager>(), 1u);
  EXPECT_EQ(Count<DailyRewardController>(), 1u);
  EXPECT_EQ(Count<CharacterManager>(), 1u);
  EXPECT_EQ(Count<AppInfo>(), 1u);
  // One source each for music, effects and special effects. A sound manager left over from the
  // reload would bring its own and raise the count.
  EXPECT_EQ(Count<eng::AudioSource>(), 3u);

  // The survivors are the first ones, with their state.
  EXPECT_EQ(services.score, first.score);
  EXPECT_EQ(services.coins, first.coins);
  EXPECT_EQ(services.sound, first.sound);
  EXPECT_EQ(services.dailyReward, first.dailyReward);
  EXPECT_EQ(services.characters, first.characters);
  EXPECT_EQ(services.appInfo, first.appInfo);
  // The balance started at 0 and 7 were added before the reload, so 7 means it was neither reset
  // nor loaded a second time from some other value.
  EXPECT_EQ(first.coins->Coins, 7);
  EXPECT_EQ(first.score->Score, 12.5f);  // the game controller resets it, not a reload
  EXPECT_EQ(first.appInfo->APPSTORE_LINK, storeLink);  // completed once, not twice
  EXPECT_TRUE(first.sound->bgmSource->IsPlaying());    // the music runs on
  EXPECT_GT(first.sound->bgmSource->Time(), musicAt);
  EXPECT_EQ(GoldPatternHolder(), first.coins->gameObject());
  ASSERT_EQ(GoldPatternHolder()->transform().ChildCount(), 1u);
  EXPECT_EQ(GoldPatternHolder()->transform().GetChild(0)->gameObject(), pattern);
  // The scene's own objects were rebuilt.
  EXPECT_NE(world->Find("PerSceneThing"), nullptr);
  // The registry still names the first ones: a duplicate leaving took nobody out.
  EXPECT_EQ(ScoreManager::Instance(), first.score);
  EXPECT_EQ(CoinManager::Instance(), first.coins);
  EXPECT_EQ(SoundManager::Instance(), first.sound);
  EXPECT_EQ(DailyRewardController::Instance(), first.dailyReward);
  EXPECT_EQ(CharacterManager::Instance(), first.characters);
  EXPECT_EQ(AppInfo::Instance(), first.appInfo);
  EXPECT_EQ(core::Locator::Score(), first.score);
  EXPECT_EQ(core::Locator::Coins(), first.coins);
  EXPECT_EQ(core::Locator::Sound(), first.sound);
  EXPECT_EQ(core::Locator::Characters(), first.characters);

  // Once the run ends every slot reads null.
  world.reset();
  EXPECT_EQ(ScoreManager::Instance(), nullptr);
  EXPECT_EQ(DailyRewardController::Instance(), nullptr);
  EXPECT_EQ(AppInfo::Instance(), nullptr);
  EXPECT_EQ(core::Locator::Score(), nullptr);
  EXPECT_EQ(core::Locator::Coins(), nullptr);
  EXPECT_EQ(core::Locator::Sound(), nullptr);
  EXPECT_EQ(core::Locator::Characters(), nullptr);
}

TEST_F(LifecycleTest, ClipsAreMadeOncePerRun) {
  Load();
  const eng::AudioClipPtr jump = services.sound->jump.clip;
  NewWorld();
  SetUp();
  Load();
  EXPECT_EQ(services.sound->jump.clip, jump);
  // The jump slot must hold the very clip at entry 11 of the shared list, so reordering that list
  // means changing this index.
  EXPECT_EQ(Sounds().clips[11], jump);
}

TEST_F(LifecycleTest, AppLinksAreCompletedBeforeTheFirstFrame) {
  Load();
  AppInfo* a = services.appInfo;
  // Taken after the load but before a frame has run, while the link is still a bare prefix. The
  // frame below appends the bundle id.
  const std::string prefix = a->PLAYSTORE_LINK;
  Frames(1);
  EXPECT_EQ(a->PLAYSTORE_LINK, prefix + a->BUNDLE_ID);
  // Compares the tail of the link with the id. Were the link shorter than the id, the unsigned
  // subtraction would wrap and substr would throw, which also fails the test.
  EXPECT_EQ(a->PLAYSTORE_SHARE_LINK.substr(a->PLAYSTORE_SHARE_LINK.size() - a->BUNDLE_ID.size()), a->BUNDLE_ID);
  EXPECT_EQ(a->SOCIAL_PAGE_LINK.substr(a->SOCIAL_PAGE_LINK.size() - a->SOCIAL_PAGE_ID.size()), a->SOCIAL_PAGE_ID);
  EXPECT_EQ(a->MICROBLOG_LINK.substr(a->MICROBLOG_LINK.size() - a->MICROBLOG_NAME.size()), a->MICROBLOG_NAME);
}

TEST_F(LifecycleTest, LinksOpenPerPlatform) {
  Load();
  Frames(1);
  std::vector<std::string> opened;
  // The opener records addresses instead of opening them. It holds a reference to the local
  // vector, so it must be removed before this test returns.
  eng::Application::SetUrlOpener([&](const std::string& a) {
    opened.push_back(a);
    return true;
  });
  // The expected links are copied here, after the first frame, so they are the completed ones.
  struct Case {
    eng::Platform platform;
    std::string expected;  // empty: nothing opens
  } cases[] = {
      {eng::Platform::Android, services.appInfo->PLAYSTORE_LINK},
      {eng::Platform::Ios, services.appInfo->APPSTORE_LINK},
      {eng::Platform::Desktop, ""},
  };
  for (const Case& c : cases) {
    opened.clear();
    eng::Application::SetPlatform(c.platform);
    // RateApp reports whether a link was opened: true on the two mobile platforms, false on the
    // desktop.
    EXPECT_EQ(Utilities::RateApp(), !c.expected.empty());
    EXPECT_EQ(opened, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected});
  }
  eng::Application::SetPlatform(eng::Platform::Desktop);
  opened.clear();
  // These two pages do not depend on the platform, so they open on the desktop as well, in the
  // order of the calls.
  EXPECT_TRUE(Utilities::OpenSocialPage());
  EXPECT_TRUE(Utilities::OpenMicroblogPage());
  EXPECT_EQ(opened, (std::vector<std::string>{services.appInfo->SOCIAL_PAGE_LINK, services.appInfo->MICROBLOG_LINK}));

  Utilities::ButtonClickSound();
  EXPECT_EQ(services.sound->button.simultaneousPlayCount, 1);
  EXPECT_EQ(services.sound->sfxSource->OneShotCount(), 1);

  // Without the services nothing opens and nothing breaks.
  NewWorld();
  opened.clear();
  eng::Application::SetPlatform(eng::Platform::Android);
  EXPECT_FALSE(Utilities::RateApp());
  Utilities::ButtonClickSound();
  EXPECT_TRUE(opened.empty());
  // The platform and the opener are static settings that TearDown does not touch, so they are put
  // back here for the tests that follow.
  eng::Application::SetPlatform(eng::Platform::Desktop);
  eng::Application::SetUrlOpener({});
}

TEST_F(LifecycleTest, ServiceValuesComeFromTheTuningSection) {
  RegisterServicesTuning();
  std::string error;
  ASSERT_TRUE(Tuning::LoadText(R"({"services": {"initialCoins": 40, "maxSimultaneousSounds": 3,
      "dailyRewardDisabled": true, "rewardIntervalHours": 2, "minRewardValue": 5, "maxRewardValue": 10}})",
                               "test", error))
      << error;
  // The scene is built only after the text is loaded, because the services take their values from
  // the tuning section when they are made.
  Load();
  Frames(1);
  // The store is empty, so the tuned initialCoins becomes the balance.
  EXPECT_EQ(services.coins->Coins, 40);
  EXPECT_EQ(services.sound->maxSimultaneousSounds, 3);
  EXPECT_TRUE(services.dailyReward->disable);
  EXPECT_EQ(services.dailyReward->rewardIntervalHours, 2);
  EXPECT_EQ(services.dailyReward->minRewardValue, 5);
  EXPECT_EQ(services.dailyReward->maxRewardValue, 10);
  // A limit of 0 would let no sound play. The load is refused, and the error names the key.
  EXPECT_FALSE(Tuning::LoadText(R"({"services": {"maxSimultaneousSounds": 0}})", "test", error));
  EXPECT_NE(error.find("maxSimultaneousSounds"), std::string::npos);
  // The tuning values are static and outlive the world, so they would otherwise leak into later
  // tests.
  Tuning::ResetToDefaults();
}

// --- the selected character and the roster's records -----------------------------------

TEST_F(ServicesTest, FlushedKeysReachTheDiskAtOnceAndAreReadAfterARestart) {
  // The process id keeps test runs at the same time apart. The directory is still cleared first,
  // since an id can come round again.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("stompede-character-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(eng::Store::Open(dir.string()));
  eng::Store::SetWriteDelay(3600);  // only an explicit flush reaches the disk now
  // Reads the file anew on each call, so it shows what is on disk and not what the store holds in
  // memory. A file that cannot be opened gives an empty string, and the searches below then fail.
  auto fileText = [] {
    std::ifstream f(eng::Store::FilePath());
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  };
  CharacterManager::SetCurrentCharacterIndex(3);
  EXPECT_NE(fileText().find("KORVO_CURRENT_CHARACTER"), std::string::npos);
  Make<DailyRewardController>()->ResetNextRewardTime();
  EXPECT_NE(fileText().find("KORVO_NEXT_DAILY_REWARD_TIME"), std::string::npos);
  // Sets the balance directly to exactly the price, so the unlock below can succeed.
  Make<CoinManager>()->Coins = 50;
  eng::GameObject* t = world->CreateTemplate("Yak");
  auto* yak = t->AddComponent<Character>();
  yak->characterName = "Yak";
  yak->price = 50;
  ASSERT_TRUE(yak->Unlock());
  // The record sits under the upper-cased name, although the template's characterName stays "Yak".
  EXPECT_NE(fileText().find("YAK"), std::string::npos);
  eng::Store::SetWriteDelay(1);
  // The services go before the store closes. After the reopening the values can only come from the
  // file.
  NewWorld();
  eng::Store::Close();

  ASSERT_TRUE(eng::Store::Open(dir.string()));
  EXPECT_EQ(CharacterManager::CurrentCharacterIndex(), 3);
  EXPECT_EQ(eng::Store::GetInt("YAK", 0), 1);
  eng::Store::Close();
  std::filesystem::remove_all(dir);
}

// The index is clamped when the character is looked up, not when it is stored. With two entries, a
// stored 7 gives the last one and -3 the first, while the stored number itself stays as it was.
TEST_F(ServicesTest, CurrentCharacterIsClampedIntoTheRoster) {
  auto* cm = Make<CharacterManager>();
  EXPECT_EQ(cm->CurrentCharacter(), nullptr);  // empty roster
  eng::GameObject* a = world->CreateTemplate("Cow");
  eng::GameObject* b = world->CreateTemplate("Pig");
  cm->characters = {a, b};
  struct Case {
    int stored;
    eng::GameObject* expected;
  } cases[] = {{0, a}, {1, b}, {7, b}, {-3, a}};
  for (const Case& c : cases) {
    CharacterManager::SetCurrentCharacterIndex(c.stored);
    EXPECT_EQ(CharacterManager::CurrentCharacterIndex(), c.stored);
    EXPECT_EQ(cm->CurrentCharacter(), c.expected) << c.stored;
  }
}

TEST_F(ServicesTest, CharacterUnlock) {
  auto* coins = Make<CoinManager>();
  // The coin manager loads its balance in its first frame, so that frame runs now. Later it would
  // overwrite the balances set in the loop.
  Frames(1);
  // One short: 99 coins against a price of 100 fails, takes nothing and stores nothing. A stored 2
  // does not count as unlocked, so the 100 coins are spent and the record becomes 1. A free
  // character succeeds without writing a record.
  struct Case {
    const char* name;
    bool isFree;
    int stored;  // under the upper-cased name; -1 = absent
    int coins, price;
    bool result;
    int coinsAfter, storedAfter;
  } cases[] = {
      {"free", true, -1, 0, 100, true, 0, -1},
      {"already unlocked", false, 1, 10, 100, true, 10, 1},
      {"exact price", false, -1, 100, 100, true, 0, 1},
      {"one short", false, -1, 99, 100, false, 99, -1},
      {"2 is not unlocked", false, 2, 100, 100, true, 0, 1},
  };
  for (const Case& c : cases) {
    eng::Store::DeleteAll();
    if (c.stored >= 0) eng::Store::SetInt("ZEBRA", c.stored);
    coins->Coins = c.coins;
    eng::GameObject* go = world->CreateObject("Zebra");
    // Kept inactive while the fields are set, so that the creation step, which upper-cases the
    // name, runs on SetActive(true) and finds "Zebra" in place.
    go->SetActive(false);
    auto* ch = go->AddComponent<Character>();
    ch->characterName = "Zebra";
    ch->isFree = c.isFree;
    ch->price = c.price;
    go->SetActive(true);
    EXPECT_EQ(ch->characterName, "ZEBRA");
    EXPECT_EQ(ch->Unlock(), c.result) << c.name;
    EXPECT_EQ(coins->Coins, c.coinsAfter) << c.name;
    // HasKey tells an absent record from a stored number, so both sides use -1 for absent.
    EXPECT_EQ(eng::Store::HasKey("ZEBRA") ? eng::Store::GetInt("ZEBRA", -1) : -1, c.storedAfter) << c.name;
    EXPECT_EQ(ch->IsUnlocked(), c.result) << c.name;
    world->DestroyImmediate(go);
  }
}

TEST_F(ServicesTest, CharacterKeysOnATemplateRecord) {
  eng::GameObject* t = world->CreateTemplate("Cow");
  auto* ch = t->AddComponent<Character>();
  ch->characterName = "Cow";  // a template's record never runs its creation step
  // The key is upper-cased when it is asked for, so it is right even on a record whose name never
  // was.
  EXPECT_EQ(ch->UnlockKey(), "COW");
  EXPECT_EQ(ch->UpgradeKey(), "COWUpgrade");
  // With nothing stored the level reads as 1. Further down, a stored 4 shows up on the next call,
  // so the level is not cached in the component.
  EXPECT_EQ(ch->UpgradeLevel(), 1);
  EXPECT_EQ(ch->UpgradePriceReturn(), 2);
  eng::Store::SetInt("COWUpgrade", 4);
  EXPECT_EQ(ch->UpgradeLevel(), 4);
  eng::Store::SetInt("COW", 1);
  EXPECT_TRUE(ch->IsUnlocked());
}
