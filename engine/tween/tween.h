#pragma once
// Tweens: a value eased from a start to an end over some seconds, advanced once a
// frame after the routines.
//
//   Tween::MoveX(transform(), 4.0f, 0.3f).SetEase(Ease::Linear);
//   auto h = Tween::Float(gameObject(), 1.0f, 2.0f, 0.4f, [this](float v) { speed = v; })
//                .OnComplete([this] { boosted = true; });
//   h.Stop();
//
// - Transform tweens start from the transform's value when they begin (after any
//   delay); setter tweens from the given `from`.
// - A tween dies with its target: the transform's object, or the owner given to a
//   setter tween. It then stops quietly, without its completion call.
// - A tween keeps running while its target is inactive (pooled objects included).
// - Set options right after making the tween; SetDelay on one already under way
//   pauses it and starts its progress again.
// - Game time by default (stands still at time scale 0); SetRealTime(true) for
//   menus shown while the game is frozen.
// - The default ease is Ease::OutQuad (kDefaultEase).
// - The last frame sets the end value exactly (rounded when snapping), then the
//   completion call runs.
// - A tween made during a frame first advances on the next frame, so it ends
//   `seconds` after it was made.
// - Holding, running and ending a tween never allocates while the setters and
//   completion calls fit in 48 bytes of captures.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/tween/ease.h"
#include "engine/tween/small_function.h"

namespace eng {

class TweenSystem;

// Handle to a tween; stale handles are harmless. Options apply to a running tween
// and return the handle, so they chain.
class TweenHandle {
 public:
  TweenHandle() = default;
  bool IsRunning() const;
  void Stop();
  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetRealTime(bool realTime = true);
  TweenHandle& SetSnapping(bool snapping = true);  // whole numbers
  TweenHandle& SetDelay(float seconds);
  TweenHandle& OnComplete(SmallFunction<void()> fn);
  explicit operator bool() const { return IsRunning(); }

 private:
  friend class TweenSystem;
  TweenHandle(uint32_t index, uint32_t gen) : index_(index), gen_(gen) {}
  uint32_t index_ = 0, gen_ = 0;
};

struct Tween {
  // World or local position, all axes.
  static TweenHandle MoveTo(Transform& t, vec3 target, float seconds);
  static TweenHandle MoveLocal(Transform& t, vec3 target, float seconds);
  // One axis of the world or local position; the other axes are left alone.
  static TweenHandle MoveX(Transform& t, float x, float seconds);
  static TweenHandle MoveY(Transform& t, float y, float seconds);
  static TweenHandle MoveZ(Transform& t, float z, float seconds);
  static TweenHandle MoveLocalX(Transform& t, float x, float seconds);
  static TweenHandle MoveLocalY(Transform& t, float y, float seconds);
  static TweenHandle MoveLocalZ(Transform& t, float z, float seconds);
  // World or local rotation, along the shorter arc. The target is normalised first.
  static TweenHandle RotateTo(Transform& t, quat target, float seconds);
  static TweenHandle RotateLocal(Transform& t, quat target, float seconds);
  // Local scale, all axes or one.
  static TweenHandle ScaleTo(Transform& t, vec3 target, float seconds);
  static TweenHandle ScaleTo(Transform& t, float uniform, float seconds);
  static TweenHandle ScaleX(Transform& t, float x, float seconds);
  static TweenHandle ScaleY(Transform& t, float y, float seconds);
  static TweenHandle ScaleZ(Transform& t, float z, float seconds);
  // A value handed to `setter` every frame; the tween dies with `owner`.
  static TweenHandle Float(GameObject* owner, float from, float to, float seconds,
                           SmallFunction<void(float)> setter);
  static TweenHandle Vec2(GameObject* owner, vec2 from, vec2 to, float seconds, SmallFunction<void(vec2)> setter);
  static TweenHandle Colour(GameObject* owner, vec4 from, vec4 to, float seconds,
                            SmallFunction<void(vec4)> setter);
};

class TweenSystem final : public System {
 public:
  TweenSystem();
  ~TweenSystem() override;
  int Order() const override { return -10; }  // before animation and the like
  void Frame(float dt) override;

  static TweenSystem* Current() { return current_; }
  size_t RunningCount() const { return running_; }
  // Stops every tween of this object (not its children).
  void StopAll(const GameObject* target);

  enum class Kind : uint8_t {
    Position, LocalPosition, PositionAxis, LocalPositionAxis,
    Rotation, LocalRotation, Scale, ScaleAxis,
    Float, Vec2, Colour,
  };
  struct Request {
    Kind kind;
    GameObject* target;
    vec4 from{0}, to{0};
    int axis = 0;
    float seconds = 0;
  };
  TweenHandle Start(const Request& req, SmallFunction<void(float)> f = {}, SmallFunction<void(vec2)> f2 = {},
                    SmallFunction<void(vec4)> f4 = {});

 private:
  friend class TweenHandle;
  struct Slot {
    uint32_t gen = 0;  // 0 = free
    Kind kind = Kind::Float;
    Ease ease = kDefaultEase;
    bool realTime = false, snapping = false, begun = false, kill = false;
    int axis = 0;
    Ref<GameObject> target;
    vec4 from{0}, to{0};
    float seconds = 0, delay = 0;
    double elapsed = 0;
    uint64_t madeInFrame = 0;
    SmallFunction<void(float)> setFloat;
    SmallFunction<void(vec2)> setVec2;
    SmallFunction<void(vec4)> setVec4;
    SmallFunction<void()> onComplete;
  };
  static constexpr uint32_t kChunk = 128;
  Slot* Find(uint32_t index, uint32_t gen);
  Slot& At(uint32_t i) { return chunks_[i / kChunk][i % kChunk]; }
  void Free(uint32_t i);
  void Begin(Slot& s);
  void Apply(Slot& s, float eased, bool end);
  vec4 Current(Slot& s);

  static inline TweenSystem* current_ = nullptr;
  // Chunks never move, so a slot stays put while its own setter runs.
  std::vector<std::unique_ptr<Slot[]>> chunks_;
  std::vector<uint32_t> free_;
  uint32_t used_ = 0;  // slots handed out so far (high-water mark)
  size_t running_ = 0;
  int32_t updating_ = -1;
};

}  // namespace eng
