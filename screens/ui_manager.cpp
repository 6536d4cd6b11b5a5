#include "screens/ui_manager.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_motion.h"

eng::Event<> UIManager::GameFirstOpened;

UIManager* FindUIManager() {
  eng::World* w = eng::World::CurrentOrNull();
  return w ? w->FindObjectOfType<UIManager>() : nullptr;
}

void UIManager::SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.Get()) g->SetActive(on);
}

bool UIManager::IsShowing(const eng::Ref<eng::GameObject>& go) const {
  const eng::GameObject* g = go.Get();
  return g && g->ActiveSelf();
}

void UIManager::OnEnable() {}
void UIManager::OnDisable() {}
void UIManager::OnStart() {}
void UIManager::OnFrame() {}

// --- gold counter ----------------------------------------------------------------------

void UIManager::set_total_gold(int value) {
  t_gold = value;
  if (value != 0)
    if (eng::Text* t = GoldCount.Get()) {
      scratch_ = std::to_string(value);
      if (t->text != scratch_) t->text = scratch_;
    }
  RefreshGoldUI();
}

void UIManager::RefreshGoldUI() {
  const float size = t_gold > gold_to_reach_max_scale
                         ? max_scale
                         : min_scale + (float(t_gold) / float(gold_to_reach_max_scale)) * (max_scale - min_scale);
  eng::Animator* ani = GoldAni.Get();
  if (t_gold == 0) {
    if (ani) ani->SetBool("OnScreen", false);
    return;
  }
  if (ani) ani->SetBool("OnScreen", true);
  if (eng::GameObject* img = GoldImage.Get()) {
    // The icon's size is its rectangle's scale: 1 is the size it was laid out at.
    goldTween_.Stop();
    goldTween_ = eng::Tween::ScaleTo(img->transform(), eng::vec3(size, size, 1.0f), 0.2f);
  }
}
