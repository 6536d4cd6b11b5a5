// Per-frame cost of the UI on a HUD-sized tree (headless: layout, pointer and the
// draw list, no GL), and of animating that many UI and character animators.
//
//   bench_ui [benchmark flags]
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_motion.h"
#include "engine/ui/ui_system.h"

using namespace eng;

namespace {

// `panels` panels, each an image with a shadow, a label and three buttons.
void BuildHud(World& w, int panels) {
  GameObject* c = w.CreateObject("Canvas");
  c->AddComponent<Canvas>();
  for (int p = 0; p < panels; ++p) {
    GameObject* panel = w.CreateObject("Panel", c);
    // Panels are 140 high and 160 apart, which leaves a gap of 20: four sit at y -800, -640, -480
    // and -320, and twelve reach 960.
    panel->AddComponent<RectTransform>()->Place(vec2(0.5f), vec2(0, -800 + 160 * p), vec2(900, 140));
    panel->AddComponent<Image>()->color = vec4(0.1f, 0.1f, 0.1f, 0.6f);
    panel->AddComponent<Shadow>();
    GameObject* label = w.CreateObject("Label", panel);
    label->AddComponent<RectTransform>()->Stretch(10);
    auto* t = label->AddComponent<Text>();
    t->text = "SCORE 0012 BEST 4096";
    t->fontSize = 60;
    t->outline = true;
    for (int b = 0; b < 3; ++b) {
      GameObject* btn = w.CreateObject("Button", panel);
      // Offsets from the right edge are -60, -190 and -320, so buttons 120 wide stand 10 apart.
      btn->AddComponent<RectTransform>()->Place(vec2(1, 0.5f), vec2(-60 - 130 * b, 0), vec2(120, 120));
      btn->AddComponent<Image>();
      btn->AddComponent<Button>();
    }
  }
}

void BM_UiFrame(benchmark::State& state) {
  World w;
  w.GetSystem<UiSystem>().SetScreenSize(540, 960);
  BuildHud(w, int(state.range(0)));
  VirtualClock clock(60);
  // Warm-up frames, kept out of the timing so that the first-time work on a new tree is not
  // measured.
  w.RunFrames(3, clock);
  for (auto _ : state) w.Frame(clock.Tick());
  // A quad is two triangles, six vertices in the list.
  state.counters["quads"] = double(w.GetSystem<UiSystem>().DrawList().vertices.size() / 6);
}
BENCHMARK(BM_UiFrame)->Arg(4)->Arg(12);

// Times the parameter writes and the animation system alone, not a whole world frame.
void BM_Animators(benchmark::State& state) {
  World w;
  auto clip = std::make_shared<AnimationClip>("bob", true);
  clip->Position("Model", {{0.0f, vec3(0)}, {0.5f, vec3(0, 1, 0)}, {1.0f, vec3(0)}});
  clip->Rotation("Model", {{0.0f, vec3(0)}, {1.0f, vec3(0, 180, 0)}});
  clip->Vec2("", ui::SizeDelta(), {{0.0f, vec2(100)}, {1.0f, vec2(200)}});
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddParameter("go", AnimatorParameterType::Bool);
  ctrl->AddState("idle");
  ctrl->AddState("bob", clip);
  // At the 1/60 s step below, a 0.2 s blend lasts 12 frames. The flag flips every 20, so each
  // blend can finish and leave about 8 settled frames before the next.
  ctrl->AddTransition("idle", "bob").If("go").Duration(0.2f);
  ctrl->AddTransition("bob", "idle").IfNot("go").Duration(0.2f);
  std::vector<Animator*> all;
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* go = w.CreateObject("A");
    go->AddComponent<RectTransform>();
    // The clip's position and rotation tracks look for a child of this name, and its size track
    // needs the RectTransform above.
    w.CreateObject("Model", go);
    all.push_back(go->AddComponent<Animator>(ctrl));
  }
  auto& sys = w.GetSystem<AnimationSystem>();
  int f = 0;
  for (auto _ : state) {
    ++f;
    // Neighbours get opposite values: up to frame 19 the even ones are on, from 20 to 39 the odd
    // ones, so blends run in both directions at once.
    for (size_t i = 0; i < all.size(); ++i) all[i]->SetBool("go", ((f / 20) + int(i)) % 2 == 0);
    sys.Frame(1.0f / 60.0f);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Animators)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
