/*
 * Builds keyframe tracks and evaluates them at a given time. The typed adders pack their keys into
 * four-float values and hand them to AddTrack, which checks, sorts and stores the track and
 * stretches the clip to its last key. Sample does no checking of its own and relies on what
 * AddTrack ensures: at least one key, one value per key, finite ascending times. A track that
 * fails a check is logged and dropped, leaving the clip as it was, so a chain of adders carries
 * on.
 */
#include "engine/anim/clip.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/app/log.h"

namespace eng {

namespace {
vec4 QuatToVec(const quat& q) { return vec4(q.x, q.y, q.z, q.w); }
// The quat constructor takes w first while the stored vector keeps it last, so the two orders
// differ on purpose.
quat VecToQuat(const vec4& v) { return quat(v.w, v.x, v.y, v.z); }
}  // namespace

// Sets a floor, not a cut: with the last key at 2 s, SetLength(3) gives 3 and SetLength(1) still
// gives 2. Zero, negative or non-finite input removes the floor.
void AnimationClip::SetLength(float seconds) {
  minLength_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
  length_ = minLength_;
  for (const auto& t : tracks_)
    if (!t.times.empty()) length_ = std::max(length_, t.times.back());
}

AnimationClip& AnimationClip::AddTrack(AnimationTrack track) {
  if (track.times.size() != track.values.size() || track.times.empty()) {
    LogError("clip '%s': track on '%s' needs one value per key and at least one key; dropped", name_.c_str(),
             track.path.c_str());
    return *this;
  }
  if (track.kind == TrackKind::Property && (!track.property || !track.property->find)) {
    LogError("clip '%s': property track on '%s' has no property; dropped", name_.c_str(), track.path.c_str());
    return *this;
  }
  // A NaN would break the ordering the sort needs, and an infinite time would make the clip
  // endless.
  for (float t : track.times)
    if (!std::isfinite(t)) {
      LogError("clip '%s': key time is not a number; track on '%s' dropped", name_.c_str(), track.path.c_str());
      return *this;
    }
  // Sort the keys by time, keeping equal times in the order given.
  std::vector<size_t> order(track.times.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return track.times[a] < track.times[b]; });
  AnimationTrack sorted;
  sorted.path = std::move(track.path);
  sorted.kind = track.kind;
  sorted.property = std::move(track.property);
  for (size_t i : order) {
    sorted.times.push_back(track.times[i]);
    sorted.values.push_back(track.values[i]);
  }
  // A quaternion and its negation are the same rotation, so flipping the sign changes only the
  // path of the blend. Each key is compared with its already flipped predecessor, which carries
  // the choice along the whole track.
  if (sorted.kind == TrackKind::Rotation) {
    // Take the short way round between neighbouring keys.
    for (size_t i = 1; i < sorted.values.size(); ++i)
      if (glm::dot(sorted.values[i - 1], sorted.values[i]) < 0) sorted.values[i] = -sorted.values[i];
  }
  // The maximum keeps a longer length set earlier through SetLength.
  length_ = std::max(length_, sorted.times.back());
  tracks_.push_back(std::move(sorted));
  return *this;
}

AnimationClip& AnimationClip::Position(std::string path, std::initializer_list<std::pair<float, vec3>> keys) {
  AnimationTrack t{std::move(path), TrackKind::Position, nullptr, {}, {}};
  for (auto& k : keys) t.times.push_back(k.first), t.values.push_back(vec4(k.second, 0));
  return AddTrack(std::move(t));
}

AnimationClip& AnimationClip::Rotation(std::string path, std::initializer_list<std::pair<float, vec3>> keys) {
  AnimationTrack t{std::move(path), TrackKind::Rotation, nullptr, {}, {}};
  for (auto& k : keys) t.times.push_back(k.first), t.values.push_back(QuatToVec(Euler(k.second)));
  return AddTrack(std::move(t));
}

AnimationClip& AnimationClip::RotationQuat(std::string path, std::initializer_list<std::pair<float, quat>> keys) {
  AnimationTrack t{std::move(path), TrackKind::Rotation, nullptr, {}, {}};
  // AddTrack stores values as they come, so the quaternion is brought to unit length here.
  for (auto& k : keys) t.times.push_back(k.first), t.values.push_back(QuatToVec(glm::normalize(k.second)));
  return AddTrack(std::move(t));
}

AnimationClip& AnimationClip::Scale(std::string path, std::initializer_list<std::pair<float, vec3>> keys) {
  AnimationTrack t{std::move(path), TrackKind::Scale, nullptr, {}, {}};
  for (auto& k : keys) t.times.push_back(k.first), t.values.push_back(vec4(k.second, 0));
  return AddTrack(std::move(t));
}

AnimationClip& AnimationClip::Float(std::string path, std::shared_ptr<const PropertyAccess> property,
                                    std::initializer_list<std::pair<float, float>> keys) {
  AnimationTrack t{std::move(path), TrackKind::Property, std::move(property), {}, {}};
  for (auto& k : keys) t.times.push_back(k.first), t.values.push_back(vec4(k.second, 0, 0, 0));
  return AddTrack(std::move(t));
}

AnimationClip& AnimationClip::Vec2(std::string path, std::shared_ptr<const PropertyAccess> property,
                                   std::initializer_list<std::pair<float, vec2>> keys) {
  AnimationTrack t{std::move(path), TrackKind::Property, std::move(property), {}, {}};
  for (auto& k : keys) t.times.push_back(k.first), t.values.push_back(vec4(k.second, 0, 0));
  return AddTrack(std::move(t));
}

// The index is not checked; it must be below Tracks().size().
vec4 AnimationClip::Sample(size_t index, float time) const {
  const AnimationTrack& tr = tracks_[index];
  const auto& ts = tr.times;
  if (loop_ && length_ > 0) time = Repeat(time, length_);
  // Written as a negation so that a NaN time also takes the first value; the search below would
  // run off the end with it.
  if (!(time > ts.front())) return tr.values.front();
  if (time >= ts.back()) return tr.values.back();
  // The returns above leave a time strictly between the first and last key, so both indices are
  // valid. With keys at 0, 1 and 3, time 1.5 gives hi 2, lo 1 and f 0.25. With two keys at the
  // same time, that exact time picks the later one, which makes a clean step.
  const size_t hi = size_t(std::upper_bound(ts.begin(), ts.end(), time) - ts.begin());
  const size_t lo = hi - 1;
  const float span = ts[hi] - ts[lo];
  const float f = span > 0 ? (time - ts[lo]) / span : 1.0f;
  if (tr.kind == TrackKind::Rotation)
    return QuatToVec(Slerp(VecToQuat(tr.values[lo]), VecToQuat(tr.values[hi]), f));
  return tr.values[lo] + (tr.values[hi] - tr.values[lo]) * f;
}

}  // namespace eng
