// The roster and its carousel with the game's own eight animals: the start of the
// row, swipes of the mouse and a finger, the arrows and the keys, unlocking with
// coins, selecting, and the ring.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "content/animal_content.h"
#include "content/player_content.h"
#include "content/services_content.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/layers.h"
#include "engine/render/mesh_renderer.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "game/tuning.h"
#include "player/player_controller.h"
#include "roster/character.h"
#include "roster/character_scroller.h"
#include "services/characters/character_manager.h"
#include "services/coins/coin_manager.h"
#include "services/sound/sound_manager.h"

using eng::vec2;
using eng::vec3;

namespace {

// SetUp gives this layer index its name, and the display-model test expects the models' renderers
// on it, so both read the number from here.
constexpr int kLayer = 8;

// Fixture for the tests below. SetUp makes the managers and the animal templates but no scroller;
// a test calls Make for that, after it has stored a starting index, because the row is laid out
// around the stored one. Until Make has run, s and the button pointers are null, so X,
// CurrentIndex and the s-> calls need it first.
class Carousel : public ::testing::Test {
 protected:
  eng::World world;
  CharacterManager* roster = nullptr;
  Korvo::CoinManager* coins = nullptr;
  CharacterScroller* s = nullptr;
  eng::GameObject *select = nullptr, *unlock = nullptr, *lock = nullptr, *inc = nullptr, *dec = nullptr;
  // Counts the calls of the HideContinueButton hook, which SetUp points here.
  int hides = 0;

  void SetUp() override {
    // Time, Store and Input are reached through static calls and are not part of the fixture's
    // world, so a fresh world alone would not reset them between tests.
    eng::Time::Reset();
    eng::Store::Close();
    eng::Input::Reset();
    // The backend is chosen before the SoundManager is created and tuned below.
    eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
    eng::Layers::Define(kLayer, "CharacterSelectionUI");
    world.GetSystem<eng::InputSystem>();
    coins = world.CreateObject("CoinManager")->AddComponent<Korvo::CoinManager>();
    SoundTuning().Apply(*world.CreateObject("SoundManager")->AddComponent<Korvo::SoundManager>());
    roster = world.CreateObject("CharacterManager")->AddComponent<CharacterManager>();
    // The order of the templates is the index used throughout: 0 is the bull, 1 the pig, 3 the
    // zebra, 6 the giraffe. A change of order breaks the tests that name an entry by number.
    for (eng::GameObject* t : MakeAnimalTemplates(world)) roster->characters.emplace_back(t);
    CharacterScroller::HideContinueButton = [this] { ++hides; };
  }
  void TearDown() override {
    // The hook is static and its lambda holds this fixture's address, so it must be emptied before
    // the fixture goes; otherwise a later call would write to a dead object.
    CharacterScroller::HideContinueButton = {};
    eng::Input::Reset();
    eng::Store::Close();
  }
  // The carousel as the game builds it: a row 8 apart, neighbours at their own size.
  void Make(CharacterScroller::ScrollerStyle style = CharacterScroller::ScrollerStyle::Line) {
    eng::GameObject* go = world.CreateObject("Scroller");
    // X reads local positions, so this offset of 100 does not appear in any expected value.
    go->transform().SetPosition(vec3(100, 0, 0));
    // The object stays inactive while the fields are filled in. It is switched on and given one
    // frame only at the end of Make, and the tests read the row after that.
    go->SetActive(false);
    s = go->AddComponent<CharacterScroller>();
    s->scrollerStyle = style;
    s->characterSpace = 8;
    s->originalScale = vec3(1.0f);
    s->minScale = 1;
    s->maxScale = 2;
    s->characterScrollerRadius = 20;
    eng::GameObject* cam = world.CreateObject("CarouselCamera");
    cam->AddComponent<eng::Camera>();
    s->characterScrollerCamera = cam;
    auto button = [&](const char* name) {
      eng::GameObject* b = world.CreateObject(name);
      return b;
    };
    s->selectButon = select = button("Select");
    s->unlockButton = unlock = button("Unlock");
    s->lockButton = lock = button("Lock");
    s->IncButton = inc = button("Inc");
    s->DecButton = dec = button("Dec");
    go->SetActive(true);
    Frames(1);
  }
  void Frames(int n) {
    // A frame is 0.02 s, so Frames(30) is 0.6 s, twice the 0.3 s of a snap in the line style.
    for (int i = 0; i < n; ++i) world.Frame(0.02);
  }
  float X(int i) { return s->ListCharacter()[size_t(i)]->transform().LocalPosition().x; }
  int CurrentIndex() {
    // Matches by address, not by name; -1 means the current character is not in the list, or the
    // list is empty.
    for (size_t i = 0; i < s->ListCharacter().size(); ++i)
      if (s->ListCharacter()[i].Get() == s->CurrentCharacter()) return int(i);
    return -1;
  }
  // A drag of the left mouse button from x0 to x1 over `frames` frames.
  void Drag(float x0, float x1, int frames) {
    // The press, each move and the release get a frame of their own, so the scroller sees them as
    // separate steps and not as one jump.
    eng::Input::Feed(eng::InputEvent::MouseDown(vec2(x0, 500)));
    Frames(1);
    for (int i = 1; i <= frames; ++i) {
      // Equal steps that end exactly on x1: a drag from 900 to 300 over 10 frames moves 60 pixels
      // a frame, with the first move at 840 and the last at 300.
      eng::Input::Feed(eng::InputEvent::MouseMove(vec2(x0 + (x1 - x0) * float(i) / float(frames), 500)));
      Frames(1);
    }
    eng::Input::Feed(eng::InputEvent::MouseUp(vec2(x1, 500)));
    Frames(1);
  }
  void Key(eng::Key k) {
    // Down and up fall in different frames, so the press is seen for a whole frame and the next
    // Key call starts from a released key.
    eng::Input::Feed(eng::InputEvent::KeyDown(k));
    Frames(1);
    eng::Input::Feed(eng::InputEvent::KeyUp(k));
    Frames(1);
  }
};

TEST_F(Carousel, RowStartsAtTheStoredCharacterAndABeyondIndexIsClamped) {
  // With eight animals the last index is 7, so a stored 42 ends at 7 and a stored -5 at 0.
  struct Case {
    int stored, current;
  } cases[] = {{0, 0}, {3, 3}, {42, 7}, {-5, 0}};
  for (const Case& c : cases) {
    CharacterManager::SetCurrentCharacterIndex(c.stored);
    Make();
    ASSERT_EQ(s->ListCharacter().size(), size_t(kAnimalCount));
    EXPECT_EQ(CurrentIndex(), c.current) << c.stored;
    for (int i = 0; i < kAnimalCount; ++i) {
      // The current entry sits at 0 and the others 8 apart around it: with 3 current, entry 0 is
      // at -24 and entry 7 at 32.
      EXPECT_FLOAT_EQ(X(i), 8.0f * float(i - c.current)) << c.stored << " " << i;
      auto* rec = s->ListCharacter()[size_t(i)]->GetComponent<Character>();
      EXPECT_EQ(rec->characterSequenceNumber, i);
      const float scale = s->ListCharacter()[size_t(i)]->transform().LocalScale().x;
      EXPECT_FLOAT_EQ(scale, i == c.current ? 2.0f : 1.0f);
    }
    // The centred one steps forward; the arrows stop at the row's ends.
    EXPECT_FLOAT_EQ(s->CurrentCharacter()->transform().LocalPosition().z, 2.0f);
    EXPECT_EQ(inc->ActiveSelf(), c.current != 7) << c.stored;
    EXPECT_EQ(dec->ActiveSelf(), c.current != 0) << c.stored;
    EXPECT_TRUE(s->IsCurrentCharacterRotating());
    EXPECT_TRUE(s->characterScrollerCamera->GetComponent<eng::Camera>()->orthographic);
    // The scroller goes at once, so the next case builds its own in the same world without this
    // one beside it.
    world.DestroyImmediate(s->gameObject());
  }
}

// The pig (1) and the giraffe (6) are built about their middle and raised to stand on
// the floor; the raise is tuned for the centred scale of 2 and follows the scale, so a
// neighbour at scale 1 stands on the floor too instead of floating.
TEST_F(Carousel, DisplayModelsDrawOnTheCarouselsLayerAndEntriesOneAndSixAreRaised) {
  Make();
  for (int i = 0; i < kAnimalCount; ++i) {
    eng::GameObject* m = s->ListCharacter()[size_t(i)].Get();
    ASSERT_GE(m->transform().ChildCount(), 2);
    int renderers = 0;
    // The renderers are looked for under the second child, which is why at least two children are
    // asserted first.
    for (eng::MeshRenderer* r : m->transform().GetChild(1)->gameObject()->GetComponentsInChildren<eng::MeshRenderer>()) {
      EXPECT_EQ(r->gameObject()->Layer(), kLayer);
      ++renderers;
    }
    EXPECT_GT(renderers, 3);
    // These are the full raises at scale 2. The pig as a neighbour at scale 1 gets 1.8 * 1 / 2 =
    // 0.9, the giraffe 1.5, and the rest stay at 0.
    const float centred = i == 6 ? 3.0f : i == 1 ? 1.8f : 0.0f;
    const float scale = m->transform().LocalScale().y;
    EXPECT_FLOAT_EQ(m->transform().LocalPosition().y, centred * scale / 2.0f) << i;
  }
  // Centred, the pig stands at the full raise; moved on to a neighbour's place, at half.
  eng::Transform& pig = s->ListCharacter()[1]->transform();
  EXPECT_FLOAT_EQ(pig.LocalPosition().y, 0.9f);
  s->SnapInc();
  Frames(30);
  ASSERT_EQ(CurrentIndex(), 1);
  EXPECT_FLOAT_EQ(pig.LocalScale().y, 2.0f);
  EXPECT_FLOAT_EQ(pig.LocalPosition().y, 1.8f);
  // One entry further on, the pig is a neighbour again, so its scale and its raise must both come
  // back down.
  s->SnapInc();
  Frames(30);
  EXPECT_FLOAT_EQ(pig.LocalPosition().y, 0.9f);
}

TEST_F(Carousel, ATapWithoutTravelNeitherScrollsNorSnaps) {
  Make();
  const float before = X(0);
  Drag(500, 503, 5);  // under the 5-pixel threshold
  Frames(30);
  EXPECT_FLOAT_EQ(X(0), before);
  EXPECT_FALSE(s->IsSnapping());
  EXPECT_EQ(CurrentIndex(), 0);
  EXPECT_TRUE(s->IsCurrentCharacterRotating());
}

TEST_F(Carousel, ASwipeScrollsThenSnapsTheNearestOntoTheCentre) {
  Make();
  Drag(900, 300, 10);  // leftwards: the row moves toward -X, later entries come in
  EXPECT_LT(X(0), 0);
  // Takes whichever entry the swipe brought to the middle instead of a fixed index; the snap must
  // then end on that same entry.
  const int target = CurrentIndex();
  EXPECT_GT(target, 0);
  EXPECT_FALSE(s->IsCurrentCharacterRotating());  // stopped while swiping
  Frames(40);  // a snap takes 0.3 s
  EXPECT_FALSE(s->IsSnapping());
  EXPECT_NEAR(X(target), s->CenterLocal().x, 1e-4f);
  EXPECT_FLOAT_EQ(s->CurrentCharacter()->transform().LocalScale().x, 2.0f);
  EXPECT_TRUE(s->IsCurrentCharacterRotating());
  EXPECT_TRUE(dec->ActiveSelf());
}

TEST_F(Carousel, AFingerSwipesAsTheMouseDoes) {
  Make();
  eng::Input::Feed(eng::InputEvent::TouchDown(1, vec2(300, 500)));
  Frames(1);
  for (int i = 1; i <= 10; ++i) {
    // The same finger id runs through down, moves and up. The tenth move lands on 900, where the
    // finger is lifted.
    eng::Input::Feed(eng::InputEvent::TouchMove(1, vec2(300 + 60.0f * float(i), 500)));
    Frames(1);
  }
  eng::Input::Feed(eng::InputEvent::TouchUp(1, vec2(900, 500)));
  Frames(40);
  // Rightwards from the first entry: nothing before it, so it snaps back to it.
  EXPECT_EQ(CurrentIndex(), 0);
  EXPECT_NEAR(X(0), 0, 1e-4f);
}

TEST_F(Carousel, ArrowsAndKeysMoveTheRowByEightOntoTheNeighbour) {
  Make();
  s->SnapInc();
  Frames(30);
  EXPECT_EQ(CurrentIndex(), 1);
  EXPECT_NEAR(X(1), 0, 1e-4f);
  // The whole row shifts by one space: entry 1 goes from 8 to 0 and entry 0 from 0 to -8.
  EXPECT_NEAR(X(0), -8, 1e-4f);
  Key(eng::Key::Right);
  Frames(30);
  EXPECT_EQ(CurrentIndex(), 2);
  Key(eng::Key::Left);
  Frames(30);
  EXPECT_EQ(CurrentIndex(), 1);
  EXPECT_NEAR(X(1), 0, 1e-4f);
  // At the last entry the right arrow is hidden and the key does nothing.
  CharacterManager::SetCurrentCharacterIndex(7);
  // The stored index is read when a scroller starts, so the old one is removed and a new one built
  // to begin at the last entry.
  world.DestroyImmediate(s->gameObject());
  Make();
  ASSERT_FALSE(inc->ActiveSelf());
  Key(eng::Key::Right);
  Frames(30);
  EXPECT_EQ(CurrentIndex(), 7);
  EXPECT_NEAR(X(7), 0, 1e-4f);
  s->SnapInc();  // the button's call at the end has no neighbour to go to
  Frames(30);
  EXPECT_EQ(CurrentIndex(), 7);
}

TEST_F(Carousel, ButtonsFollowPriceAndBalanceAndUnlockPaysTheExactPrice) {
  Make();
  EXPECT_TRUE(select->ActiveSelf());  // the bull is free
  EXPECT_FALSE(unlock->ActiveSelf());
  s->SnapInc();  // the pig, 250
  Frames(30);
  Character* pig = s->CurrentRecord();
  ASSERT_EQ(pig->characterName, "PIG");
  EXPECT_FALSE(select->ActiveSelf());
  EXPECT_TRUE(lock->ActiveSelf());  // 0 coins
  // Exactly the price, so a balance of 0 after the unlock shows that neither more nor less was
  // taken.
  coins->AddCoins(pig->price);
  // The buttons pick up a changed balance in the next frame, not inside AddCoins.
  Frames(1);
  EXPECT_TRUE(unlock->ActiveSelf());
  EXPECT_FALSE(lock->ActiveSelf());
  s->UnlockCharacter();
  EXPECT_EQ(coins->Coins, 0);
  // The unlock is kept in the store as 1 under the animal's name. No frame runs between
  // UnlockCharacter and these checks, so the call itself must also have switched the buttons.
  EXPECT_EQ(eng::Store::GetInt("PIG", 0), 1);
  EXPECT_TRUE(pig->IsUnlocked());
  EXPECT_FALSE(unlock->ActiveSelf());
  EXPECT_TRUE(select->ActiveSelf());
  auto* label = world.CreateObject("RideLabel")->AddComponent<eng::Text>();
  s->selectLabel = label;
  // The label is attached after the row is up and gets its text in the next frame.
  Frames(1);
  EXPECT_EQ(label->text, "RIDE");
  Key(eng::Key::Return);  // Enter rides what is on show
  EXPECT_EQ(CharacterManager::CurrentCharacterIndex(), 1);
  EXPECT_EQ(label->text, "RIDING");
}

// The price shows only while the animal is locked: not under RIDE or RIDING.
TEST_F(Carousel, APriceShowsOnlyWhileTheAnimalIsLocked) {
  Make();
  auto* price = world.CreateObject("Price")->AddComponent<eng::Text>();
  s->priceText = price;
  s->SnapInc();  // the pig, 250
  Frames(30);
  EXPECT_TRUE(price->gameObject()->ActiveSelf());
  EXPECT_EQ(price->text, "250");
  coins->AddCoins(250);
  Frames(1);
  s->UnlockCharacter();
  Frames(1);
  EXPECT_FALSE(price->gameObject()->ActiveSelf()) << "owned, on RIDE";
  s->SelectCharacter();
  Frames(1);
  EXPECT_FALSE(price->gameObject()->ActiveSelf()) << "owned, on RIDING";
  // The bull has never been paid for, so this covers the free case beside the two owned ones.
  s->SnapDec();  // the bull, free
  Frames(30);
  EXPECT_FALSE(price->gameObject()->ActiveSelf());
}

TEST_F(Carousel, UnlockCostsNothingWhenFreeOrAlreadyUnlockedAndFailsShortOfThePrice) {
  // No Make here: the records on the templates are used directly, without a scroller.
  Character* bull = roster->characters[0]->GetComponent<Character>();
  Character* zebra = roster->characters[3]->GetComponent<Character>();
  coins->AddCoins(100);
  EXPECT_TRUE(bull->Unlock());
  EXPECT_EQ(coins->Coins, 100);
  EXPECT_FALSE(zebra->Unlock());  // 650 > 100
  EXPECT_EQ(coins->Coins, 100);
  EXPECT_FALSE(zebra->IsUnlocked());
  // Writing the key by hand makes the zebra owned. Unlock then succeeds although 100 coins are
  // short of 650, because nothing is charged a second time.
  eng::Store::SetInt(zebra->UnlockKey(), 1);
  EXPECT_TRUE(zebra->Unlock());
  EXPECT_EQ(coins->Coins, 100);
  EXPECT_EQ(zebra->UpgradeLevel(), 1);
  EXPECT_EQ(zebra->UpgradePriceReturn(), 2);
}

TEST_F(Carousel, PricesMakeAPlayerSaveUp) {
  // Holds the price of the animal before. The free first entry leaves it at 0, so the comparison
  // starts with the second.
  int paid = 0;
  for (size_t i = 0; i < roster->characters.size(); ++i) {
    Character* c = roster->characters[i]->GetComponent<Character>();
    ASSERT_NE(c->MarketModel.Get(), nullptr) << i;
    if (i == 0) {
      EXPECT_TRUE(c->isFree);
      continue;
    }
    EXPECT_FALSE(c->isFree) << c->characterName;
    EXPECT_GE(c->price, 200) << c->characterName;
    EXPECT_LE(c->price, 5000) << c->characterName;
    EXPECT_GT(c->price, paid) << c->characterName << " costs more than the one before";
    paid = c->price;
  }
}

TEST_F(Carousel, RingPlacesEveryModelOnTheCircleAndSnapsToTheNearestAngle) {
  CharacterManager::SetCurrentCharacterIndex(2);
  Make(CharacterScroller::ScrollerStyle::Circle);
  EXPECT_FALSE(s->characterScrollerCamera->GetComponent<eng::Camera>()->orthographic);
  const float space = s->CharacterAngleSpace();
  // Eight animals share the full turn, about 0.785 radians each, so starting at entry 2 gives an
  // angle of about 1.571.
  EXPECT_NEAR(space, 2 * 3.14159265f / 8, 1e-5f);
  EXPECT_NEAR(s->CurrentAngle(), 2 * space, 1e-5f);
  for (int i = 0; i < kAnimalCount; ++i) {
    const vec3 p = s->ListCharacter()[size_t(i)]->transform().LocalPosition();
    // The angle is counted from the starting entry: entry 2 has angle 0 and stands at x 0, z -20,
    // while entry 4, two steps on, stands at x 20, z 0. The 20 is the radius set in Make.
    const float a = space * float(i - 2);
    EXPECT_NEAR(p.x, std::sin(a) * 20, 1e-3f) << i;
    EXPECT_NEAR(p.z, -std::cos(a) * 20, 1e-3f) << i;
  }
  Drag(300, 900, 10);
  Frames(80);
  EXPECT_FALSE(s->IsSnapping());
  // The angle measured in entries: after the snap it must be close to a whole number, within a
  // twentieth of a step.
  const float steps = s->CurrentAngle() / space;
  EXPECT_NEAR(steps, std::round(steps), 0.05f);
  // The remainder folds whole turns away, so 9 steps would mean entry 1.
  EXPECT_EQ(CurrentIndex(), (int(std::round(steps)) % kAnimalCount));
}

// Adds a built player to the carousel's world, so that a selection can be followed through to the
// model the player rides.
class SelectWithPlayer : public Carousel {
 protected:
  PlayerScene player;
  void SetUp() override {
    // The base set-up comes first, since it resets the shared state and makes the managers. The
    // tuning is then registered and put to its defaults before the player is built.
    Carousel::SetUp();
    RegisterPlayerTuning();
    Tuning::ResetToDefaults();
    player = BuildPlayerScene(world);
    Frames(1);
  }
};

TEST_F(SelectWithPlayer, SelectingRebuildsThePlayersModelAndOnlyAnotherAnimalTakesTheContinue) {
  Make();
  // Kept only to compare addresses: after a selection the controller must hold a different object.
  eng::GameObject* first = player.controller->CharModel();
  ASSERT_NE(first, nullptr);
  s->SelectCharacter();  // the stored one again
  EXPECT_EQ(hides, 0);
  EXPECT_NE(player.controller->CharModel(), first);  // rebuilt all the same
  Frames(1);
  // Counted a frame after the selection. It is 2 here and again after the change to the pig, so
  // replaced models do not pile up under the player.
  EXPECT_EQ(player.player->transform().ChildCount(), 2);

  // Makes the pig owned without coins, using the same key and value that a paid unlock leaves in
  // the store.
  eng::Store::SetInt("PIG", 1);
  s->SnapInc();
  Frames(30);
  s->SelectCharacter();
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(CharacterManager::CurrentCharacterIndex(), 1);
  Frames(1);
  EXPECT_EQ(player.controller->CharModel()->Name(), "Pig");
  EXPECT_EQ(player.player->transform().ChildCount(), 2);
}

}  // namespace
