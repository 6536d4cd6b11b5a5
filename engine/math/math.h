#pragma once
// The game's maths on GLM. Axes: +X right, +Y up, +Z forward. Euler angles are in
// degrees and applied Z first, then X, then Y; read back each in [0, 360).
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using glm::mat3;
using glm::mat4;
using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline const quat kIdentityQuat{1.0f, 0.0f, 0.0f, 0.0f};
inline constexpr vec3 kForward{0, 0, 1}, kUp{0, 1, 0}, kRight{1, 0, 0};

// Rotation from Euler angles in degrees (Z, then X, then Y).
quat Euler(vec3 degrees);
inline quat Euler(float x, float y, float z) { return Euler(vec3(x, y, z)); }
// Euler angles in degrees of a rotation, each in [0, 360).
vec3 EulerAngles(const quat& q);
// Rotation of `degrees` about `axis` (any length but zero).
quat AngleAxis(float degrees, vec3 axis);
// Rotation that looks along `forward` with `up` as near to up as possible.
quat LookRotation(vec3 forward, vec3 up = kUp);
// Normalised lerp and spherical interpolation, t clamped to [0, 1].
quat Nlerp(const quat& a, const quat& b, float t);
quat Slerp(const quat& a, const quat& b, float t);
// Angle in degrees between two rotations.
float Angle(const quat& a, const quat& b);

float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped to [0, 1]
vec3 Lerp(vec3 a, vec3 b, float t);
vec4 Lerp(vec4 a, vec4 b, float t);
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);  // 0 when a == b
float MoveTowards(float current, float target, float maxDelta);
vec3 MoveTowards(vec3 current, vec3 target, float maxDelta);
// Floating remainder that is always in [0, length).
float Repeat(float t, float length);
float PingPong(float t, float length);
// Shortest signed difference between two angles in degrees, in [-180, 180].
float DeltaAngle(float current, float target);
bool Approximately(float a, float b);
// Nearest integer; exact halves go to the even one (2.5 -> 2, 3.5 -> 4, -7.5 -> -8).
int RoundToInt(float v);
float Round(float v);
float Sign(float v);  // 1 for v >= 0, else -1

// Critically damped spring toward `target`; `velocity` carries over between calls.
// No speed limit. `smoothTime` is roughly the time to reach the target.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
vec3 SmoothDamp(vec3 current, vec3 target, vec3& velocity, float smoothTime, float deltaTime);

float Distance(vec3 a, vec3 b);
vec3 Normalized(vec3 v);  // zero for a zero vector

}  // namespace eng
