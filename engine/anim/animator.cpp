/*
 * Plays a state machine of clips and writes the result to transforms and component properties. The
 * controller holds states, parameters and transitions, which refer to each other by index; each
 * animator keeps its own parameter values, times and blend. Each frame Advance moves time on,
 * tries the transitions and gives Apply a recipe of states and times to sample. If the clips move
 * transforms only, the recipe is put off until Settle works it out; otherwise the pose is written
 * at once. Whatever replaces the bindings or ends the animator must settle first, because the
 * recipe refers to them.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/app/log.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace eng {

namespace {
const std::string kNoState;
// The quaternion constructor takes w first, while the vec4 form keeps w last.
quat VecToQuat(const vec4& v) { return quat(v.w, v.x, v.y, v.z); }
vec4 QuatToVec(const quat& q) { return vec4(q.x, q.y, q.z, q.w); }
}  // namespace

// --- controller ------------------------------------------------------------------------

int AnimatorController::AddParameter(std::string name, AnimatorParameterType type, float defaultValue) {
  // The index returned belongs to the first parameter, whose type and default stay whatever this
  // call asked for.
  if (int i = FindParameter(name); i >= 0) {
    LogWarning("animator parameter '%s' added twice; the first one stays", name.c_str());
    return i;
  }
  // A trigger starts unset even if a default is passed, so none can fire before it is set.
  parameters_.push_back({std::move(name), type, type == AnimatorParameterType::Trigger ? 0.0f : defaultValue});
  return int(parameters_.size() - 1);
}

int AnimatorController::AddState(std::string name, std::shared_ptr<const AnimationClip> clip, float speed) {
  if (int i = FindState(name); i >= 0) {
    LogWarning("animator state '%s' added twice; the first one stays", name.c_str());
    return i;
  }
  // A speed that is not finite would spoil the state's time for good, so it becomes 1.
  states_.push_back({std::move(name), std::move(clip), std::isfinite(speed) ? speed : 1.0f});
  // The first state added is where animators start, until SetDefaultState names another.
  if (defaultState_ < 0) defaultState_ = 0;
  return int(states_.size() - 1);
}

void AnimatorController::SetDefaultState(std::string_view name) {
  const int i = FindState(name);
  if (i < 0) LogWarning("animator: no state '%.*s' to start in", int(name.size()), name.data());
  else defaultState_ = i;
}

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return int(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return int(i);
  return -1;
}

AnimatorController::TransitionBuilder AnimatorController::Add(int from, std::string_view to) {
  AnimatorTransition t;
  t.from = from;
  // The name is resolved here and now, so a state must be added before the transitions that lead
  // to it.
  t.to = FindState(to);
  if (t.to < 0) {
    LogError("animator: transition to unknown state '%.*s' will never be taken", int(to.size()), to.data());
    // Kept so the builder calls still work; a failing condition disables it.
    t.to = 0;
    t.conditions.push_back({-1, ConditionMode::If, 0});
  }
  transitions_.push_back(std::move(t));
  // The builder keeps an index, not a pointer: adding another transition can move the vector's
  // elements.
  return TransitionBuilder(*this, transitions_.size() - 1);
}

AnimatorController::TransitionBuilder AnimatorController::AddTransition(std::string_view from, std::string_view to) {
  const int f = FindState(from);
  if (f < 0) {
    LogError("animator: transition from unknown state '%.*s' will never be taken", int(from.size()), from.data());
    auto b = Add(-1, to);
    // Add was given -1, which means any state. This condition on parameter -1 can never hold, and
    // without it the transition could fire from everywhere.
    transitions_.back().conditions.push_back({-1, ConditionMode::If, 0});
    return b;
  }
  return Add(f, to);
}

AnimatorController::TransitionBuilder AnimatorController::AddAnyStateTransition(std::string_view to) {
  // Here -1 is meant: Advance tries these whatever the current state is.
  return Add(-1, to);
}

AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::Add(std::string_view param,
                                                                                  ConditionMode mode, float v) {
  const int p = c_.FindParameter(param);
  if (p < 0)
    LogError("animator: condition on unknown parameter '%.*s' never holds", int(param.size()), param.data());
  // An unknown parameter is stored as -1. ConditionsHold then fails, so a misspelt name blocks the
  // transition instead of freeing it.
  c_.transitions_[i_].conditions.push_back({p, mode, v});
  return *this;
}

AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::ExitTime(float normalized) {
  auto& t = c_.transitions_[i_];
  // NaN or infinity switches the exit time off; a negative one is raised to 0.
  t.hasExitTime = std::isfinite(normalized);
  t.exitTime = t.hasExitTime ? std::max(normalized, 0.0f) : 1.0f;
  return *this;
}

AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::Duration(float seconds) {
  // Zero makes the transition instant, and so do negative and non-finite values.
  c_.transitions_[i_].duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
  return *this;
}

AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::CanTransitionToSelf(bool yes) {
  c_.transitions_[i_].canTransitionToSelf = yes;
  return *this;
}

// --- animator: parameters ----------------------------------------------------------------

Animator::Animator(const Animator& o)
    : Component(o),
      speed(o.speed),
      updateMode(o.updateMode),
      controller_(o.controller_),
      params_(o.params_),
      stateSpeeds_(o.stateSpeeds_),
      current_(o.current_),
      next_(o.next_),
      time_(o.time_),
      nextTime_(o.nextTime_),
      blendElapsed_(o.blendElapsed_),
      blendDuration_(o.blendDuration_) {}

// A pose still put off has already been announced to its transforms, so it is written before the
// animator goes.
Animator::~Animator() { Settle(); }

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  // Has to come first: the put-off recipe holds state indices that only make sense with the old
  // controller and its bindings.
  Settle();
  controller_ = std::move(c);
  params_.clear();
  stateSpeeds_.clear();
  // With -1 here and bound_ false, the next Advance binds again and enters the new default state.
  current_ = next_ = -1;
  bound_ = false;
}

void Animator::Warn(std::string_view what, std::string_view name) const {
  if (warned_) return;  // once per animator: the game sets some parameters every frame
  // One flag serves all warnings, so after the first a different mistake is silent too.
  warned_ = true;
  LogWarning("animator on '%s': %.*s '%.*s'", gameObject() ? gameObject()->Name().c_str() : "?",
             int(what.size()), what.data(), int(name.size()), name.data());
}

int Animator::Param(std::string_view name, AnimatorParameterType type) const {
  if (!controller_) {
    Warn("no controller for parameter", name);
    return -1;
  }
  const int i = controller_->FindParameter(name);
  if (i < 0) {
    Warn("no parameter", name);
    return -1;
  }
  // Types must match exactly: SetFloat on an Int parameter warns and changes nothing.
  if (controller_->Parameters()[size_t(i)].type != type) {
    Warn("parameter of another type", name);
    return -1;
  }
  // Values are filled from the defaults on first use. If the controller has gained parameters
  // since, all are filled again and values set earlier are lost. The const_cast is there because
  // the const getters come through here too.
  if (params_.size() != controller_->Parameters().size()) {
    auto& self = const_cast<Animator&>(*this);
    self.params_.clear();
    for (const auto& p : controller_->Parameters()) self.params_.push_back(p.defaultValue);
  }
  return i;
}

void Animator::SetBool(std::string_view n, bool v) {
  if (int i = Param(n, AnimatorParameterType::Bool); i >= 0) params_[size_t(i)] = v ? 1.0f : 0.0f;
}
void Animator::SetFloat(std::string_view n, float v) {
  if (int i = Param(n, AnimatorParameterType::Float); i >= 0) params_[size_t(i)] = v;
}
void Animator::SetInteger(std::string_view n, int v) {
  // All types share one float array; a float holds whole numbers exactly up to 16777216.
  if (int i = Param(n, AnimatorParameterType::Int); i >= 0) params_[size_t(i)] = float(v);
}
void Animator::SetTrigger(std::string_view n) {
  // Stays set until a transition that tests it is taken or ResetTrigger clears it, so it may be
  // set well before it is used.
  if (int i = Param(n, AnimatorParameterType::Trigger); i >= 0) params_[size_t(i)] = 1.0f;
}
void Animator::ResetTrigger(std::string_view n) {
  if (int i = Param(n, AnimatorParameterType::Trigger); i >= 0) params_[size_t(i)] = 0.0f;
}
bool Animator::GetBool(std::string_view n) const {
  const int i = Param(n, AnimatorParameterType::Bool);
  return i >= 0 && params_[size_t(i)] != 0;
}
float Animator::GetFloat(std::string_view n) const {
  const int i = Param(n, AnimatorParameterType::Float);
  return i >= 0 ? params_[size_t(i)] : 0.0f;
}
int Animator::GetInteger(std::string_view n) const {
  const int i = Param(n, AnimatorParameterType::Int);
  return i >= 0 ? int(std::lround(params_[size_t(i)])) : 0;
}

// --- animator: state ---------------------------------------------------------------------

const std::string& Animator::GetCurrentStateName() const {
  if (!controller_) return kNoState;
  // Before the first Advance no state has been entered, and the default one is reported.
  const int s = current_ >= 0 ? current_ : controller_->DefaultState();
  return s >= 0 ? controller_->States()[size_t(s)].name : kNoState;
}

const std::string& Animator::GetNextStateName() const {
  return controller_ && next_ >= 0 ? controller_->States()[size_t(next_)].name : kNoState;
}

bool Animator::IsInState(std::string_view name) const {
  const std::string& n = GetCurrentStateName();
  // The test for an empty name keeps "no state" from matching a question about "".
  return !n.empty() && n == name;
}

float Animator::StateLength(int state) const {
  const auto& clip = controller_->States()[size_t(state)].clip;
  // A state without a clip, or with an empty one, counts as 1 second long, so normalised times
  // never divide by zero.
  return clip && clip->Length() > 0 ? clip->Length() : 1.0f;
}

float Animator::GetNormalizedTime() const {
  if (!controller_ || current_ < 0) return 0.0f;
  // Not wrapped on a loop: 5 s into a 2 s clip gives 2.5. ExitReached relies on the whole part to
  // count loops.
  return time_ / StateLength(current_);
}

void Animator::Enter(int state, float normalizedTime) {
  // Without values every condition would fail in ConditionsHold, so they are filled from the
  // defaults if nothing has set one yet.
  if (params_.size() != controller_->Parameters().size()) {
    params_.clear();
    for (const auto& p : controller_->Parameters()) params_.push_back(p.defaultValue);
  }
  current_ = state;
  // Entering a state drops any blend under way.
  next_ = -1;
  entered_ = true;
  // A start of 0.5 in a 2 s clip puts the time at 1 s.
  time_ = (std::isfinite(normalizedTime) ? normalizedTime : 0.0f) * StateLength(state);
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  if (layer > 0) {
    Warn("only layer 0 exists; Play ignored for state", state);
    return;
  }
  const int s = controller_ ? controller_->FindState(state) : -1;
  if (s < 0) {
    Warn("no state to play", state);
    return;
  }
  // Restarts the state even if it is already playing; the pose follows at the next Advance.
  Enter(s, normalizedTime);
}

void Animator::CrossFade(std::string_view state, float seconds, float normalizedTime) {
  const int s = controller_ ? controller_->FindState(state) : -1;
  if (s < 0) {
    Warn("no state to cross-fade to", state);
    return;
  }
  // With no current state there is nothing to fade from. Written as !(seconds > 0) so that NaN
  // cuts straight over too.
  if (current_ < 0 || !(seconds > 0)) {
    Enter(s, normalizedTime);
    return;
  }
  // During another fade this replaces its target, and the blend starts again at 0 from the current
  // state.
  next_ = s;
  nextTime_ = (std::isfinite(normalizedTime) ? normalizedTime : 0.0f) * StateLength(s);
  blendElapsed_ = 0;
  blendDuration_ = seconds;
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  // All conditions must hold. With none the answer is true, which leaves the choice to the exit
  // time.
  for (const AnimatorCondition& c : t.conditions) {
    if (c.parameter < 0 || size_t(c.parameter) >= params_.size()) return false;
    const float v = params_[size_t(c.parameter)];
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If: ok = v != 0; break;
      case ConditionMode::IfNot: ok = v == 0; break;
      case ConditionMode::Greater: ok = v > c.threshold; break;
      case ConditionMode::Less: ok = v < c.threshold; break;
      // An exact comparison, suited to whole numbers rather than computed fractions.
      case ConditionMode::Equals: ok = v == c.threshold; break;
      case ConditionMode::NotEqual: ok = v != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Did the source state's normalised time pass the exit point during this step?
// Below 1 on a looping state the point comes round every loop: e, 1 + e, 2 + e, ...
bool Animator::ExitReached(const AnimatorTransition& t, float prevNorm, float norm) const {
  if (!t.hasExitTime) return true;
  const auto& clip = controller_->States()[size_t(current_)].clip;
  const float e = t.exitTime;
  if (clip && clip->Loop() && e < 1.0f) {
    // With e = 0.25, going from 1.2 to 1.3 gives k = floor(1.05) = 1, and the point 1.25 lies
    // after 1.2, so it was passed. From 1.3 to 1.4 the point is again 1.25, already behind.
    const float k = std::floor(norm - e);  // the last exit point at or before norm
    return k >= 0 && e + k > prevNorm;
  }
  // Passed once only. An exit time of 1 or more on a looping state also comes here, so it is met
  // at that one moment and not on later loops.
  return prevNorm < e && norm >= e;
}

void Animator::Start(const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions)  // a trigger is spent by the transition it fires
    if (c.parameter >= 0 && controller_->Parameters()[size_t(c.parameter)].type == AnimatorParameterType::Trigger)
      params_[size_t(c.parameter)] = 0;
  if (t.duration <= 0) {
    Enter(t.to, 0);
    return;
  }
  // The old state stays current and goes on playing while the new one runs from its start; Advance
  // swaps them when the blend is over.
  next_ = t.to;
  nextTime_ = 0;
  blendElapsed_ = 0;
  blendDuration_ = t.duration;
}

// --- animator: evaluation ----------------------------------------------------------------

void Animator::Bind() {
  Settle();  // what was put off belongs to the old targets
  bound_ = true;
  bindings_.clear();
  slots_.clear();
  if (!controller_) return;
  GameObject* self = gameObject();
  const auto& states = controller_->States();
  slots_.resize(states.size());
  for (size_t s = 0; s < states.size(); ++s) {
    const auto& clip = states[s].clip;
    if (!clip) continue;
    const auto& tracks = clip->Tracks();
    // A track stays at -1 when its target is not found, and SampleInto skips it.
    slots_[s].assign(tracks.size(), -1);
    for (size_t k = 0; k < tracks.size(); ++k) {
      const AnimationTrack& tr = tracks[k];
      // An empty path means the animator's own object. Paths are looked up only while binding, so
      // a child added later is not animated until the next Bind.
      Transform* tf = tr.path.empty() ? &self->transform() : self->transform().Find(tr.path);
      if (!tf) {
        LogWarning("clip '%s' on '%s': no child '%s'", clip->Name().c_str(), self->Name().c_str(), tr.path.c_str());
        continue;
      }
      GameObject* target = tf->gameObject();
      Component* comp = nullptr;
      if (tr.kind == TrackKind::Property) {
        comp = tr.property->find(*target);
        if (!comp) {
          LogWarning("clip '%s' on '%s': '%s' has nothing with '%s'", clip->Name().c_str(), self->Name().c_str(),
                     tr.path.c_str(), tr.property->name.c_str());
          continue;
        }
      }
      // One binding per animated value, shared by every state that moves it.
      int found = -1;
      for (size_t b = 0; b < bindings_.size(); ++b) {
        const Binding& x = bindings_[b];
        // Property tracks must agree on both component and property, or two different values of
        // one object would share a binding.
        if (x.kind == tr.kind && x.target.Get() == target &&
            (tr.kind != TrackKind::Property || (x.component.Get() == comp && x.property == tr.property.get()))) {
          found = int(b);
          break;
        }
      }
      if (found < 0) {
        Binding nb;
        nb.target = target;
        nb.kind = tr.kind;
        switch (tr.kind) {
          // The rest value is what the object had when bound. Pose blends from it when only the
          // incoming state moves the value.
          case TrackKind::Position: nb.rest = vec4(tf->LocalPosition(), 0); break;
          case TrackKind::Rotation: nb.rest = QuatToVec(tf->LocalRotation()); break;
          case TrackKind::Scale: nb.rest = vec4(tf->LocalScale(), 0); break;
          case TrackKind::Property:
            nb.component = comp;
            nb.property = tr.property.get();
            nb.rest = tr.property->get(*comp);
            break;
        }
        bindings_.push_back(nb);
        found = int(bindings_.size() - 1);
      }
      slots_[s][k] = found;
    }
  }
  // Only transforms can be told of a change that is still to come. A single property binding
  // therefore makes the whole animator write every pose at once.
  deferrable_ = !bindings_.empty();
  for (const Binding& b : bindings_) deferrable_ = deferrable_ && b.kind != TrackKind::Property;
  targets_.clear();
  stateTargets_.assign(states.size(), {});
  if (!deferrable_) return;
  // Maps each binding to its object in a list without repeats: position of A, rotation of A and
  // position of B give targets A, B and the map 0, 0, 1.
  std::vector<int> targetOf(bindings_.size(), -1);
  for (size_t b = 0; b < bindings_.size(); ++b) {
    for (size_t t = 0; t < targets_.size() && targetOf[b] < 0; ++t)
      if (targets_[t].Get() == bindings_[b].target.Get()) targetOf[b] = int(t);
    if (targetOf[b] < 0) {
      targetOf[b] = int(targets_.size());
      targets_.push_back(bindings_[b].target);
    }
  }
  targetMarks_.assign(targets_.size(), 0);
  for (size_t st = 0; st < states.size(); ++st) {
    for (int k : slots_[st])
      if (k >= 0) stateTargets_[st].push_back(targetOf[size_t(k)]);
    auto& v = stateTargets_[st];
    // std::unique removes only neighbouring repeats, so the list is sorted first.
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  }
}

void Animator::SampleInto(int state, float time, bool intoB) {
  const auto& clip = controller_->States()[size_t(state)].clip;
  if (!clip) return;
  const auto& slots = slots_[size_t(state)];
  // Side a takes the current state and side b the incoming one. A later sample into the same side
  // overwrites an earlier one, which Advance uses for instant transitions.
  for (size_t k = 0; k < slots.size(); ++k) {
    if (slots[k] < 0) continue;
    Binding& b = bindings_[size_t(slots[k])];
    (intoB ? b.b : b.a) = clip->Sample(k, time);
    (intoB ? b.inB : b.inA) = true;
  }
}

void Animator::Pose(float blend, bool settling) {
  for (Binding& b : bindings_) {
    if (!b.inA && !b.inB) continue;  // values no playing state moves are left alone
    vec4 v;
    // A value the incoming state does not move keeps the current state's sample in full, with no
    // fading.
    if (!b.inB) {
      v = b.a;
    } else {
      // If only the incoming state moves the value, it starts from the rest value: rest 2, sample
      // 6 and blend 0.25 give 3.
      const vec4 from = b.inA ? b.a : b.rest;
      v = b.kind == TrackKind::Rotation ? QuatToVec(Slerp(VecToQuat(from), VecToQuat(b.b), blend))
                                        : from + (b.b - from) * blend;
    }
    // Cleared before the target is checked, so every pose starts with clean flags even for
    // destroyed objects.
    b.inA = b.inB = false;
    GameObject* go = b.target.Get();
    if (!go) continue;  // the target was destroyed
    Transform& tf = go->transform();
    switch (b.kind) {
      case TrackKind::Position: {
        const vec3 p(v);
        // DeferChange announced this change when the pose was put off, so settling hands the value
        // over through SettleLocal instead of making a new change.
        if (settling) tf.SettleLocal(this, &p, nullptr, nullptr);
        else tf.SetLocalPosition(p);
        break;
      }
      case TrackKind::Rotation: {
        // Sampled values need not be of unit length, which a rotation has to be.
        const quat q = glm::normalize(VecToQuat(v));
        if (settling) tf.SettleLocal(this, nullptr, &q, nullptr);
        else tf.SetLocalRotation(q);
        break;
      }
      case TrackKind::Scale: {
        const vec3 sc(v);
        if (settling) tf.SettleLocal(this, nullptr, nullptr, &sc);
        else tf.SetLocalScale(sc);
        break;
      }
      case TrackKind::Property:
        if (Component* c = b.component.Get()) b.property->set(*c, v);
        break;
    }
  }
}

void Animator::SetStateSpeed(std::string_view state, float s) {
  const int i = controller_ ? controller_->FindState(state) : -1;
  if (i < 0) return Warn("state", state);
  // Made on first use with 1 for each state, so the states not named keep their speed.
  if (stateSpeeds_.size() < controller_->States().size()) stateSpeeds_.resize(controller_->States().size(), 1.0f);
  // A value that is not finite stops the state, unlike in AddState, where it becomes 1.
  stateSpeeds_[size_t(i)] = std::isfinite(s) ? s : 0.0f;
}

float Animator::GetStateSpeed(std::string_view state) const {
  const int i = controller_ ? controller_->FindState(state) : -1;
  return i < 0 ? 1.0f : StateSpeed(i);
}

const std::string& Animator::DefaultClipName() const {
  static const std::string none;
  if (!controller_ || controller_->DefaultState() < 0) return none;
  const auto& clip = controller_->States()[size_t(controller_->DefaultState())].clip;
  return clip ? clip->Name() : none;
}

void Animator::Advance(float dt) {
  if (!controller_ || controller_->States().empty()) return;
  // Binding goes before the first pose, so the rest values are taken before this controller has
  // moved anything.
  if (!bound_) Bind();
  if (current_ < 0) Enter(controller_->DefaultState(), 0);
  if (!std::isfinite(dt)) dt = 0;
  // A negative speed runs time backwards; one that is not finite holds it still.
  const float step = dt * (std::isfinite(speed) ? speed : 0.0f);
  const auto& states = controller_->States();

  // A state just entered counts from a hair before its start, so an exit time equal
  // to the start time is still passed.
  const float prevNorm = GetNormalizedTime() - (entered_ ? 1e-6f : 0.0f);
  entered_ = false;
  Recipe recipe;
  // The speeds multiply: dt 0.02, animator 2, state 0.5 and this animator's own 3 advance the
  // state by 0.06 s.
  time_ += step * states[size_t(current_)].speed * StateSpeed(current_);
  if (next_ >= 0) {
    nextTime_ += step * states[size_t(next_)].speed * StateSpeed(next_);
    // Counts the size of the step, so a blend also ends when played backwards.
    blendElapsed_ += std::fabs(step);
    if (blendElapsed_ >= blendDuration_) {
      // The incoming state keeps the time it reached during the blend. No transition is tried
      // while blending or on the frame the blend ends.
      current_ = next_;
      time_ = nextTime_;
      next_ = -1;
      entered_ = true;
    }
  } else {
    const float norm = GetNormalizedTime();
    // Any-state transitions first, then the current state's, in the order made.
    for (int pass = 0; pass < 2 && next_ < 0; ++pass) {
      const int from = pass == 0 ? -1 : current_;
      const int before = current_;
      for (const AnimatorTransition& t : controller_->Transitions()) {
        if (t.from != from) continue;
        // Otherwise an any-state transition whose condition stays true would restart its own
        // target every frame.
        if (from == -1 && t.to == current_ && !t.canTransitionToSelf) continue;
        if (!ConditionsHold(t) || !ExitReached(t, prevNorm, norm)) continue;
        // Values the next state leaves alone keep the pose this state reached now
        // (a clip that ends in its rest pose must not stop one frame short of it).
        if (t.duration <= 0) recipe.Add(current_, time_, false);
        Start(t);
        // The first transition that qualifies wins, so the order in which they were added is their
        // priority.
        break;
      }
      if (current_ != before) break;  // an instant transition was taken
    }
  }

  // Comes after the sample of a state just left, so it overwrites the values both move. If the old
  // clip moves arm and leg and the new one only the arm, the leg keeps the old clip's last value.
  recipe.Add(current_, time_, false);
  float blend = 0;
  if (next_ >= 0) {
    recipe.Add(next_, nextTime_, true);
    // 0.1 s into a 0.4 s blend gives 0.25.
    blend = blendDuration_ > 0 ? Clamp01(blendElapsed_ / blendDuration_) : 1.0f;
  }
  Apply(recipe, blend);
}

void Animator::Apply(const Recipe& r, float blend) {
  if (!deferrable_) {
    for (uint8_t i = 0; i < r.count; ++i) SampleInto(r.samples[i].state, r.samples[i].time, r.samples[i].intoB);
    Pose(blend, false);
    ++posesWorkedOut_;
    return;
  }
  if (putOff_) {
    // Nobody needed the last pose. It may go unworked only if this one writes over every
    // value it would have written: every state it sampled is sampled again.
    bool covered = true;
    // If walk was put off and walk and run follow, the old pose can be dropped. If walk and run
    // were put off and only run follows, it must be settled, or values only walk moves would never
    // be written.
    for (uint8_t i = 0; i < putOffRecipe_.count && covered; ++i) {
      bool again = false;
      for (uint8_t j = 0; j < r.count; ++j) again = again || r.samples[j].state == putOffRecipe_.samples[i].state;
      covered = again;
    }
    if (covered) putOff_ = false;
    else Settle();
  }
  // The change counts now, once for each transform the pose moves (a reader compares
  // versions, it does not count them).
  if (r.count == 1) {
    // A single state's list has no repeats, so it needs no marks.
    for (int t : stateTargets_[size_t(r.samples[0].state)])
      if (GameObject* go = targets_[size_t(t)].Get()) go->transform().DeferChange(this);
  } else {
    // Two states often move the same object; the marks make sure it is told once.
    for (uint8_t i = 0; i < r.count; ++i)
      for (int t : stateTargets_[size_t(r.samples[i].state)]) targetMarks_[size_t(t)] = 1;
    for (size_t t = 0; t < targets_.size(); ++t) {
      if (!targetMarks_[t]) continue;
      // Reset here, so the marks are all 0 again for the next call.
      targetMarks_[t] = 0;
      if (GameObject* go = targets_[t].Get()) go->transform().DeferChange(this);
    }
  }
  putOffRecipe_ = r;
  putOffBlend_ = blend;
  putOff_ = true;
}

void Animator::Settle() {
  if (!putOff_) return;
  // Cleared before the work, so a call to Settle from within the pose returns at once.
  putOff_ = false;
  const Recipe& r = putOffRecipe_;
  for (uint8_t i = 0; i < r.count; ++i) SampleInto(r.samples[i].state, r.samples[i].time, r.samples[i].intoB);
  Pose(putOffBlend_, true);
  ++posesWorkedOut_;
}

void Animator::OnEnable() { GetWorld().GetSystem<AnimationSystem>().Add(this); }
void Animator::OnDisable() {
  // Once removed from the system the animator gets no more frames, so the last pose is written
  // now.
  Settle();
  if (auto* s = GetWorld().FindSystem<AnimationSystem>()) s->Remove(this);
}

// --- system ------------------------------------------------------------------------------

void AnimationSystem::Add(Animator* a) {
  // An index of 0 or more means already registered; adding twice would advance the animator twice
  // a frame.
  if (a->systemIndex_ >= 0) return;
  a->systemIndex_ = int(animators_.size());
  animators_.push_back(a);
}

void AnimationSystem::Remove(Animator* a) {
  if (a->systemIndex_ < 0) return;
  // Leaves a hole instead of erasing: the other animators' indices stay right, and Frame may be in
  // the middle of its loop when one is disabled.
  animators_[size_t(a->systemIndex_)] = nullptr;
  a->systemIndex_ = -1;
  holes_ = true;
}

void AnimationSystem::Frame(float dt) {
  // Animators on unscaled time use the real frame time, capped so that a long stall does not make
  // them leap ahead.
  const float real = Time::RealDeltaTime();
  // The count is taken once, so an animator added during the loop waits for the next frame.
  const size_t n = animators_.size();
  for (size_t i = 0; i < n; ++i)
    if (Animator* a = animators_[i])
      a->Advance(a->updateMode == Animator::UpdateMode::UnscaledTime ? std::min(real, Time::MaxDeltaTime()) : dt);
  if (holes_) {
    // Closes the holes in place and keeps the order: A, null, C becomes A, C, and C's index
    // changes from 2 to 1. The write position never passes the read position.
    size_t w = 0;
    for (size_t i = 0; i < animators_.size(); ++i) {
      if (!animators_[i]) continue;
      animators_[i]->systemIndex_ = int(w);
      animators_[w++] = animators_[i];
    }
    animators_.resize(w);
    holes_ = false;
  }
}

}  // namespace eng
