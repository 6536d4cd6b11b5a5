#pragma once
// Keyframe clips. A clip is a set of tracks; each track moves one value on an object
// below the animated one, found by its path ("Model/Head"; "" is the object itself):
// local position, rotation or scale of its transform, or a property of one of its
// components (a UI rect's position or size, an image's alpha, ...). Values between
// keys are interpolated linearly (rotations by slerp). Clips are made once and
// shared by every animator that plays them.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/math.h"

namespace eng {

// How a track reaches a value on a component: find the component on the target
// object, read and write up to four floats.
struct PropertyAccess {
  std::string name;  // for messages
  int width = 1;     // floats used, 1..4
  std::function<Component*(GameObject&)> find;
  std::function<vec4(Component&)> get;
  std::function<void(Component&, const vec4&)> set;
};

// A float of component C, e.g. FloatProperty<Image>("alpha", get, set) with
// get(const C&) -> float and set(C&, float).
template <class C, class G, class S>
std::shared_ptr<const PropertyAccess> FloatProperty(std::string name, G get, S set) {
  auto p = std::make_shared<PropertyAccess>();
  p->name = std::move(name);
  p->width = 1;
  p->find = [](GameObject& go) -> Component* { return go.GetComponent<C>(); };
  p->get = [get](Component& c) { return vec4(get(static_cast<C&>(c)), 0, 0, 0); };
  p->set = [set](Component& c, const vec4& v) { set(static_cast<C&>(c), v.x); };
  return p;
}

template <class C, class G, class S>
std::shared_ptr<const PropertyAccess> Vec2Property(std::string name, G get, S set) {
  auto p = std::make_shared<PropertyAccess>();
  p->name = std::move(name);
  p->width = 2;
  p->find = [](GameObject& go) -> Component* { return go.GetComponent<C>(); };
  p->get = [get](Component& c) {
    const vec2 v = get(static_cast<C&>(c));
    return vec4(v, 0, 0);
  };
  p->set = [set](Component& c, const vec4& v) { set(static_cast<C&>(c), vec2(v)); };
  return p;
}

enum class TrackKind : uint8_t { Position, Rotation, Scale, Property };

struct AnimationTrack {
  std::string path;
  TrackKind kind = TrackKind::Position;
  std::shared_ptr<const PropertyAccess> property;  // kind == Property
  std::vector<float> times;                        // ascending
  std::vector<vec4> values;                        // rotations as quaternion (x, y, z, w)
};

class AnimationClip {
 public:
  explicit AnimationClip(std::string name = "clip", bool loop = false) : name_(std::move(name)), loop_(loop) {}

  const std::string& Name() const { return name_; }
  bool Loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  // The last key's time, unless set longer (a clip may hold its pose for a while).
  float Length() const { return length_; }
  void SetLength(float seconds);

  // Keys are (time, value); they need not be given in order.
  AnimationClip& Position(std::string path, std::initializer_list<std::pair<float, vec3>> keys);
  // Rotation keys in Euler degrees (as the editor shows them).
  AnimationClip& Rotation(std::string path, std::initializer_list<std::pair<float, vec3>> keys);
  AnimationClip& RotationQuat(std::string path, std::initializer_list<std::pair<float, quat>> keys);
  AnimationClip& Scale(std::string path, std::initializer_list<std::pair<float, vec3>> keys);
  AnimationClip& Float(std::string path, std::shared_ptr<const PropertyAccess> property,
                       std::initializer_list<std::pair<float, float>> keys);
  AnimationClip& Vec2(std::string path, std::shared_ptr<const PropertyAccess> property,
                      std::initializer_list<std::pair<float, vec2>> keys);
  // Any kind, keys as raw four-float values (for loaders).
  AnimationClip& AddTrack(AnimationTrack track);

  const std::vector<AnimationTrack>& Tracks() const { return tracks_; }
  // Value of track i at `time` seconds, wrapped when looping, else held at the ends.
  vec4 Sample(size_t track, float time) const;

 private:
  std::string name_;
  bool loop_;
  float length_ = 0.0f, minLength_ = 0.0f;
  std::vector<AnimationTrack> tracks_;
};

}  // namespace eng
