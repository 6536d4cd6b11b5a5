/*
 * Stores, samples and checks a recorded run. PositionAt and JumpingAt turn a play time into a
 * sample index, blending positions but not the jump flag. Serialize and Parse mirror each other
 * field by field through Put and Get, so a change to one layout needs the same change in the
 * other.
 */
#include "game/ghost_track.h"

#include <cmath>
#include <algorithm>
#include <cstring>

namespace {

constexpr char kHeader[] = "stompede-ghost 1\n";
constexpr size_t kHeaderSize = sizeof kHeader - 1;
constexpr size_t kSampleBytes = 13;
// Header 17, day 4, score 8, count 4 and checksum 8 make 41 bytes, the size of a track with no
// samples.
constexpr size_t kFixedBytes = kHeaderSize + 4 + 8 + 4 + 8;

uint64_t Fnv1a(const char* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= uint8_t(p[i]);
    h *= 1099511628211ull;
  }
  return h;
}

void Put(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char(uint8_t(v >> (8 * i))));
}
// Reads without a bounds check and moves `at` on, so Parse must have checked the size beforehand.
uint64_t Get(const std::string& in, size_t& at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(uint8_t(in[at + size_t(i)])) << (8 * i);
  at += size_t(bytes);
  return v;
}
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
float Float(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

}  // namespace

eng::vec3 GhostTrack::PositionAt(float t) const {
  if (samples.empty()) return eng::vec3(0.0f);
  // Written as a negation so that NaN also lands on the first sample.
  if (!(t > 0)) return samples.front().at;
  const float k = t / kStep;
  // At a sample's own time (k * kStep, which a division may put a hair off k) the
  // sample comes back bit for bit.
  const float r = std::round(k);
  // At t = 0.25, k is 2.5 and r is 3, too far apart to snap, so the result lies halfway between
  // samples 2 and 3.
  if (std::fabs(k - r) < 1e-3f) return samples[std::min(size_t(r), samples.size() - 1)].at;
  const size_t i = size_t(k);
  if (i + 1 >= samples.size()) return samples.back().at;
  const float f = k - float(i);
  return samples[i].at + (samples[i + 1].at - samples[i].at) * f;
}

bool GhostTrack::JumpingAt(float t) const {
  if (samples.empty()) return false;
  // The flag holds for the whole step: 0.25 reads sample 2.
  const size_t i = t > 0 ? size_t(t / kStep) : 0;
  return samples[i < samples.size() ? i : samples.size() - 1].jumping;
}

std::string GhostTrack::Serialize() const {
  const size_t n = samples.size() < kMaxSamples ? samples.size() : kMaxSamples;
  std::string out;
  out.reserve(kFixedBytes + n * kSampleBytes);
  out.append(kHeader, kHeaderSize);
  Put(out, uint64_t(uint32_t(int32_t(day))), 4);
  Put(out, uint64_t(score), 8);
  Put(out, n, 4);
  for (size_t i = 0; i < n; ++i) {
    const GhostSample& s = samples[i];
    Put(out, Bits(s.at.x), 4);
    Put(out, Bits(s.at.y), 4);
    Put(out, Bits(s.at.z), 4);
    Put(out, s.jumping ? 1 : 0, 1);
  }
  Put(out, Fnv1a(out.data(), out.size()), 8);
  return out;
}

bool GhostTrack::Parse(const std::string& bytes, GhostTrack& out, std::string& error) {
  if (bytes.size() < kHeaderSize || bytes.compare(0, kHeaderSize, kHeader) != 0) {
    error = bytes.compare(0, 15, "stompede-ghost ") == 0 ? "a ghost track of another version"
                                                         : "not a ghost track of this game";
    return false;
  }
  if (bytes.size() < kFixedBytes) {
    error = "cut short";
    return false;
  }
  size_t at = kHeaderSize;
  GhostTrack t;
  // Going through 32 bits restores the sign: a day of -1 is stored as four 0xFF bytes and comes
  // back as -1.
  t.day = int32_t(uint32_t(Get(bytes, at, 4)));
  t.score = int64_t(Get(bytes, at, 8));
  const uint64_t n = Get(bytes, at, 4);
  // The count is bounded before it enters the size sum and the resize. Two samples need exactly 41
  // + 26 = 67 bytes.
  if (n > kMaxSamples) {
    error = "says it holds " + std::to_string(n) + " samples, more than a track may";
    return false;
  }
  if (bytes.size() != kFixedBytes + n * kSampleBytes) {
    error = bytes.size() < kFixedBytes + n * kSampleBytes ? "cut short" : "longer than its samples";
    return false;
  }
  // A separate cursor, so that `at` stays on the first sample.
  size_t sumAt = bytes.size() - 8;
  if (Get(bytes, sumAt, 8) != Fnv1a(bytes.data(), bytes.size() - 8)) {
    error = "damaged (its checksum does not match)";
    return false;
  }
  if (t.score < 0) {
    error = "holds a negative score";
    return false;
  }
  t.samples.resize(size_t(n));
  for (GhostSample& s : t.samples) {
    const float x = Float(uint32_t(Get(bytes, at, 4)));
    const float y = Float(uint32_t(Get(bytes, at, 4)));
    const float z = Float(uint32_t(Get(bytes, at, 4)));
    const uint64_t flags = Get(bytes, at, 1);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || flags > 1) {
      error = "holds a sample that is not a place on the road";
      return false;
    }
    s.at = eng::vec3(x, y, z);
    s.jumping = flags == 1;
  }
  // Everything was read into a local track, so a refusal above leaves the caller's one untouched.
  out = std::move(t);
  return true;
}
