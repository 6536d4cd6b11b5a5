/*
 * Runs tweens out of a pool of reusable slots. The makers in Tween pack their arguments into a
 * request, and Start puts it in a slot and returns a handle made of the slot's index and
 * generation. Each Frame advances the live slots, eases the progress and lets Apply write the
 * value to the transform or pass it to the setter. Handle calls look the slot up again through
 * Find, so they do nothing once the generation has changed. While a setter runs, updating_ names
 * its slot, which must not be freed until the setter returns.
 */
#include "engine/tween/tween.h"

#include <cmath>

#include "engine/app/log.h"

namespace eng {
namespace {

// Generations are unique for the run, so a handle never matches a later tween, even
// one in another world.
uint32_t gNextGen = 0;
uint32_t NextGen() {
  // Zero marks a free slot and an empty handle, so the counter steps over it when it wraps.
  if (++gNextGen == 0) ++gNextGen;
  return gNextGen;
}

TweenSystem* SystemOrNull() {
  World* w = World::CurrentOrNull();
  if (!w) {
    LogError("tween made with no world");
    return nullptr;
  }
  return &w->GetSystem<TweenSystem>();
}

vec4 FromQuat(const quat& q) { return vec4(q.x, q.y, q.z, q.w); }
// The quat constructor takes w first, while the vec4 form keeps it last; mixing up the two orders
// would give a different rotation.
quat ToQuat(const vec4& v) { return quat(v.w, v.x, v.y, v.z); }

// The start value passed here is just a placeholder: Begin overwrites it with what the transform
// holds at that moment. With no world the result is an empty handle, on which chained options do
// nothing.
TweenHandle StartTransform(TweenSystem::Kind kind, Transform& t, vec4 to, int axis, float seconds) {
  TweenSystem* sys = SystemOrNull();
  if (!sys) return {};
  TweenSystem::Request req{kind, t.gameObject(), vec4(0), to, axis, seconds};
  return sys->Start(req);
}

}  // namespace

// --- handle ----------------------------------------------------------------------

bool TweenHandle::IsRunning() const {
  TweenSystem* sys = TweenSystem::Current();
  if (!sys) return false;
  TweenSystem::Slot* s = sys->Find(index_, gen_);
  return s && !s->kill && s->target;
}

void TweenHandle::Stop() {
  TweenSystem* sys = TweenSystem::Current();
  if (!sys) return;
  TweenSystem::Slot* s = sys->Find(index_, gen_);
  if (!s) return;
  // Freeing the slot here would destroy the callable that is still executing. The flag makes Frame
  // free it after the setter returns, and IsRunning already reports false in the meantime.
  if (int32_t(index_) == sys->updating_) s->kill = true;  // its own setter stopped it
  else sys->Free(index_);
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (TweenSystem* sys = TweenSystem::Current())
    if (auto* s = sys->Find(index_, gen_)) s->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::SetRealTime(bool realTime) {
  if (TweenSystem* sys = TweenSystem::Current())
    if (auto* s = sys->Find(index_, gen_)) s->realTime = realTime;
  return *this;
}

TweenHandle& TweenHandle::SetSnapping(bool snapping) {
  if (TweenSystem* sys = TweenSystem::Current())
    if (auto* s = sys->Find(index_, gen_)) s->snapping = snapping;
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (TweenSystem* sys = TweenSystem::Current())
    if (auto* s = sys->Find(index_, gen_)) {
      // The delay counts from when the tween was made, not from this call: with 0.2 s elapsed,
      // SetDelay(0.5f) holds it for another 0.3 s.
      s->delay = seconds > 0 ? seconds : 0;
      // A transform tween takes its start value when the delay is over.
      if (s->delay > 0 && s->elapsed <= 0 && s->kind < TweenSystem::Kind::Float) s->begun = false;
    }
  return *this;
}

TweenHandle& TweenHandle::OnComplete(SmallFunction<void()> fn) {
  if (TweenSystem* sys = TweenSystem::Current())
    if (auto* s = sys->Find(index_, gen_)) s->onComplete = std::move(fn);
  return *this;
}

// --- makers ----------------------------------------------------------------------

using K = TweenSystem::Kind;

TweenHandle Tween::MoveTo(Transform& t, vec3 target, float seconds) {
  return StartTransform(K::Position, t, vec4(target, 0), 0, seconds);
}
TweenHandle Tween::MoveLocal(Transform& t, vec3 target, float seconds) {
  return StartTransform(K::LocalPosition, t, vec4(target, 0), 0, seconds);
}
TweenHandle Tween::MoveX(Transform& t, float x, float seconds) {
  // The single number fills all four components; Apply reads x and uses the axis argument to pick
  // which coordinate to write.
  return StartTransform(K::PositionAxis, t, vec4(x), 0, seconds);
}
TweenHandle Tween::MoveY(Transform& t, float y, float seconds) {
  return StartTransform(K::PositionAxis, t, vec4(y), 1, seconds);
}
TweenHandle Tween::MoveZ(Transform& t, float z, float seconds) {
  return StartTransform(K::PositionAxis, t, vec4(z), 2, seconds);
}
TweenHandle Tween::MoveLocalX(Transform& t, float x, float seconds) {
  return StartTransform(K::LocalPositionAxis, t, vec4(x), 0, seconds);
}
TweenHandle Tween::MoveLocalY(Transform& t, float y, float seconds) {
  return StartTransform(K::LocalPositionAxis, t, vec4(y), 1, seconds);
}
TweenHandle Tween::MoveLocalZ(Transform& t, float z, float seconds) {
  return StartTransform(K::LocalPositionAxis, t, vec4(z), 2, seconds);
}
TweenHandle Tween::RotateTo(Transform& t, quat target, float seconds) {
  return StartTransform(K::Rotation, t, FromQuat(target), 0, seconds);
}
TweenHandle Tween::RotateLocal(Transform& t, quat target, float seconds) {
  return StartTransform(K::LocalRotation, t, FromQuat(target), 0, seconds);
}
TweenHandle Tween::ScaleTo(Transform& t, vec3 target, float seconds) {
  return StartTransform(K::Scale, t, vec4(target, 0), 0, seconds);
}
TweenHandle Tween::ScaleTo(Transform& t, float uniform, float seconds) {
  return StartTransform(K::Scale, t, vec4(vec3(uniform), 0), 0, seconds);
}
TweenHandle Tween::ScaleX(Transform& t, float x, float seconds) {
  return StartTransform(K::ScaleAxis, t, vec4(x), 0, seconds);
}
TweenHandle Tween::ScaleY(Transform& t, float y, float seconds) {
  return StartTransform(K::ScaleAxis, t, vec4(y), 1, seconds);
}
TweenHandle Tween::ScaleZ(Transform& t, float z, float seconds) {
  return StartTransform(K::ScaleAxis, t, vec4(z), 2, seconds);
}

TweenHandle Tween::Float(GameObject* owner, float from, float to, float seconds,
                         SmallFunction<void(float)> setter) {
  TweenSystem* sys = SystemOrNull();
  if (!sys) return {};
  return sys->Start({K::Float, owner, vec4(from), vec4(to), 0, seconds}, std::move(setter));
}
TweenHandle Tween::Vec2(GameObject* owner, vec2 from, vec2 to, float seconds, SmallFunction<void(vec2)> setter) {
  TweenSystem* sys = SystemOrNull();
  if (!sys) return {};
  return sys->Start({K::Vec2, owner, vec4(from, 0, 0), vec4(to, 0, 0), 0, seconds}, {}, std::move(setter));
}
TweenHandle Tween::Colour(GameObject* owner, vec4 from, vec4 to, float seconds, SmallFunction<void(vec4)> setter) {
  TweenSystem* sys = SystemOrNull();
  if (!sys) return {};
  return sys->Start({K::Colour, owner, from, to, 0, seconds}, {}, {}, std::move(setter));
}

// --- system ----------------------------------------------------------------------

TweenSystem::TweenSystem() {
  // Room for 64 chunks of 128 slots, so the chunk list itself does not grow before 8192 slots are
  // in use.
  chunks_.reserve(64);
  current_ = this;
}

TweenSystem::~TweenSystem() {
  // If a newer system has already taken over as current, destroying this one must not clear it.
  if (current_ == this) current_ = nullptr;
}

TweenSystem::Slot* TweenSystem::Find(uint32_t index, uint32_t gen) {
  // A default handle has index 0 and generation 0, which would otherwise match slot 0 whenever
  // that slot is free.
  if (!gen || index >= used_) return nullptr;
  Slot& s = At(index);
  return s.gen == gen ? &s : nullptr;
}

TweenHandle TweenSystem::Start(const Request& req, SmallFunction<void(float)> f, SmallFunction<void(vec2)> f2,
                               SmallFunction<void(vec4)> f4) {
  if (!req.target || req.target->IsDestroying()) {
    LogError("tween not started: it needs a target that is not being destroyed");
    return {};
  }
  const bool setter = req.kind >= Kind::Float;
  if (setter && !f && !f2 && !f4) {
    LogError("tween not started on '%s': no setter", req.target->Name().c_str());
    return {};
  }
  // Ended slots are reused before new ones are handed out. With one full chunk used_ is 128, so a
  // second chunk is added and index 128 becomes its first slot.
  uint32_t i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    if (used_ == chunks_.size() * kChunk) {
      chunks_.emplace_back(new Slot[kChunk]);
      free_.reserve(chunks_.size() * kChunk);  // so ending a tween never grows it
    }
    i = used_++;
  }
  Slot& s = At(i);
  s.gen = NextGen();
  s.kind = req.kind;
  s.ease = kDefaultEase;
  s.realTime = s.snapping = s.kill = false;
  s.axis = req.axis;
  s.target = req.target;
  s.from = req.from;
  s.to = req.to;
  s.seconds = req.seconds > 0 ? req.seconds : 0;  // NaN too
  s.delay = s.elapsed = 0;
  s.madeInFrame = Time::FrameCount();
  s.setFloat = std::move(f);
  s.setVec2 = std::move(f2);
  s.setVec4 = std::move(f4);
  s.onComplete.Reset();
  // Setter tweens already have their start value. Transform tweens read theirs now, and a delay
  // set before any time has passed clears begun so that it is read again later.
  s.begun = setter;
  if (!setter) Begin(s);
  ++running_;
  return TweenHandle(i, s.gen);
}

void TweenSystem::Free(uint32_t i) {
  Slot& s = At(i);
  // Freeing twice must do nothing: a second entry in free_ would hand the same slot to two tweens.
  if (!s.gen) return;
  // Cleared before the callables are destroyed, so handles stop matching first; the index goes
  // back on the free list last, once the slot is empty.
  s.gen = 0;
  s.target.Reset();
  s.setFloat.Reset();
  s.setVec2.Reset();
  s.setVec4.Reset();
  s.onComplete.Reset();
  free_.push_back(i);
  --running_;
}

void TweenSystem::StopAll(const GameObject* target) {
  for (uint32_t i = 0; i < used_; ++i) {
    Slot& s = At(i);
    if (!s.gen || s.target.Get() != target) continue;
    if (int32_t(i) == updating_) s.kill = true;
    else Free(i);
  }
}

vec4 TweenSystem::Current(Slot& s) {
  Transform& t = s.target->transform();
  switch (s.kind) {
    case Kind::Position: return vec4(t.Position(), 0);
    case Kind::LocalPosition: return vec4(t.LocalPosition(), 0);
    case Kind::PositionAxis: return vec4(t.Position()[s.axis]);
    case Kind::LocalPositionAxis: return vec4(t.LocalPosition()[s.axis]);
    case Kind::Rotation: return FromQuat(t.Rotation());
    case Kind::LocalRotation: return FromQuat(t.LocalRotation());
    case Kind::Scale: return vec4(t.LocalScale(), 0);
    case Kind::ScaleAxis: return vec4(t.LocalScale()[s.axis]);
    default: return s.from;
  }
}

void TweenSystem::Begin(Slot& s) {
  s.begun = true;
  s.from = Current(s);
  if (s.kind == Kind::Rotation || s.kind == Kind::LocalRotation) {
    // Any four numbers may come in as a target: use the rotation they stand for, or
    // stay put when they stand for none.
    const float len = glm::length(s.to);
    // Dividing by the length makes a unit quaternion: (0, 0, 0, 2) becomes (0, 0, 0, 1). A zero,
    // infinite or NaN length takes the start rotation as the target.
    s.to = std::isfinite(len) && len > 1e-12f ? s.to / len : s.from;
    // A quaternion and its negative are the same rotation. From (0, 0, 0, 1) to (0, 0, 0, -1) the
    // dot product is -1, so the target is flipped and no turn is made.
    if (glm::dot(s.from, s.to) < 0) s.to = -s.to;  // the shorter arc
  }
}

void TweenSystem::Apply(Slot& s, float e, bool end) {
  vec4 v;
  const bool rotation = s.kind == Kind::Rotation || s.kind == Kind::LocalRotation;
  // The end value is copied rather than computed, because from + (to - from) can miss it by a
  // rounding error.
  if (end) v = s.to;
  else if (rotation) v = FromQuat(glm::normalize(glm::slerp(ToQuat(s.from), ToQuat(s.to), e)));
  else v = s.from + (s.to - s.from) * e;
  // From 0 to 10 at eased progress 0.26 the value 2.6 becomes 3. Rotations are left out because
  // whole-number components would no longer describe the turn.
  if (s.snapping && !rotation) v = vec4(Round(v.x), Round(v.y), Round(v.z), Round(v.w));

  GameObject* go = s.target.Get();
  if (!go) return;
  Transform& t = go->transform();
  switch (s.kind) {
    case Kind::Position: t.SetPosition(vec3(v)); break;
    case Kind::LocalPosition: t.SetLocalPosition(vec3(v)); break;
    case Kind::PositionAxis: {
      // The position is read afresh on each update and one coordinate replaced, so tweens on
      // different axes of the same transform can run together.
      vec3 p = t.Position();
      p[s.axis] = v.x;
      t.SetPosition(p);
      break;
    }
    case Kind::LocalPositionAxis: {
      vec3 p = t.LocalPosition();
      p[s.axis] = v.x;
      t.SetLocalPosition(p);
      break;
    }
    case Kind::Rotation: t.SetRotation(ToQuat(v)); break;
    case Kind::LocalRotation: t.SetLocalRotation(ToQuat(v)); break;
    case Kind::Scale: t.SetLocalScale(vec3(v)); break;
    case Kind::ScaleAxis: {
      vec3 sc = t.LocalScale();
      sc[s.axis] = v.x;
      t.SetLocalScale(sc);
      break;
    }
    case Kind::Float: s.setFloat(v.x); break;
    case Kind::Vec2: s.setVec2(vec2(v)); break;
    case Kind::Colour: s.setVec4(v); break;
  }
}

void TweenSystem::Frame(float dt) {
  const float real = Time::RealDeltaTime();
  const uint64_t frame = Time::FrameCount();
  // Tweens made by a setter or a completion call during this pass wait for the next
  // frame (their madeInFrame is this frame), so the pass may safely see them.
  for (uint32_t i = 0; i < used_; ++i) {
    Slot& s = At(i);
    if (!s.gen || s.madeInFrame == frame) continue;
    if (!s.target) {
      Free(i);  // its target is gone
      continue;
    }
    s.elapsed += s.realTime ? real : dt;
    if (s.elapsed < s.delay) continue;
    if (!s.begun) Begin(s);
    // Time beyond the delay is kept: with a 0.1 s delay and 0.04 s frames, the third frame reaches
    // 0.12 s and starts 0.02 s into the run.
    const double run = s.elapsed - s.delay;
    // A microsecond of slack, so ten frames of 0.01 s end a 0.1 s tween.
    const bool end = !(s.seconds > 0) || run + 1e-6 >= s.seconds;
    updating_ = int32_t(i);
    Apply(s, end ? 1.0f : Evaluate(s.ease, float(run / s.seconds)), end);
    updating_ = -1;
    // The setter may have stopped its own tween or destroyed the target. Either one skips the
    // completion call, even when this was the last update.
    if (s.kill || !s.target) {
      Free(i);
      continue;
    }
    if (end) {
      // Moved out first because Free clears it. By the time it runs the slot is free, so it may
      // start another tween, even in this same slot.
      SmallFunction<void()> done = std::move(s.onComplete);
      Free(i);
      if (done) done();
    }
  }
}

}  // namespace eng
