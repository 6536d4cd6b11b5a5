#include "content/screens_content.h"

#include <memory>

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_motion.h"
#include "player/player_controller.h"
#include "screens/ui_manager.h"

using namespace eng;

namespace {

GameObject* Element(World& world, const char* name, GameObject* parent, vec2 anchor, vec2 pos, vec2 size) {
  GameObject* go = world.CreateObject(name, parent);
  go->AddComponent<RectTransform>()->Place(anchor, pos, size);
  return go;
}

// Slides the gold counter in from the right edge while "OnScreen" holds.
std::shared_ptr<AnimatorController> GoldCounterAnimation(vec2 shown, vec2 hidden) {
  auto in = std::make_shared<AnimationClip>("GoldIn");
  in->Vec2("", ui::AnchoredPosition(), {{0, hidden}, {0.25f, shown}});
  auto out = std::make_shared<AnimationClip>("GoldOut");
  out->Vec2("", ui::AnchoredPosition(), {{0, shown}, {0.25f, hidden}});
  auto c = std::make_shared<AnimatorController>();
  c->AddParameter("OnScreen", AnimatorParameterType::Bool);
  c->AddState("Off", out);
  c->AddState("On", in);
  c->SetDefaultState("Off");
  c->AddTransition("Off", "On").If("OnScreen");
  c->AddTransition("On", "Off").IfNot("OnScreen");
  return c;
}

}  // namespace

UIManager* BuildScreens(World& world, PlayerController* player) {
  GameObject* root = world.CreateObject("UI");
  root->AddComponent<Canvas>();
  auto* ui = root->AddComponent<UIManager>();
  ui->playerController = player;

  GameObject* main = world.CreateObject("mainCanvas", root);
  main->AddComponent<RectTransform>()->Stretch();
  ui->mainCanvas = main;

  // Gold counter of the nitro boost.
  const vec2 shown(-150, -330), hidden(200, -330);
  GameObject* counter = Element(world, "GoldCounter", main, {1, 1}, hidden, {220, 120});
  counter->AddComponent<Animator>(GoldCounterAnimation(shown, hidden));
  GameObject* icon = Element(world, "GoldImage", counter, {0, 0.5f}, {60, 0}, {90, 90});
  icon->AddComponent<Image>()->color = vec4(1.0f, 0.8f, 0.15f, 1.0f);
  GameObject* count = Element(world, "GoldCount", counter, {1, 0.5f}, {-60, 0}, {120, 90});
  auto* countText = count->AddComponent<Text>();
  countText->alignment = TextAnchor::MiddleCenter;
  countText->fontSize = 64;
  countText->outline = true;
  ui->GoldImage = icon;
  ui->GoldCount = countText;
  ui->GoldAni = counter->GetComponent<Animator>();

  // Nitro bar.
  GameObject* bar = Element(world, "NitroSlider", main, {0.5f, 1}, {0, -250}, {600, 36});
  bar->AddComponent<Image>()->color = vec4(0, 0, 0, 0.35f);
  GameObject* fill = Element(world, "Fill", bar, {0, 0}, {0, 0}, {0, 0});
  fill->GetComponent<RectTransform>()->Stretch();
  fill->AddComponent<Image>()->color = vec4(0.2f, 0.85f, 1.0f, 1.0f);
  auto* slider = bar->AddComponent<Slider>();
  slider->fillRect = fill->GetComponent<RectTransform>();
  ui->NitroSlider = slider;
  return ui;
}
