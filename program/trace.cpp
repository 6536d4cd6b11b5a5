/*
 * Takes a snapshot of the run as one JSON object, read from the managers, the player, the camera
 * and the screens as they stand at the call. A missing player or screen manager still gets its
 * keys, with null, zero, false or empty values, so a reader of the trace finds them in each line.
 * The recorder's events are copied in and stay in the recorder, which is const here, so emptying
 * it between lines is left to the caller.
 */
#include "program/trace.h"

#include <string>
#include <vector>

#include "crowd/chase_gap.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "game/daily_road.h"
#include "game/game_manager.h"
#include "game/ghost_runner.h"
#include "player/player_controller.h"
#include "screens/ui_manager.h"
#include "services/characters/character_manager.h"
#include "services/coins/coin_manager.h"
#include "services/score/score_manager.h"

using nlohmann::json;

namespace {

// A plain object, so the camera block can add its own fov key to the position.
json Vec(eng::vec3 v) { return {{"x", v.x}, {"y", v.y}, {"z", v.z}}; }

// An unset pool holder counts as empty instead of being dereferenced.
int CountChildren(const eng::Ref<eng::GameObject>& holder) {
  return holder ? holder->transform().ChildCount() : 0;
}

}  // namespace

json TraceLine(eng::World& world, const Recorder& rec) {
  json line;
  line["frame"] = eng::Time::FrameCount();
  line["t"] = eng::Time::RealTime();
  line["gameTime"] = eng::Time::GameTime();
  line["timeScale"] = eng::Time::TimeScale();
  GameManager* gm = GameManager::Instance();
  line["state"] = gm ? GameStateName(gm->GameState()) : "none";
  line["gameTimer"] = gm ? gm->GameTimer : 0.0f;
  // With a game manager its own player reference decides, even when that is empty; the search
  // through the world serves only when there is no manager.
  PlayerController* pc = gm ? gm->playerController.Get() : world.FindObjectOfType<PlayerController>();
  if (pc) {
    line["player"] = Vec(pc->transform().Position());
    line["currentSpeed"] = pc->currentSpeed;
    line["minSpeed"] = pc->minSpeed;
    line["maxSpeed"] = pc->maxSpeed;
    line["finishTurn"] = pc->finishTurn;
    line["hasNitro"] = pc->HasNitro;
    line["nitroTime"] = pc->NitroTimeLeft();
    line["isCatched"] = pc->IsCatched;
  } else {
    // Null tells a missing player apart from one standing at the origin.
    line["player"] = nullptr;
    line["currentSpeed"] = line["minSpeed"] = line["maxSpeed"] = 0;
    line["finishTurn"] = false;
    line["hasNitro"] = line["isCatched"] = false;
    line["nitroTime"] = 0;
  }
  // The daily road's own: only its runs carry it, so a normal trace stays as it was.
  if (DailyRoad::Active()) {
    json d = {{"date", DailyRoad::DateText(DailyRoad::Day())}};
    GhostRunner* g = world.FindObjectOfType<GhostRunner>();
    // Both arms have to be json, hence the wrapped null for a daily run with no ghost in the
    // world.
    d["ghost"] = g ? Vec(g->transform().Position()) : json(nullptr);
    line["daily"] = d;
  }
  Korvo::ScoreManager* sm = Korvo::ScoreManager::Instance();
  line["score"] = sm ? sm->Score : 0.0f;
  line["best"] = sm ? sm->HighScore : 0;
  line["coins"] = Korvo::CoinManager::Instance() ? Korvo::CoinManager::Instance()->Coins : 0;
  line["character"] = CharacterManager::CurrentCharacterIndex();
  if (eng::GameObject* cam = world.FindWithTag("MainCamera")) {
    json c = Vec(cam->transform().Position());
    eng::Camera* camera = cam->GetComponent<eng::Camera>();
    c["fov"] = camera ? camera->fieldOfView : 0.0f;
    line["camera"] = c;
  } else {
    line["camera"] = nullptr;
  }
  // The nearest keeper after the player: how far behind, and whether the game camera
  // shows it.
  line["chase"] = nullptr;
  if (pc) {
    std::vector<eng::GameObject*> scratch;
    // Fills scratch with the keepers that the count below goes through, so it has to run first.
    const ChaseGap near = NearestChaser(world, *pc, scratch);
    if (near.keeper) {
      eng::GameObject* cam = world.FindWithTag("MainCamera");
      const eng::Camera* camera = cam ? cam->GetComponent<eng::Camera>() : nullptr;
      // Every keeper after the player that the picture shows.
      int seen = 0;
      if (camera)
        for (eng::GameObject* k : scratch)
          if (IsChasing(*k, *pc) && KeeperInView(*camera, *k)) ++seen;
      // Without a camera the && stops before the dereference: inView is false and seen stays 0.
      line["chase"] = {{"gap", near.gap}, {"x", near.keeper->transform().Position().x}, {"inView", camera && KeeperInView(*camera, *near.keeper)}, {"seen", seen}};
    }
  }
  // The screens showing, by their fields' names, and what the HUD reads.
  json ui = json::array();
  if (UIManager* screens = world.FindObjectOfType<UIManager>()) {
    std::vector<const char*> showing;
    screens->ShowingScreens(showing);
    for (const char* name : showing) ui.push_back(name);
    line["scoreText"] = screens->score ? screens->score->text : std::string();
    line["dailyReward"] = {{"due", screens->DailyRewardDue()}, {"label", screens->DailyRewardLabel()}};
  } else {
    line["scoreText"] = "";
    line["dailyReward"] = {{"due", false}, {"label", ""}};
  }
  line["ui"] = ui;
  json active = json::object();
  // A tag that nothing carries still gets its key, with the count 0.
  for (const char* tag : {"Car", "Bus", "Tanker", "Char", "Gold", "GoldPattern", "Nitro", "Exploder", "LandElement"})
    active[tag] = world.FindGameObjectsWithTag(tag).size();
  json pooled = json::object();
  // Without a game manager pooled stays an empty object and segments is 0.
  if (gm) {
    pooled["vehicles"] = CountChildren(gm->unactiveCarManager);
    pooled["goldPatterns"] = CountChildren(gm->goldPatternPool);
    pooled["landElements"] = CountChildren(gm->treeAndRockManager);
  }
  line["counts"] = {{"active", active}, {"pooled", pooled}, {"segments", gm ? gm->ListPath().size() : 0}};
  line["events"] = rec.events;
  return line;
}
