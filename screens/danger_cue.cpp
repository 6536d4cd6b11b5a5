/*
 * Each frame turns the gap to the nearest chaser into a danger level, which then sets the glow's
 * pulse rate, opacity and height. A level of zero makes the glow transparent.
 */
#include "screens/danger_cue.h"

#include <cmath>

#include "crowd/chase_gap.h"
#include "engine/core/world.h"
#include "engine/time/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/game_manager.h"
#include "player/player_controller.h"
#include "services/motion_preference.h"

void DangerCue::OnFrame() {
  PlayerController* p = player.Get();
  GameManager* gm = GameManager::Instance();
  const bool playing = p && gm && gm->GameState() == GameState::Playing && !p->IsCatched;
  level_ = 0;
  if (playing) {
    const ChaseGap near = NearestChaser(GetWorld(), *p, scratch_);
    if (near.keeper) level_ = DangerLevel(near.gap, far);
  }
  eng::Image* img = glow.Get();
  if (!img) return;
  if (level_ <= 0) {
    // The next warning then starts near the top of its beat, as the cosine peaks at phase 0.
    phase_ = 0;
    if (img->color.a != 0) img->color.a = 0;
    return;
  }
  // From a slow beat to a racing one; game time, so a pause holds it.
  phase_ = std::fmod(phase_ + eng::Time::DeltaTime() * (1.2f + 2.8f * level_), 1.0f);
  const float beat = MotionPreference::Reduced() ? 1.0f : 0.65f + 0.35f * std::cos(phase_ * 2 * eng::kPi);
  // At level 0.5 the beat runs 2.6 times a second and alpha swings between about 0.20 and 0.68.
  img->color.a = (0.35f + 0.65f * level_) * beat;
  if (auto* rt = img->gameObject()->GetComponent<eng::RectTransform>())
    rt->sizeDelta.y = minHeight + (maxHeight - minHeight) * level_;
}
