#include "screens/menu_keys.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"
#include "screens/scene_objects.h"
#include "screens/screen_table.h"
#include "screens/ui_manager.h"

using eng::GameObject;
using eng::Ref;

eng::Button* MenuKeys::MainButton(const UIManager& u) const {
  auto button = [](const Ref<GameObject>& go) -> eng::Button* {
    if (!IsShowing(go)) return nullptr;
    auto* b = go->GetComponent<eng::Button>();
    return b && b->IsActiveAndEnabled() && b->Interactable() ? b : nullptr;
  };
  // The named button anywhere below `parent`.
  auto named = [&](const Ref<GameObject>& parent, const char* name) -> eng::Button* {
    if (!IsShowing(parent)) return nullptr;
    for (eng::Button* b : parent->GetComponentsInChildren<eng::Button>())
      if (b->Name() == name) return button(Ref<GameObject>(b->gameObject()));
    return nullptr;
  };
  // The topmost thing in view decides.
  for (const ScreenRow* r : ScreensTopFirst()) {
    if (!IsShowing(u.*r->object)) continue;
    for (const ScreenRow::Press& p : r->enter) {
      if (!p.in) continue;
      const Ref<GameObject>& in = u.*p.in;
      if (eng::Button* b = p.name ? named(in, p.name) : button(in)) return b;
    }
    if (r->modal) return nullptr;
  }
  return nullptr;
}

void MenuKeys::Read(UIManager& u) {
  ReadNavigation(u);
  if (eng::Input::GetKeyUp(eng::Key::Return)) {
    eng::Button* b = focused_.Get();
    if (!b || !b->IsActiveAndEnabled() || !b->Interactable() || !InFocusLayer(u, b)) b = MainButton(u);
    if (b) b->Click();
  }
  // P pauses during play, as the pause button does.
  if (eng::Input::GetKeyUp(eng::Key::P) && IsShowing(u.PauseButton) && !IsShowing(u.PauseMenu))
    PressButtonOf(u.PauseButton);
}

// A screen with a back action of its own takes the back key (the character view
// goes back to the screen it came from: it covers the main canvas, so a prompt
// opened under it would only show later); otherwise the flow's action runs.
void MenuKeys::ReadBackKey(UIManager& u) {
  if (!eng::Input::GetKeyUp(eng::Key::Escape)) return;
  for (const ScreenRow& r : ScreenRows())
    if (r.back && IsShowing(u.*r.object)) return (u.*r.back)();
  if (u.BackButtonAction) (u.*u.BackButtonAction)();
}

void MenuKeys::DropCoveredFocus(UIManager& u) {
  if (eng::Button* b = focused_.Get(); b && !InFocusLayer(u, b)) SetFocus(nullptr);
}

// --- the focus ------------------------------------------------------------------------------

// The buttons of the topmost thing in view; none in play (the arrows steer there),
// none while the tutorial waits (the arrows do its hints) and none in the character
// view (the carousel takes the arrows and Enter).

bool MenuKeys::InFocusLayer(const UIManager& u, const eng::Button* b) const {
  const GameObject* layer = FocusLayer(u);
  if (!layer) return false;
  for (const eng::Transform* t = &b->transform(); t; t = t->Parent())
    if (t == &layer->transform()) return true;
  return false;
}

void MenuKeys::Focusable(const UIManager& u, std::vector<eng::Button*>& out) const {
  out.clear();
  GameObject* layer = FocusLayer(u);
  if (!layer) return;
  for (eng::Button* b : layer->GetComponentsInChildren<eng::Button>())
    if (b->IsActiveAndEnabled() && b->Interactable() && b->gameObject()->GetComponent<eng::RectTransform>())
      out.push_back(b);
}

GameObject* MenuKeys::FocusLayer(const UIManager& u) const {
  for (const ScreenRow* r : ScreensTopFirst())
    if (r->focus == ScreenRow::Focus::Layer && IsShowing(u.*r->object)) return (u.*r->object).Get();
  // In play, under the tutorial, in the countdown and in the character view (the
  // carousel), the arrows are not the menus'.
  if (IsShowing(u.NumImage ? Ref<GameObject>(u.NumImage->gameObject()) : Ref<GameObject>())) return nullptr;
  for (const ScreenRow& r : ScreenRows())
    if (r.focus == ScreenRow::Focus::Blocks && IsShowing(u.*r.object)) return nullptr;
  for (const ScreenRow& r : ScreenRows())
    if (r.focus == ScreenRow::Focus::Base) return (u.*r.object).Get();
  return nullptr;
}

void MenuKeys::SetFocus(eng::Button* b) {
  focused_ = b;
  GameObject* ring = focusRing.Get();
  if (!ring) return;
  if (!b) {
    ring->SetActive(false);
    return;
  }
  // The ring rides on the button, a little larger, drawn over it.
  ring->transform().SetParent(&b->transform(), false);
  ring->SetActive(true);
}

void MenuKeys::ReadNavigation(UIManager& u) {
  using eng::Input;
  using eng::Key;
  eng::vec2 dir(0.0f);
  if (Input::GetKeyDown(Key::Left)) dir = {-1, 0};
  else if (Input::GetKeyDown(Key::Right)) dir = {1, 0};
  else if (Input::GetKeyDown(Key::Up)) dir = {0, 1};
  else if (Input::GetKeyDown(Key::Down)) dir = {0, -1};
  eng::Button* current = focused_.Get();
  // A ring left on a screen now covered by another (a prompt over the share panel)
  // goes: the ring and Enter belong to the topmost screen only.
  const bool stale =
      current && (!current->IsActiveAndEnabled() || !current->Interactable() || !InFocusLayer(u, current));
  if (dir == eng::vec2(0.0f) && !stale) return;
  std::vector<eng::Button*> buttons;
  Focusable(u, buttons);
  if (current && std::find(buttons.begin(), buttons.end(), current) == buttons.end()) current = nullptr;
  if (!current) {
    // The first arrow on a screen lands on its main button (or its first one).
    eng::Button* main = MainButton(u);
    SetFocus(dir == eng::vec2(0.0f) ? nullptr
             : main && std::find(buttons.begin(), buttons.end(), main) != buttons.end() ? main
             : buttons.empty() ? nullptr
                               : buttons.front());
    return;
  }
  if (dir == eng::vec2(0.0f)) return;
  // The nearest button that lies in that direction, favouring ones straight ahead.
  auto centre = [](eng::Button* b) {
    const auto c = b->gameObject()->GetComponent<eng::RectTransform>()->ScreenCorners();
    return (c[0] + c[2]) * 0.5f;
  };
  const eng::vec2 from = centre(current);
  eng::Button* best = nullptr;
  float bestCost = 1e30f;
  for (eng::Button* b : buttons) {
    if (b == current) continue;
    const eng::vec2 d = centre(b) - from;
    const float along = glm::dot(d, dir);
    if (along <= 1.0f) continue;
    const float across = std::fabs(glm::dot(d, eng::vec2(-dir.y, dir.x)));
    const float cost = along + 2.0f * across;
    if (cost < bestCost) {
      bestCost = cost;
      best = b;
    }
  }
  if (best) SetFocus(best);
}
