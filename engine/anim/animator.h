#pragma once
// Animation state machines. An AnimatorController (made once, shared) names the
// states, each playing a clip at a speed, the parameters (float, int, bool,
// trigger) and the transitions between states: from one state or from any state,
// taken when all their conditions hold (and, with an exit time, once the source
// state's normalised time passes it), blending over a duration in seconds.
//
// An Animator component runs one controller on its object (one layer, layer 0).
// The AnimationSystem advances every enabled animator once a frame, after the frame
// hooks, so parameters set in a hook take effect in the same frame.
//
// An animator that moves transforms only works its pose out when it is needed: the
// change counts at once (versions, the physics' watch), the values come when anything
// first reads or writes one of its transforms (or one below them: a draw, a collider, a
// bone's position) or before the next pose would not cover them. Readers see what they
// would have seen had every frame been posed. One with property tracks poses at once.
//
// Normalised time is the state's time over its clip's length: 0 at the start, 1 at
// the end of the first pass, 2 after the second loop. States whose clip is empty
// count as one second long.
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace eng {

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };
enum class ConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  int parameter = -1;  // index; -1 (unknown name) never holds
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  int from = -1;  // -1: any state
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;  // normalised; below 1 on a looping state it comes round every loop
  float duration = 0.0f;  // blend, seconds
  bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorStateInfo {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // may be null: an empty state
  float speed = 1.0f;
};

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultValue = 0;
};

class AnimatorController {
 public:
  // Adds conditions and options to the transition just made.
  class TransitionBuilder {
   public:
    TransitionBuilder(AnimatorController& c, size_t index) : c_(c), i_(index) {}
    TransitionBuilder& If(std::string_view param) { return Add(param, ConditionMode::If, 0); }
    TransitionBuilder& IfNot(std::string_view param) { return Add(param, ConditionMode::IfNot, 0); }
    TransitionBuilder& Greater(std::string_view p, float v) { return Add(p, ConditionMode::Greater, v); }
    TransitionBuilder& Less(std::string_view p, float v) { return Add(p, ConditionMode::Less, v); }
    TransitionBuilder& Equals(std::string_view p, float v) { return Add(p, ConditionMode::Equals, v); }
    TransitionBuilder& NotEqual(std::string_view p, float v) { return Add(p, ConditionMode::NotEqual, v); }
    TransitionBuilder& ExitTime(float normalized);
    TransitionBuilder& Duration(float seconds);
    TransitionBuilder& CanTransitionToSelf(bool yes = true);

   private:
    TransitionBuilder& Add(std::string_view param, ConditionMode mode, float threshold);
    AnimatorController& c_;
    size_t i_;
  };

  int AddParameter(std::string name, AnimatorParameterType type, float defaultValue = 0);
  // The first state added is the default one.
  int AddState(std::string name, std::shared_ptr<const AnimationClip> clip = nullptr, float speed = 1.0f);
  void SetDefaultState(std::string_view name);
  TransitionBuilder AddTransition(std::string_view from, std::string_view to);
  TransitionBuilder AddAnyStateTransition(std::string_view to);

  int FindState(std::string_view name) const;
  int FindParameter(std::string_view name) const;
  const std::vector<AnimatorStateInfo>& States() const { return states_; }
  const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
  const std::vector<AnimatorTransition>& Transitions() const { return transitions_; }
  int DefaultState() const { return defaultState_; }

 private:
  TransitionBuilder Add(int from, std::string_view to);
  std::vector<AnimatorStateInfo> states_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorTransition> transitions_;
  int defaultState_ = -1;
};

class Animator : public Component, private DeferredPose {
 public:
  enum class UpdateMode : uint8_t { Normal, UnscaledTime };
  static constexpr float kFromStart = 0.0f;

  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> c) : controller_(std::move(c)) {}
  // Settings, parameters and the playing state are copied; targets are found anew.
  Animator(const Animator& o);
  ~Animator() override;

  void SetController(std::shared_ptr<const AnimatorController> c);
  const std::shared_ptr<const AnimatorController>& Controller() const { return controller_; }

  // --- parameters (unknown names are reported once and ignored) ---
  void SetBool(std::string_view name, bool v);
  void SetFloat(std::string_view name, float v);
  void SetInteger(std::string_view name, int v);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetBool(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  int GetInteger(std::string_view name) const;

  // --- state (layer 0) ---
  // The state playing; during a blend, the one being left.
  const std::string& GetCurrentStateName() const;
  bool IsInState(std::string_view name) const;
  float GetNormalizedTime() const;
  bool IsInTransition() const { return next_ >= 0; }
  const std::string& GetNextStateName() const;
  // Switches at once to `state`, at `normalizedTime` of it; any blend is dropped.
  // Layer -1 means "the first layer"; only layer 0 exists.
  void Play(std::string_view state, int layer = -1, float normalizedTime = kFromStart);
  // Blends from the current pose into `state` over `seconds`.
  void CrossFade(std::string_view state, float seconds, float normalizedTime = kFromStart);

  // Playback speed of the whole machine (1 = as authored); a tween may drive it.
  float speed = 1.0f;
  float Speed() const { return speed; }
  void SetSpeed(float s) { speed = s; }
  UpdateMode updateMode = UpdateMode::Normal;
  // Playback speed of one state on this animator alone, times the controller's and the
  // machine's (1 until set). Unknown names are reported once and ignored.
  void SetStateSpeed(std::string_view state, float s);
  float GetStateSpeed(std::string_view state) const;
  // Name of the default state's clip ("" without one).
  const std::string& DefaultClipName() const;

  // Advances by `dt` seconds and poses the targets; the AnimationSystem calls it.
  void Advance(float dt);
  // Finds the targets again (after the hierarchy below changed).
  void Rebind() { bound_ = false; }
  // Poses worked out so far (the put-off ones once something needed them): for tests.
  uint64_t PosesWorkedOut() const { return posesWorkedOut_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AnimationSystem;
  struct Binding {
    Ref<GameObject> target;
    Ref<Component> component;  // property tracks
    const PropertyAccess* property = nullptr;
    TrackKind kind = TrackKind::Position;
    vec4 rest{0.0f}, a{0.0f}, b{0.0f};
    bool inA = false, inB = false;
  };
  int Param(std::string_view name, AnimatorParameterType type) const;
  void Warn(std::string_view what, std::string_view name) const;
  void Bind();
  void Enter(int state, float normalizedTime);
  float StateLength(int state) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  bool ExitReached(const AnimatorTransition& t, float prevNorm, float norm) const;
  void Start(const AnimatorTransition& t);
  void SampleInto(int state, float time, bool intoB);
  // Writes the sampled values; `settling` a put-off pose, whose change already counted.
  void Pose(float blend, bool settling);
  // The samples a pose is made of, in the order taken.
  struct Sampled {
    int state;
    float time;
    bool intoB;
  };
  struct Recipe {
    Sampled samples[3];
    uint8_t count = 0;
    void Add(int state, float time, bool intoB) { samples[count++] = {state, time, intoB}; }
  };
  void Apply(const Recipe& r, float blend);
  void Settle() override;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<float> params_;
  std::vector<float> stateSpeeds_;  // per state; empty = all 1
  float StateSpeed(int state) const {
    return state >= 0 && size_t(state) < stateSpeeds_.size() ? stateSpeeds_[size_t(state)] : 1.0f;
  }
  int current_ = -1, next_ = -1;
  float time_ = 0, nextTime_ = 0, blendElapsed_ = 0, blendDuration_ = 0;
  std::vector<Binding> bindings_;
  std::vector<std::vector<int>> slots_;  // per state, per track: binding index or -1
  // The transforms bindings move, once each in binding order, and per state the ones its
  // clip moves (indices into targets_, ascending): a put-off pose counts one change each.
  std::vector<Ref<GameObject>> targets_;
  std::vector<std::vector<int>> stateTargets_;
  std::vector<uint8_t> targetMarks_;
  bool bound_ = false, entered_ = false;
  bool deferrable_ = false;  // every binding a transform's
  bool putOff_ = false;      // a pose (putOffRecipe_) waits for its values
  Recipe putOffRecipe_;
  float putOffBlend_ = 0;
  uint64_t posesWorkedOut_ = 0;
  mutable bool warned_ = false;
  int systemIndex_ = -1;
};

// Advances every enabled animator once a frame.
class AnimationSystem final : public System {
 public:
  int Order() const override { return 100; }  // after tweens, which may drive speed
  void Frame(float dt) override;
  size_t Count() const { return animators_.size(); }

 private:
  friend class Animator;
  void Add(Animator* a);
  void Remove(Animator* a);
  std::vector<Animator*> animators_;
  bool holes_ = false;
};

}  // namespace eng
