// Headless engine demo: builds a small scene from a template, runs it for a few
// simulated seconds on a virtual clock, reloads it and prints what happened.
#include <cstdio>
#include <string>

#include "engine/core/world.h"
#include "engine/tween/tween.h"

using namespace eng;

namespace {

// Fills an arena with three runners copied from one template, runs it frame by frame on a virtual
// clock, then reloads it, pauses it and prints a report between stages. Runners raise CoinTaken
// from a routine, and a score keeper created before the scene and spared by the reload adds up the
// coins. The tally is a global that the runners' hooks count into, so its totals cover the runners
// of both loads. The scene builder has to be registered before the first load, and the reload runs
// it again.
struct Tally {
  int created = 0, started = 0, destroyed = 0, ticks = 0, coins = 0, squashes = 0;
};
Tally gTally;

// Raised by a runner that picks up a coin.
Event<const std::string&, int> CoinTaken;

// The arguments go straight to printf, so they must match the format, and strings are passed as
// c_str().
void Say(const char* fmt, auto... args) {
  std::printf("[%6.2fs game, frame %4llu] ", Time::GameTime(), static_cast<unsigned long long>(Time::FrameCount()));
  std::printf(fmt, args...);
  std::printf("\n");
}

// Lives through reloads and keeps the score.
struct ScoreKeeper : Component {
  int score = 0;
  void OnCreate() override { CoinTaken.Subscribe(this, &ScoreKeeper::OnCoinTaken); }
  // The event is a global that outlives this component; without this a later raise would call into
  // a destroyed object.
  void OnDestroy() override { CoinTaken.UnsubscribeAll(this); }
  void OnCoinTaken(const std::string& who, int value) {
    score += value;
    Say("%s took a coin worth %d (score %d)", who.c_str(), value, score);
  }
};

// Runs forward in the physics step, ticks in a routine, changes lane with a tween and
// squashes its wheel after a delay.
struct Runner : Component {
  float speed = 4;
  float lane = 0;
  Ref<GameObject> wheel;  // inside the template: remapped to the copy's own wheel
  int ticks = 0;

  void OnCreate() override { ++gTally.created; }
  // lane is read here, not in OnCreate, so it has to be set before the runner starts.
  void OnStart() override {
    ++gTally.started;
    StartRoutine(Tick());
    Invoke(&Runner::Squash, 1.5f);
    Tween::MoveX(transform(), lane, 0.6f).SetEase(Ease::InOutQuad).OnComplete([this] {
      Say("%s reached lane x=%.1f", Name().c_str(), double(transform().Position().x));
    });
  }
  void OnPhysicsStep() override { transform().Translate(kForward * speed * Time::DeltaTime()); }
  void OnDestroy() override { ++gTally.destroyed; }

  Routine Tick() {
    for (;;) {
      co_await WaitSeconds{0.5f};
      ++ticks;
      ++gTally.ticks;
      // Every second tick, about once a second, is a coin worth the tick count: 2, then 4, then 6.
      if (ticks % 2 == 0) CoinTaken.Raise(Name(), ticks);
    }
  }
  void Squash() {
    if (GameObject* w = wheel.Get()) {
      ++gTally.squashes;
      Tween::ScaleY(w->transform(), 0.2f, 0.4f);
      Say("%s squashed its wheel", Name().c_str());
    }
  }
};

GameObject* gTemplate = nullptr;

void BuildArena(World& w) {
  gTemplate = w.CreateTemplate("runner");
  // Switched off before the component goes on, so copies start off too and can be given a name and
  // lane before OnCreate.
  gTemplate->SetActive(false);
  auto* r = gTemplate->AddComponent<Runner>();
  GameObject* wheel = w.CreateObject("wheel", gTemplate);
  wheel->transform().SetLocalPosition({0, -0.5f, 0});
  r->wheel = wheel;

  const float lanes[] = {-8, -4, 0, 4, 8};
  for (int i = 0; i < 3; ++i) {
    GameObject* go = w.Instantiate(gTemplate, vec3(0, 1, float(i) * 5), kIdentityQuat);
    go->SetName("runner" + std::to_string(i + 1));
    // Takes every other lane: i = 0, 1, 2 picks x = -8, 0 and 8.
    go->GetComponent<Runner>()->lane = lanes[(i * 2) % 5];
    go->SetActive(true);  // the inactive template's copy is created only now
  }
}

void Report(World& w) {
  for (Runner* r : w.FindObjectsOfType<Runner>()) {
    const vec3 p = r->transform().Position();
    const vec3 ws = r->wheel ? r->wheel->transform().LocalScale() : vec3(0);
    std::printf("  %-8s at (%5.2f, %4.2f, %6.2f), wheel height scale %.2f, %d routine ticks\n", r->Name().c_str(),
                double(p.x), double(p.y), double(p.z), double(ws.y), r->ticks);
  }
  std::printf("  totals: created %d, started %d, destroyed %d, ticks %d, squashes %d, objects %zu, routines %zu\n",
              gTally.created, gTally.started, gTally.destroyed, gTally.ticks, gTally.squashes, w.ObjectCount(),
              w.Routines().RunningCount());
}

}  // namespace

int main() {
  std::printf("Stompede engine demo (headless, virtual clock at 60 frames per second)\n");
  World w;
  VirtualClock clock(60);
  w.RegisterScene("arena", BuildArena);
  w.SceneLoaded.Subscribe([](const std::string& name) { Say("scene '%s' loaded", name.c_str()); });

  GameObject* keeper = w.CreateObject("score keeper");
  // Read again at the end of main, which works only because the keeper survives the reload.
  auto* score = keeper->AddComponent<ScoreKeeper>();
  w.DontDestroyOnLoad(keeper);

  w.LoadSceneNow("arena");
  // 180 frames at 60 per second make 3 s, enough for the lane change (0.6 s) and the squash (1.5 s
  // plus 0.4 s) to finish.
  w.RunFrames(180, clock);
  std::printf("After 3 s in scene '%s':\n", w.ActiveSceneName().c_str());
  Report(w);

  Say("reloading the scene at the end of this frame");
  w.LoadScene("arena");
  // LoadScene only asks for the change; this one frame carries it out at its end, so the next
  // report shows new runners with no ticks.
  w.Frame(clock.Tick());
  std::printf("Right after the reload:\n");
  Report(w);

  Time::SetTimeScale(0);
  w.RunFrames(60, clock);
  std::printf("After 1 s paused (time scale 0): game time %.2f s, real time %.2f s\n", Time::GameTime(),
              Time::RealTime());
  Time::SetTimeScale(1);
  w.RunFrames(60, clock);
  std::printf("After 1 s more in scene '%s':\n", w.ActiveSceneName().c_str());
  Report(w);
  std::printf("Score kept across the reload: %d\n", score->score);
  return 0;
}
