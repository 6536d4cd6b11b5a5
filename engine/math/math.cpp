#include "engine/math/math.h"

#include <cmath>
#include <cstdint>

namespace eng {

quat Euler(vec3 d) {
  const vec3 r = d * kDeg2Rad;
  const quat qx = glm::angleAxis(r.x, vec3(1, 0, 0));
  const quat qy = glm::angleAxis(r.y, vec3(0, 1, 0));
  const quat qz = glm::angleAxis(r.z, vec3(0, 0, 1));
  return qy * qx * qz;
}

static float Wrap360(float deg) {
  float w = std::fmod(deg, 360.0f);
  if (w < 0) w += 360.0f;
  if (w >= 360.0f) w -= 360.0f;
  // Tiny negatives wrapped to 360 - epsilon read better as 0.
  if (360.0f - w < 1e-4f) w = 0.0f;
  return w;
}

vec3 EulerAngles(const quat& qIn) {
  const quat q = glm::normalize(qIn);
  const mat3 m = glm::mat3_cast(q);  // m[col][row]
  // R = Ry * Rx * Rz: row1,col2 = -sin(x); row0,col2 = sin(y)cos(x); row2,col2 = cos(y)cos(x);
  // row1,col0 = cos(x)sin(z); row1,col1 = cos(x)cos(z).
  // cos(x) comes from the sine and cosine of z in row 1, which keeps x accurate near
  // straight up or down where asin loses digits.
  const float cx = std::hypot(m[0][1], m[1][1]);
  const float x = std::atan2(-m[2][1], cx);
  float y, z;
  if (cx > 1e-6f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put all of the turn about the vertical into y.
    z = 0.0f;
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return vec3(Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg));
}

quat AngleAxis(float degrees, vec3 axis) {
  return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

quat LookRotation(vec3 forward, vec3 up) {
  if (glm::dot(forward, forward) < 1e-12f) return kIdentityQuat;
  const vec3 f = glm::normalize(forward);
  vec3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-12f) r = glm::cross(std::fabs(f.y) < 0.9f ? vec3(0, 1, 0) : vec3(1, 0, 0), f);
  r = glm::normalize(r);
  const vec3 u = glm::cross(f, r);
  mat3 m(r, u, f);  // columns: local x, y, z
  return glm::normalize(glm::quat_cast(m));
}

quat Nlerp(const quat& a, const quat& b, float t) {
  t = Clamp01(t);
  quat bb = glm::dot(a, b) < 0 ? -b : b;
  return glm::normalize(quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                             a.z + (bb.z - a.z) * t));
}

quat Slerp(const quat& a, const quat& b, float t) {
  return glm::normalize(glm::slerp(glm::normalize(a), glm::normalize(b), Clamp01(t)));
}

float Angle(const quat& a, const quat& b) {
  // atan2 of the relative turn stays accurate for small angles, where acos does not.
  const quat d = glm::inverse(glm::normalize(a)) * glm::normalize(b);
  const float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return 2.0f * std::atan2(s, std::fabs(d.w)) * kRad2Deg;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
vec3 Lerp(vec3 a, vec3 b, float t) { return a + (b - a) * Clamp01(t); }
vec4 Lerp(vec4 a, vec4 b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

float MoveTowards(float c, float t, float maxDelta) {
  if (std::fabs(t - c) <= maxDelta) return t;
  return c + Sign(t - c) * maxDelta;
}
vec3 MoveTowards(vec3 c, vec3 t, float maxDelta) {
  const vec3 d = t - c;
  const float len = glm::length(d);
  if (len <= maxDelta || len == 0.0f) return t;
  return c + d / len * maxDelta;
}

float Repeat(float t, float length) {
  const float r = t - std::floor(t / length) * length;
  // A tiny negative t rounds up to exactly `length`; that is 0 again.
  if (!(r < length)) return 0.0f;
  return r < 0.0f ? 0.0f : r;
}
float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}
float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}
bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1e-6f);
}

float Round(float v) {
  const float r = std::round(v);  // halves away from zero
  if (std::fabs(v - std::trunc(v)) == 0.5f) return 2.0f * std::round(v * 0.5f);
  return r;
}
int RoundToInt(float v) {
  // Out-of-range and NaN inputs would make the cast undefined: saturate, NaN gives 0.
  const float r = Round(v);
  if (!(r == r)) return 0;
  if (r >= 2147483648.0f) return INT32_MAX;
  if (r <= -2147483648.0f) return INT32_MIN;
  return static_cast<int>(r);
}
float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::fmax(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // Never overshoot the target.
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0.0f;
  }
  return out;
}

vec3 SmoothDamp(vec3 current, vec3 target, vec3& velocity, float smoothTime, float dt) {
  smoothTime = std::fmax(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const vec3 change = current - target;
  const vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  vec3 out = target + (change + temp) * e;
  if (glm::dot(target - current, out - target) > 0.0f) {
    out = target;
    velocity = vec3(0.0f);
  }
  return out;
}

float Distance(vec3 a, vec3 b) { return glm::length(a - b); }
vec3 Normalized(vec3 v) {
  const float l = glm::length(v);
  return l > 1e-12f ? v / l : vec3(0.0f);
}

}  // namespace eng
