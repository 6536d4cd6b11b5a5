#pragma once
// The track of a daily run: where the animal was ten times a second and whether it
// was in a jump, with the day and the score it made. Kept as a small binary file
// (13 bytes a sample: about 78 KB for ten minutes), checked on reading: a file of
// another kind, another version, cut short or changed is refused with the reason.
//
//   stompede-ghost 1\n | day i32 | score i64 | samples u32 | samples x (x y z f32, flags u8)
//   | fnv1a-64 of everything before
// All numbers little-endian.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"

struct GhostSample {
  eng::vec3 at{0.0f};
  bool jumping = false;
};

class GhostTrack {
 public:
  static constexpr float kStep = 0.1f;  // seconds of play between samples
  // Twenty minutes; a longer run keeps its first twenty.
  static constexpr uint32_t kMaxSamples = 12000;
  static constexpr const char* kFileName = "daily-ghost.bin";

  int64_t day = 0;
  int64_t score = 0;
  std::vector<GhostSample> samples;

  // Sample k was taken at k * kStep seconds of play.
  float Duration() const { return samples.empty() ? 0.0f : float(samples.size() - 1) * kStep; }
  // Where the run was `t` seconds into play: sample k exactly at k * kStep, a straight
  // line between samples, the last sample after the end.
  eng::vec3 PositionAt(float t) const;
  bool JumpingAt(float t) const;

  std::string Serialize() const;
  // False with `error` naming what is wrong; `out` is left as it was.
  static bool Parse(const std::string& bytes, GhostTrack& out, std::string& error);
};
