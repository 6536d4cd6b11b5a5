#pragma once
// The program's built-in player (--autoplay), which plays to survive: it keeps off
// lanes with a tanker coming, changes lane rather than squash a car (during a nitro it
// goes for them), steers for coins, nitro and exploders, and presses the screens'
// buttons as a player would: play, the tutorial's hints, the continue once and then
// restart. It acts through the same input the player would give, so the readers
// under test run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/math.h"
#include "engine/time/time.h"
#include "engine/core/service_registry.h"
#include "game/game_manager.h"
#include "platform/simulated_ad_network.h"
#include "player/player_controller.h"
#include "screens/ui_manager.h"
#include "traffic/car_controller.h"

class AutoPlayer : public eng::Component {
 public:
  bool touch = false;
  // Its own dice, so the game's random stream is the same whether it plays or a
  // recording of it is replayed.
  uint64_t dice = 1;

  void OnCreate() override { showing_.reserve(16); }

  void OnFrame() override {
    if (step_ > 0) {
      Continue();
      return;
    }
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const double now = eng::Time::RealTime();
    // An ad on the phones' simulated network: an interstitial is closed, a rewarded
    // clip watched to its end and then closed.
    if (auto* ads = dynamic_cast<platform::SimulatedAdNetwork*>(eng::Services::Get<platform::AdNetwork>()); ads && ads->Showing()) {
      const platform::Ad& ad = *ads->Showing();
      if (now < nextAt_) return;
      if (ad.Format() == platform::AdFormat::Interstitial) eng::Input::Feed(eng::InputEvent::Click("InterstitialCloseButton"));
      else if (ad.RewardWasEarned()) eng::Input::Feed(eng::InputEvent::Click("RewardedCloseButton"));
      nextAt_ = now + 0.8;
      return;
    }
    // The screens' buttons, pressed by name as a player would tap them: play, the
    // first run's tutorial hints, the continue once and then restart.
    if (UIManager* ui = GetWorld().FindObjectOfType<UIManager>()) {
      for (const char* name : {"playBtn", "swipeLR", "swipeUp", "RewardedGameOver", "restartBtn"})
        if (Showing(*ui, name)) {
          if (now < nextAt_) return;
          eng::Input::Feed(eng::InputEvent::Click(name));
          nextAt_ = now + 0.8;
          return;
        }
    }
    PlayerController* pc = gm->playerController.Get();
    if (gm->GameState() != GameState::Playing || !pc || !pc->finishTurn || now < nextAt_) return;
    // A look every tenth of a second; a move only when another lane is better.
    nextAt_ = now + 0.1;
    const int move = ChooseMove(*gm, *pc);
    // Screen right is world -X: a rightward swipe is a move toward -X.
    if (move == kJump) Begin(0, +1);
    else if (move < 0) Begin(+1, 0);
    else if (move > 0) Begin(-1, 0);
    else return;
    nextAt_ = now + 0.35;
  }

 private:
  bool Showing(const UIManager& ui, const char* name) {
    showing_.clear();  // kept: a steady frame allocates nothing
    ui.ShowingScreens(showing_);
    for (const char* s : showing_)
      if (std::strcmp(s, name) == 0) return true;
    return false;
  }

  static constexpr int kStay = 0, kJump = 2;

  // How bad each of the five lanes looks from here (lower is better).
  void Score(GameManager& gm, PlayerController& pc, float (&cost)[5]) {
    for (float& c : cost) c = 0;
    const eng::vec3 pos = pc.transform().Position();
    const float reach = std::max(30.0f, pc.currentSpeed * 1.8f);
    auto laneOf = [](float x) { return eng::RoundToInt((x + 8) / 4); };
    auto ahead = [&](float z, float behind) { return z - pos.z > -behind && z - pos.z < reach; };
    auto nearness = [&](float z) { return 1.0f - std::clamp((z - pos.z) / reach, 0.0f, 1.0f); };
    if (eng::GameObject* holder = gm.activeCarManager.Get())
      for (eng::Transform* t : holder->transform().Children()) {
        eng::GameObject* v = t->gameObject();
        CarController* car = v->GetComponent<CarController>();
        if (!v->ActiveInHierarchy() || !car || car->IsDead) continue;
        const eng::vec3 p = t->Position();
        const bool tanker = v->CompareTag("Tanker");
        if (!ahead(p.z, tanker ? 7.0f : 4.0f)) continue;
        // A vehicle changing lane covers both.
        for (int lane : {laneOf(p.x - 1.2f), laneOf(p.x + 1.2f)}) {
          if (lane < 0 || lane > 4) continue;
          if (pc.HasNitro) cost[lane] -= 6;  // hurled for gold
          else if (tanker) cost[lane] += 1000 + 1000 * nearness(p.z);
          else cost[lane] += 40 + 40 * nearness(p.z);
        }
      }
    for (const eng::Ref<eng::GameObject>& r : gm.ListPath()) {
      eng::GameObject* path = r.Get();
      if (!path) continue;
      for (eng::Transform* t : path->transform().Children()) {
        eng::GameObject* go = t->gameObject();
        if (!go->ActiveInHierarchy()) continue;
        const eng::vec3 p = t->Position();
        if (go->CompareTag("Nitro") || go->CompareTag("Exploder")) {
          const int lane = laneOf(p.x);
          if (lane >= 0 && lane <= 4 && ahead(p.z, 0)) cost[lane] -= go->CompareTag("Nitro") ? 60 : 30;
        } else if (go->CompareTag("GoldPattern")) {
          for (eng::Transform* coin : t->Children()) {
            const eng::vec3 c = coin->Position();
            const int lane = laneOf(c.x);
            if (coin->gameObject()->ActiveSelf() && lane >= 0 && lane <= 4 && ahead(c.z, 0)) cost[lane] -= 2;
          }
        }
      }
    }
  }

  // -1: toward -X, +1: toward +X, kJump, or kStay.
  int ChooseMove(GameManager& gm, PlayerController& pc) {
    float cost[5];
    Score(gm, pc, cost);
    const int lane = std::clamp(eng::RoundToInt((pc.transform().Position().x + 8) / 4), 0, 4);
    int best = kStay;
    float bestCost = cost[lane] - 1;  // staying wins ties
    for (int d : {-1, +1}) {
      const int to = lane + d;
      if (to < 0 || to > 4) continue;
      // A lane two away counts a little: it can only be reached through this one.
      float c = cost[to];
      if (to + d >= 0 && to + d <= 4) c = std::min(c, (cost[to] + cost[to + d]) * 0.5f + 20);
      if (c < bestCost || (c == bestCost && Roll(2) == 0)) {
        best = d;
        bestCost = c;
      }
    }
    if (best != kStay) return best;
    // Hemmed in behind a car: jump it.
    if (!pc.HasNitro && cost[lane] >= 40 && cost[lane] < 1000 && Roll(2) == 0) return kJump;
    return kStay;
  }

  // 0 .. n-1 (splitmix64).
  int Roll(int n) {
    uint64_t z = (dice += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return int((z ^ (z >> 31)) % uint64_t(n));
  }

  // A gesture over four frames: press, move, (hold), release.
  void Begin(int dx, int dy) {
    // The screen as it is now: the window may open, or change, after the scene.
    const eng::vec2 screen(eng::Input::ScreenSize());
    from_ = eng::vec2(screen.x * 0.5f, screen.y * 0.3f);
    to_ = from_ + eng::vec2(float(dx), float(dy)) * (screen.x / 4.0f);
    if (touch) eng::Input::Feed(eng::InputEvent::TouchDown(7, from_));
    else eng::Input::Feed(eng::InputEvent::MouseDown(from_));
    step_ = 1;
  }

  void Continue() {
    if (step_ == 1) {
      if (touch) eng::Input::Feed(eng::InputEvent::TouchMove(7, to_));
      else eng::Input::Feed(eng::InputEvent::MouseMove(to_));
    } else if (step_ == 3) {
      if (touch) eng::Input::Feed(eng::InputEvent::TouchUp(7, to_));
      else eng::Input::Feed(eng::InputEvent::MouseUp(to_));
      step_ = 0;
      return;
    }
    ++step_;
  }

  double nextAt_ = 0.3;
  std::vector<const char*> showing_;
  int step_ = 0;
  eng::vec2 from_{0.0f}, to_{0.0f};
};
