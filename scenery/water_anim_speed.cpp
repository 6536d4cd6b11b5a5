/*
 * Looks up, once at start, the first animator state that plays the default clip, then writes the
 * multiplier to that state each frame. If none matches, stateName_ stays empty and the frames
 * change nothing.
 */
#include "scenery/water_anim_speed.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"

void WaterAnimSpeed::OnStart() {
  eng::Animator* a = gameObject()->GetComponent<eng::Animator>();
  anim_ = a;
  if (!a || !a->Controller()) return;
  animState = a->DefaultClipName();
  for (const eng::AnimatorStateInfo& s : a->Controller()->States())
    if (s.clip && s.clip->Name() == animState) {
      stateName_ = s.name;
      break;
    }
}

void WaterAnimSpeed::OnFrame() {
  if (eng::Animator* a = anim_.Get(); a && !stateName_.empty()) a->SetStateSpeed(stateName_, speedMultiplier);
}
