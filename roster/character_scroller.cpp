/*
 * Runs a carousel of character models that the player drags or steps through, then unlocks or
 * selects. OnStart copies the roster's display models into a row or onto a ring; from then on
 * OnFrame reads pointer and keys and refreshes labels and buttons. A release or an arrow picks the
 * new currentCharacter and starts a snap routine, which moves the models into place and sets the
 * chosen one turning. Row models move in steps from where they stand, while ring models are placed
 * afresh from currentAngle. A currentCharacter that differs from lastCurrentCharacter marks a
 * changed choice.
 */
#include "roster/character_scroller.h"

#include <algorithm>
#include <cmath>

#include "engine/app/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/layers.h"
#include "engine/time/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "player/player_controller.h"
#include "roster/character.h"
#include "services/characters/character_manager.h"
#include "services/coins/coin_manager.h"
#include "services/sound/sound_manager.h"

using eng::vec3;

eng::Event<const Character&> CharacterScroller::CharacterUnlocked;
eng::Event<int> CharacterScroller::CharacterSelected;
// An optional hook: SelectCharacter tests that it is set before calling it.
std::function<void()> CharacterScroller::HideContinueButton;

namespace {
constexpr float kTwoPi = 6.28318530718f;

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.Get()) g->SetActive(on);
}
bool Showing(const eng::Ref<eng::GameObject>& go) { return go && go->ActiveSelf(); }

void SetLayerRecursively(eng::GameObject* go, int layer) {
  go->SetLayer(layer);
  for (eng::Transform* c : go->transform().Children()) SetLayerRecursively(c->gameObject(), layer);
}

// Nearest integer, halves to the even one.
float RoundEven(float v) { return std::nearbyint(v); }
}  // namespace

void CharacterScroller::OnCreate() {
  if (CharacterScroller* older = Instance(); older && older != this) GetWorld().Destroy(older->gameObject());
  eng::Services::Provide<CharacterScroller>(this, this);
}

void CharacterScroller::OnDestroy() { eng::Services::Withdraw<CharacterScroller>(this); }

Character* CharacterScroller::CurrentRecord() const {
  return currentCharacter ? currentCharacter->GetComponent<Character>() : nullptr;
}

// Corrects by one turn at most, which is enough for small steps: -0.5 becomes about 5.78.
float CharacterScroller::WrapAngle(float a) const {
  if (a < 0) a += kTwoPi;
  else if (a > kTwoPi) a -= kTwoPi;
  return a;
}

void CharacterScroller::OnStart() {
  CharacterManager* roster = CharacterManager::Instance();
  const int count = roster ? int(roster->characters.size()) : 0;
  int k = CharacterManager::CurrentCharacterIndex();
  // std::clamp needs its low bound not above its high one, so an empty roster, where the high
  // bound would be -1, is handled apart.
  k = count == 0 ? 0 : std::clamp(k, 0, count - 1);

  // The local centre has to be saved before the next line turns centerPoint into world space.
  // Models are placed against centerLocal_, while the nearest-model search compares world
  // positions with centerPoint.
  centerLocal_ = centerPoint;
  centerPoint = transform().TransformPoint(centerPoint);
  if (eng::GameObject* camObj = characterScrollerCamera.Get())
    if (auto* cam = camObj->GetComponent<eng::Camera>()) cam->orthographic = scrollerStyle == ScrollerStyle::Line;

  // With 8 characters a step is about 0.785 rad, and character 2 starts at currentAngle 1.571. The
  // 1.0 for an empty roster keeps the later division by this value valid.
  characterAngleSpace = count > 0 ? kTwoPi / float(count) : 1.0f;
  currentAngle = characterAngleSpace * float(k);
  const int layer = eng::Layers::NameToLayer("CharacterSelectionUI");
  raise_.assign(size_t(count), 0.0f);

  for (int i = 0; i < count; ++i) {
    eng::GameObject* entry = roster->characters[size_t(i)].Get();
    Character* rec = entry ? entry->GetComponent<Character>() : nullptr;
    eng::GameObject* market = rec ? rec->MarketModel.Get() : nullptr;
    if (!market) {
      eng::LogError("character %d has no display model", i);
      continue;
    }
    vec3 at = centerPoint;
    // The lift of these two entries is given in world space here and read back below as raise_, so
    // that later moves can keep it.
    if (i == 6) at.y += 3.0f;
    else if (i == 1) at.y += 1.8f;
    eng::GameObject* model = GetWorld().Instantiate(market, at, eng::Euler(originalRotation));
    // Has to be set before RaiseOf is called below, which finds the model's raise by this number.
    if (auto* r = model->GetComponent<Character>()) r->characterSequenceNumber = i;
    listCharacter.emplace_back(model);
    model->transform().SetLocalScale(originalScale);
    model->transform().SetParent(&transform(), true);
    eng::Transform& tf = model->transform();
    // Measured after parenting, when LocalPosition and centerLocal_ are in the same space.
    raise_[size_t(i)] = tf.LocalPosition().y - centerLocal_.y;
    if (scrollerStyle == ScrollerStyle::Line) {
      // The current character k lands on the centre: with k = 2, entry 4 stands two spaces to its
      // right and entry 0 two to its left.
      tf.SetLocalPosition(tf.LocalPosition() + vec3(characterSpace * float(i - k), 0, 0));
    } else {
      // The angle is relative to the current character, which gets 0 and so stands at the front,
      // one radius towards negative z.
      const float a = characterAngleSpace * float(i) - currentAngle;
      tf.SetLocalPosition(vec3(centerLocal_.x + std::sin(a) * characterScrollerRadius, centerLocal_.y,
                               centerLocal_.z - std::cos(a) * characterScrollerRadius));
    }
    vec3 p = tf.LocalPosition();
    p.y = centerLocal_.y + RaiseOf(tf, 1.0f);  // every model starts at its own size
    tf.SetLocalPosition(p);
    // Only the second child and what hangs below it change layer; a negative layer number leaves
    // them as they are.
    if (eng::Transform* second = tf.GetChild(1); second && layer >= 0) SetLayerRecursively(second->gameObject(), layer);
  }

  // Also false when no model was made, which leaves currentCharacter empty.
  if (k < int(listCharacter.size())) {
    currentCharacter = listCharacter[size_t(k)];
    eng::Transform& tf = currentCharacter->transform();
    tf.SetLocalScale(originalScale * maxScale);
    vec3 p = tf.LocalPosition();
    p.y = centerLocal_.y + RaiseOf(tf, maxScale);
    tf.SetLocalPosition(p);
    if (scrollerStyle == ScrollerStyle::Line) tf.SetLocalPosition(tf.LocalPosition() + vec3(0, 0, moveForwardAmount));
  }
  // Null differs from the character just chosen, so the first UpdateLabels sets the unlock, lock
  // and select buttons.
  lastCurrentCharacter = nullptr;
  StartRotateCurrentCharacter();
  int j = 0;
  FindCharacterNearestToCenter(j);
  UpdateArrows(j);
  // Opens OnFrame, which until now has left at once and so never works on a half-built list.
  started_ = true;
}

void CharacterScroller::UpdateArrows(int j) {
  const int last = int(listCharacter.size()) - 1;
  if (j == last) {
    Show(IncButton, false);
  } else if (j == 0) {
    Show(DecButton, false);
  } else {
    Show(IncButton, true);
    Show(DecButton, true);
  }
}

void CharacterScroller::OnEnable() {
  // Until OnStart has chosen a character there is nothing to turn and no arrow to set.
  if (!currentCharacter) return;
  StartRotateCurrentCharacter();
  int j = 0;
  FindCharacterNearestToCenter(j);
  UpdateArrows(j);
  eng::LogInfo("character carousel: nearest index %d", j);
}

// --- every frame ---------------------------------------------------------------------

void CharacterScroller::OnFrame() {
  // Input is read before the labels are refreshed, so a character picked in this frame is also the
  // one described in it.
  if (!started_) return;
  ReadPointer();
  ReadKeys();
  UpdateLabels();
}

// startPos and startTime are the point a drag is measured from. A press sets them, and each move
// that counts sets them again; a release snaps only if such a move took place, so a plain tap
// changes nothing.
void CharacterScroller::ReadPointer() {
  // The first finger on a touch screen, else the left mouse button.
  bool down, held, up;
  eng::vec2 pos;
  if (eng::Input::TouchCount() > 0) {
    const eng::Touch t = eng::Input::GetTouch(0);
    down = t.phase == eng::TouchPhase::Began;
    up = t.phase == eng::TouchPhase::Ended || t.phase == eng::TouchPhase::Cancelled;
    // Covers the moved and the stationary phase, as a held mouse button does.
    held = !down && !up;
    pos = t.position;
  } else {
    down = eng::Input::GetMouseButtonDown(0);
    held = eng::Input::GetMouseButton(0);
    up = eng::Input::GetMouseButtonUp(0);
    pos = eng::vec2(eng::Input::MousePosition());
  }
  const double now = eng::Time::GameTime();
  if (down) {
    startPos = pos;
    startTime = now;
    hasMoved = false;
  } else if (held) {
    endPos = pos;
    endTime = now;
    const float dx = std::fabs(startPos.x - endPos.x);
    // No time passed (a frozen clock): no speed to move at yet.
    if (dx >= swipeThresholdX && endTime > startTime) {
      hasMoved = true;
      // The turning flag is cleared by this call, so the turn back to the original rotation starts
      // once and not on every frame of the drag.
      if (isCurrentCharacterRotating) StopRotateCurrentCharacter(true);
      const vec3 direction = startPos.x - endPos.x >= 0 ? vec3(-1, 0, 0) : vec3(1, 0, 0);
      // 50 pixels in 0.1 s are 500 pixels per second, so s is 50. With a scrollSpeedFactor of 1
      // and a frame of 0.02 s, the models then move by 1 unit.
      const float s = float(dx / (endTime - startTime)) / 10.0f;
      const vec3 m = direction * s * scrollSpeedFactor * eng::Time::DeltaTime();
      // A drag to the left has a negative m.x and so raises the angle, bringing higher indexes to
      // the front: m.x = -1 adds a fifth of a step. The ring is placed from this angle, so it
      // changes before the loop.
      currentAngle = WrapAngle(currentAngle + (m.x * characterAngleSpace) / -5.0f);
      for (size_t i = 0; i < listCharacter.size(); ++i) {
        eng::GameObject* model = listCharacter[i].Get();
        if (!model) continue;
        if (scrollerStyle == ScrollerStyle::Circle) MoveAndScaleCircleVer(model->transform(), m, int(i));
        else MoveAndScale(model->transform(), m);
      }
      // Reset only after a move that counted: a slow drag adds up over several frames until it
      // passes the threshold, and its speed is the average over that whole stretch.
      startPos = endPos;
      startTime = endTime;
    }
  }
  if (up && hasMoved) {
    hasMoved = false;
    // Remembered before the new pick, so the labels and the snap routine can tell whether the
    // choice changed.
    lastCurrentCharacter = currentCharacter;
    if (scrollerStyle == ScrollerStyle::Circle) {
      currentCharacter = FindCharacterNearestToCenterCircleVer();
      StartRoutine(SnapAndRotateCircleVer());
    } else {
      int j = 0;
      currentCharacter = FindCharacterNearestToCenter(j);
      if (currentCharacter)
        StartRoutine(SnapAndRotate(centerLocal_.x - currentCharacter->transform().LocalPosition().x, j));
    }
  }
}

// The desktop's arrow keys work the arrow buttons on show, Enter the unlock or the
// select button; a key waits for a running snap to land.
void CharacterScroller::ReadKeys() {
  if (snaps_ > 0) return;
  if (eng::Input::GetKeyDown(eng::Key::Right) && Showing(IncButton)) SnapInc();
  else if (eng::Input::GetKeyDown(eng::Key::Left) && Showing(DecButton)) SnapDec();
  else if (eng::Input::GetKeyDown(eng::Key::Return)) {
    if (Showing(unlockButton)) UnlockCharacter();
    else if (Showing(selectButon)) SelectCharacter();
  }
}

void CharacterScroller::UpdateLabels() {
  const int coins = Korvo::CoinManager::Instance() ? Korvo::CoinManager::Instance()->Coins : 0;
  // The text is rebuilt only when the balance differs from the one last shown.
  if (eng::Text* t = totalCoins.Get(); t && coins != shownCoins_) {
    shownCoins_ = coins;
    t->text = std::to_string(coins);
  }
  Character* rec = CurrentRecord();
  if (!rec) return;
  if (eng::Text* n = nameText.Get(); n && n->text != rec->characterName) n->text = rec->characterName;
  if (eng::Text* l = selectLabel.Get()) {
    const std::string& want =
        rec->characterSequenceNumber == CharacterManager::CurrentCharacterIndex() ? selectedText : selectText;
    if (l->text != want) l->text = want;
  }
  // A price only means something while the animal is still locked.
  const bool showPrice = !rec->IsUnlocked();
  if (eng::Text* t = priceText.Get()) {
    t->gameObject()->SetActive(showPrice);
    if (showPrice && rec->price != shownPrice_) {
      shownPrice_ = rec->price;
      t->text = std::to_string(rec->price);
    }
  }
  if (eng::Image* img = priceImg.Get()) img->gameObject()->SetActive(showPrice);
  // After a release on the same character both are equal, and the buttons stay as they are.
  if (currentCharacter != lastCurrentCharacter) {
    if (!rec->IsUnlocked()) {
      Show(selectButon, false);
      // The same test as in Character::Unlock, so the unlock button shows when the balance covers
      // the price.
      const bool affordable = rec->price <= coins;
      Show(unlockButton, affordable);
      Show(lockButton, !affordable);
    } else {
      Show(unlockButton, false);
      Show(lockButton, false);
      Show(selectButon, true);
    }
  }
}

// --- placing the models -------------------------------------------------------------

void CharacterScroller::MoveAndScale(eng::Transform& tf, vec3 moveVector) {
  vec3 p = tf.LocalPosition() + moveVector;
  const float d = std::fabs(p.x - centerLocal_.x);
  const float half = characterSpace / 2;
  float factor = minScale;
  // The strict comparison also keeps a spacing of 0 away from the division.
  if (d < half) {
    const float f = 1 - d / half;
    // With a spacing of 4, a model 0.5 from the centre has f = 0.75. Scales of 1 and 2 then give
    // 1.75, and it stands three quarters of moveForwardAmount forward.
    factor = eng::LerpUnclamped(minScale, maxScale, f);
    p.z = centerLocal_.z + eng::LerpUnclamped(0, moveForwardAmount, f);
  } else {
    p.z = centerLocal_.z;
  }
  tf.SetLocalScale(originalScale * factor);
  // Worked out from the centre each time and not added to the old height, so repeated moves cannot
  // make it drift.
  p.y = centerLocal_.y + RaiseOf(tf, factor);
  tf.SetLocalPosition(p);
}

// raise_ holds the lift at maxScale, and a smaller model gets its share: a raise of 3 with
// maxScale 2 gives 1.5 at factor 1. A model without a record or with a number out of range gets
// none.
float CharacterScroller::RaiseOf(const eng::Transform& tf, float factor) const {
  const auto* rec = tf.gameObject()->GetComponent<Character>();
  const int i = rec ? rec->characterSequenceNumber : -1;
  if (i < 0 || i >= int(raise_.size()) || maxScale == 0) return 0;
  return raise_[size_t(i)] * factor / maxScale;
}

// The move vector is ignored: the place follows from currentAngle and the index alone, so callers
// update currentAngle first.
void CharacterScroller::MoveAndScaleCircleVer(eng::Transform& tf, vec3, int index) {
  const float a = characterAngleSpace * float(index) - currentAngle;
  vec3 p(centerLocal_.x + std::sin(a) * characterScrollerRadius, centerLocal_.y,
         centerLocal_.z - std::cos(a) * characterScrollerRadius);
  const vec3 dir = p - centerLocal_;
  const float len = glm::length(dir);
  // Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp. A radius
  // of 0 has no direction and counts as the front.
  const float theta = len > 0 ? std::acos(std::clamp(glm::dot(vec3(0, 0, -1), dir / len), -1.0f, 1.0f)) : 0.0f;
  const float half = characterAngleSpace / 2;
  const float factor = theta >= half ? minScale : eng::LerpUnclamped(minScale, maxScale, 1 - theta / half);
  tf.SetLocalScale(originalScale * factor);
  // Added after theta is taken, so a model's lift does not count as distance from the front.
  p.y += RaiseOf(tf, factor);
  tf.SetLocalPosition(p);
}

// Measures in world space; on a tie the lower index wins. With no live model it returns null and
// index 0.
eng::GameObject* CharacterScroller::FindCharacterNearestToCenter(int& index) const {
  index = 0;
  eng::GameObject* best = nullptr;
  float bestDistance = 0;
  for (size_t i = 0; i < listCharacter.size(); ++i) {
    eng::GameObject* m = listCharacter[i].Get();
    if (!m) continue;
    const float d = glm::distance(m->transform().Position(), centerPoint);
    if (!best || d < bestDistance) {
      best = m;
      bestDistance = d;
      index = int(i);
    }
  }
  return best;
}

eng::GameObject* CharacterScroller::FindCharacterNearestToCenter(int inc_dec, int& index) const {
  int nearest = 0;
  if (!FindCharacterNearestToCenter(nearest)) {
    index = 0;
    return nullptr;
  }
  index = nearest + inc_dec;
  // Past either end the result is null while index keeps the value out of range, so callers test
  // the pointer before they use the index.
  if (index < 0 || index >= int(listCharacter.size())) return nullptr;
  return listCharacter[size_t(index)].Get();
}

eng::GameObject* CharacterScroller::FindCharacterNearestToCenterCircleVer() const {
  if (listCharacter.empty()) return nullptr;
  // With 8 characters an angle of 6.0 is 7.64 steps and rounds to 8, a full turn, which the check
  // below maps to character 0.
  int j = int(RoundEven(currentAngle / characterAngleSpace));
  const int last = int(listCharacter.size()) - 1;
  if (j > last) j = 0;
  else if (j < 0) j = last;
  return listCharacter[size_t(j)].Get();
}

// --- snapping and turning ------------------------------------------------------------

void CharacterScroller::PlaySound(bool unlock) {
  if (Korvo::SoundManager* s = Korvo::SoundManager::Instance()) s->PlaySound(unlock ? s->unlock : s->tick, false, true, 1);
}

eng::Routine CharacterScroller::SnapAndRotate(float snapDistance, int char_index) {
  // A count and not a flag, because a release of the pointer can start another snap while one
  // still runs.
  ++snaps_;
  const float D = std::fabs(snapDistance);
  // Constant speed: a distance of -8 with snapTime 0.5 runs at 16 units per second, or -0.32 in a
  // frame of 0.02 s.
  const float speed = D / snapTime;
  // A distance of 0 skips the loop, and the steps after it still run.
  const float sign = D > 0 ? snapDistance / D : 0.0f;
  float moved = 0;
  PlaySound(false);
  while (std::fabs(moved) < D) {
    const float left = D - std::fabs(moved);
    // The clamp cuts the last step to what is left, so a long frame cannot carry the row past its
    // place.
    const float step = std::clamp(sign * speed * eng::Time::DeltaTime(), -left, left);
    for (auto& m : listCharacter)
      if (m) MoveAndScale(m->transform(), vec3(step, 0, 0));
    moved += step;
    if (std::fabs(moved) >= D) break;
    co_await eng::NextFrame{};
  }
  --snaps_;
  // A drag stops the turning even if it ends on the same character, so that case has to restart it
  // too.
  if (currentCharacter != lastCurrentCharacter || !IsRunning(rotateRoutine_)) {
    StopRotateCurrentCharacter(false);
    StartRotateCurrentCharacter();
  }
  UpdateArrows(char_index);
}

eng::Routine CharacterScroller::SnapAndRotateCircleVer() {
  ++snaps_;
  // Fixed once at the start, so the ring heads for the step nearest to where it was released.
  const float target = RoundEven(currentAngle / characterAngleSpace) * characterAngleSpace;
  PlaySound(false);
  while (std::fabs(currentAngle - target) > 0.01f) {
    // Each step is a share of the remaining angle, so the ring slows as it arrives and the loop
    // ends within 0.01 rad. With 8 characters, snapTime 0.5 and 0.2 rad to go, a frame of 0.02 s
    // adds about 0.063.
    currentAngle = WrapAngle(currentAngle + eng::Time::DeltaTime() * ((target - currentAngle) / snapTime * 10) *
                                                characterAngleSpace);
    for (size_t i = 0; i < listCharacter.size(); ++i)
      if (listCharacter[i]) MoveAndScaleCircleVer(listCharacter[i]->transform(), vec3(0.0f), int(i));
    co_await eng::NextFrame{};
  }
  --snaps_;
  if (currentCharacter != lastCurrentCharacter || !IsRunning(rotateRoutine_)) {
    StopRotateCurrentCharacter(false);
    StartRotateCurrentCharacter();
  }
}

void CharacterScroller::SnapInc() {
  int j = 0;
  eng::GameObject* next = FindCharacterNearestToCenter(1, j);
  if (!next) return;  // no neighbour on that side
  lastCurrentCharacter = currentCharacter;
  // Has to come before currentCharacter changes, since it turns back whichever model is current.
  StopRotateCurrentCharacter(true);
  currentCharacter = next;
  // Higher indexes stand to the right, so the row moves left to bring the next one in.
  StartRoutine(SnapAndRotate(-8, j));
}

void CharacterScroller::SnapDec() {
  eng::LogInfo("SnapDec");
  int j = 0;
  eng::GameObject* prev = FindCharacterNearestToCenter(-1, j);
  if (!prev) return;
  lastCurrentCharacter = currentCharacter;
  StopRotateCurrentCharacter(true);
  currentCharacter = prev;
  StartRoutine(SnapAndRotate(8, j));
}

void CharacterScroller::StartRotateCurrentCharacter() {
  // The old routine is stopped first; two at once would add up their turning.
  if (rotateRoutine_) StopRoutine(rotateRoutine_);
  isCurrentCharacterRotating = false;
  if (currentCharacter) {
    rotateRoutine_ = StartRoutine(CRRotateCharacter(currentCharacter));
    isCurrentCharacterRotating = true;
  }
}

void CharacterScroller::StopRotateCurrentCharacter(bool resetRotation) {
  if (rotateRoutine_) StopRoutine(rotateRoutine_);
  isCurrentCharacterRotating = false;
  if (resetRotation && currentCharacter) StartRoutine(CRResetCharacterRotation(currentCharacter));
}

// The reference is taken by value, so the routine keeps to its own model after currentCharacter
// moves on. It runs until it is stopped or the model is gone.
eng::Routine CharacterScroller::CRRotateCharacter(eng::Ref<eng::GameObject> charTf) {
  for (;;) {
    if (!charTf) co_return;
    charTf->transform().Rotate(vec3(0, rotateSpeed * eng::Time::DeltaTime(), 0));
    co_await eng::NextFrame{};
  }
}

eng::Routine CharacterScroller::CRResetCharacterRotation(eng::Ref<eng::GameObject> charTf) {
  if (!charTf) co_return;
  const vec3 start = charTf->transform().EulerAngles();
  const vec3 end = originalRotation;
  // The y difference alone sets the duration, and x and z follow at the same fraction: 90 degrees
  // at a speed of 180 take 0.5 s.
  const float time = std::fabs(end.y - start.y) / resetRotateSpeed;
  float elapsed = 0;
  for (;;) {
    // Tested again on every pass, since the model can be destroyed while the routine waits.
    if (!charTf) co_return;
    const float t = time > 0 ? std::clamp(elapsed / time, 0.0f, 1.0f) : 1.0f;
    charTf->transform().SetRotation(eng::Euler(eng::LerpUnclamped(start.x, end.x, t),
                                               eng::LerpUnclamped(start.y, end.y, t),
                                               eng::LerpUnclamped(start.z, end.z, t)));
    // Tested after the rotation is set, so the last pass leaves the model exactly at the original
    // rotation.
    if (elapsed >= time) co_return;
    co_await eng::NextFrame{};
    elapsed += eng::Time::DeltaTime();
  }
}

// --- buttons -------------------------------------------------------------------------

void CharacterScroller::UnlockCharacter() {
  Character* rec = CurrentRecord();
  if (!rec) return;
  // Read before Unlock, which also returns true for a character already owned; the event is raised
  // only for a new unlock.
  const bool wasUnlocked = rec->IsUnlocked();
  if (!rec->Unlock()) return;
  Show(unlockButton, false);
  Show(selectButon, true);
  PlaySound(true);
  if (!wasUnlocked) CharacterUnlocked.Raise(*rec);
}

void CharacterScroller::SelectCharacter() {
  Character* rec = CurrentRecord();
  if (!rec) return;
  eng::LogInfo("Replace Mesh here");
  const int index = rec->characterSequenceNumber;
  // Compared before the new index is set below, so the hook runs only when the choice really
  // changes.
  if (index != CharacterManager::CurrentCharacterIndex() && HideContinueButton) HideContinueButton();
  CharacterManager::SetCurrentCharacterIndex(index);
  if (PlayerController* pc = GetWorld().FindObjectOfType<PlayerController>()) pc->CharReset();
  CharacterSelected.Raise(index);
}
