// The followers' start formation and the reserve brought back after a nitro or a
// continue. (The chase itself belongs to the followers' own controller.)
#include <algorithm>
#include <map>

#include "content/tuning_schema.h"
#include "game/tuning.h"
#include "player/player_controller.h"
#include "world_fixture.h"

using eng::GameObject;

class FollowersTest : public WorldFixture {
 protected:
  PlayerController* player = nullptr;
  GameObject* followerTemplate = nullptr;

  void Build(eng::World& w) override {
    WorldFixture::Build(w);
    GameObject* offstage = w.CreateObject("Offstage");
    offstage->SetActive(false);
    player = w.CreateObject("Player", offstage)->AddComponent<PlayerController>();
    player->transform().SetPosition(eng::vec3(0, 0, 100));
    followerTemplate = w.CreateTemplate("Keeper");
    followerTemplate->SetTag("Char");
    GameManager* g = GameManager::Instance();
    g->playerController = player;
    g->CharPrefabs = {followerTemplate};
    g->initialDistanceFromChar = 30;
    g->spawnDistanceGamePlay = 40;
  }

  // Active followers by row z, each row's x positions sorted.
  std::map<float, std::vector<float>> Formation() {
    std::map<float, std::vector<float>> rows;
    for (GameObject* f : world.FindGameObjectsWithTag("Char")) {
      const eng::vec3 p = f->transform().Position();
      EXPECT_FLOAT_EQ(p.y, 0.0f);
      rows[p.z].push_back(p.x);
    }
    for (auto& [z, xs] : rows) std::sort(xs.begin(), xs.end());
    return rows;
  }
  void ExpectFormationBehind(float playerZ, float distance) {
    const std::map<float, std::vector<float>> expected = {
        {playerZ - distance - 20, {-8, -4, 0, 4, 8}},
        {playerZ - distance - 10, {-6, -2, 2, 6}},
        {playerZ - distance, {-8, -4, 0, 4, 8}},
    };
    EXPECT_EQ(Formation(), expected);
  }
};

TEST_F(FollowersTest, StartFormationStandsInThreeRowsBehindThePlayer) {
  Start();
  ExpectFormationBehind(100, 30);  // rows at 50, 60 and 70
}

TEST_F(FollowersTest, ReserveIsCutOrToppedUpToFourteenAndEmptied) {
  struct Case {
    int reserve;
    int destroyed;  // reserve entries gone before the placement
  };
  for (const Case c : {Case{0, 0}, Case{20, 0}, Case{14, 3}, Case{5, 1}}) {
    SCOPED_TRACE(testing::Message() << c.reserve << " in reserve, " << c.destroyed << " destroyed");
    Start();
    for (GameObject* f : world.FindGameObjectsWithTag("Char")) world.DestroyImmediate(f);
    std::vector<eng::Ref<GameObject>> reserve;
    for (int i = 0; i < c.reserve; ++i) {
      GameObject* f = world.Instantiate(followerTemplate);
      f->SetActive(false);
      reserve.emplace_back(f);
    }
    for (int i = 0; i < c.destroyed; ++i) world.DestroyImmediate(reserve[size_t(i)].Get());
    gm().PeopleForNitro = reserve;
    player->transform().SetPosition(eng::vec3(4, 0, 300));

    gm().NitroSpawnChars();
    Frame();  // extra followers go at the end of the frame
    EXPECT_TRUE(gm().PeopleForNitro.empty());
    ExpectFormationBehind(300, 40);
    // The first fourteen surviving entries were used, the rest destroyed.
    for (int i = c.destroyed; i < c.reserve; ++i) EXPECT_EQ(bool(reserve[size_t(i)]), i < 14) << "entry " << i;
  }
}

TEST_F(FollowersTest, ContinueClearsTheRoadAndRebuildsTheFormationBehindThePlayer) {
  Start();
  std::vector<eng::Ref<GameObject>> before;
  for (GameObject* f : world.FindGameObjectsWithTag("Char")) before.emplace_back(f);
  ASSERT_EQ(before.size(), 14u);
  gm().StartGame();
  player->transform().SetPosition(eng::vec3(0, 0, 500));
  PlayerController::PlayerDied.Raise(false);
  gm().SavePlayerPeople();
  Frame();
  ExpectFormationBehind(500, 40);
  // The followers on the road are gone, not kept switched off in the scene (a crowd
  // for every continue of a long game); the formation is new.
  for (const auto& f : before) EXPECT_FALSE(f);
}

// The formation is the tuning's rows: another file's rows are where the keepers stand,
// and the reserve after a nitro holds as many as they have places.
TEST_F(FollowersTest, TheFormationIsTheTuningsRows) {
  RegisterTuningSchema();
  std::string error;
  ASSERT_TRUE(Tuning::LoadText(R"({"crowd": {"formation": [{"behind": 5, "xs": [-4, 4]}, {"behind": 0, "xs": [0]}]}})",
                               "formation.json", error))
      << error;
  Start();
  EXPECT_EQ(Formation(), (std::map<float, std::vector<float>>{{65, {-4, 4}}, {70, {0}}}));

  for (GameObject* f : world.FindGameObjectsWithTag("Char")) world.DestroyImmediate(f);
  std::vector<eng::Ref<GameObject>> reserve;
  for (int i = 0; i < 5; ++i) {
    GameObject* f = world.Instantiate(followerTemplate);
    f->SetActive(false);
    reserve.emplace_back(f);
  }
  gm().PeopleForNitro = reserve;
  player->transform().SetPosition(eng::vec3(0, 0, 300));
  gm().NitroSpawnChars();
  Frame();
  EXPECT_EQ(Formation(), (std::map<float, std::vector<float>>{{255, {-4, 4}}, {260, {0}}}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bool(reserve[size_t(i)]), i < 3) << "entry " << i;
  Tuning::ResetToDefaults();
}

TEST_F(FollowersTest, NoTemplatesMakeNoFollowers) {
  Start();
  for (GameObject* f : world.FindGameObjectsWithTag("Char")) world.DestroyImmediate(f);
  gm().CharPrefabs.clear();
  gm().NitroSpawnChars();
  EXPECT_TRUE(world.FindGameObjectsWithTag("Char").empty());
  EXPECT_TRUE(gm().PeopleForNitro.empty());
}

TEST_F(FollowersTest, ZooGateStandsUntilTwoSecondsOfPlayHavePassed) {
  Start();
  eng::Ref<GameObject> gate(gm().ZooGate());
  ASSERT_TRUE(gate);
  const eng::Transform& made = gm().ZooGatePrefab->transform();
  EXPECT_EQ(gate->transform().Position(), made.Position());
  EXPECT_EQ(gate->transform().Rotation(), made.Rotation());
  Frame(5 * 60);  // the start screen: no play yet
  ASSERT_EQ(gm().GameState(), GameState::Prepare);
  EXPECT_TRUE(gate);

  gm().StartGame();
  float timerBefore = gm().GameTimer;
  int frames = 0;
  while (gm().ZooGate() && frames < 5 * 60) {
    timerBefore = gm().GameTimer;
    Frame(), ++frames;
  }
  EXPECT_FALSE(gm().ZooGate());
  EXPECT_LE(timerBefore, 2.0f);  // still there in the last frame at 2 s or less
  EXPECT_GT(gm().GameTimer, 2.0f);
  Frame();
  EXPECT_FALSE(gate);
}
