/*
 * Builds quaternions from angles in degrees and turns them back into Euler angles. euler() and
 * eulerAngles() share one turning order, z then x then y, and must change together.
 */
#include "platform/math.h"

#include <numbers>

namespace brak {
namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // Adding 360 to a tiny negative remainder can round to exactly 360, which must become 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

// The axis must have length 1 for the result to be a unit quaternion.
Quat Quat::angleAxis(float degrees, Vec3 axis) {
  const float half = degrees * kDegToRad * 0.5f;
  const float s = std::sin(half);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quat Quat::euler(Vec3 d) {
  // z first, then x, then y: the rightmost factor turns first.
  return angleAxis(d.y, Vec3::up()) * angleAxis(d.x, Vec3::right()) * angleAxis(d.z, Vec3::forward());
}

Quat Quat::normalized() const {
  const float n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n <= 0) return identity();
  return {x / n, y / n, z / n, w / n};
}

// Expects a unit quaternion. The results lie in [0, 360), so -90 comes back as 270.
Vec3 Quat::eulerAngles() const {
  // Rotation matrix entries of R = Ry * Rx * Rz.
  const float m12 = 2 * (y * z - w * x);
  const float sx = -m12;
  Vec3 e;
  // Reached within about 0.26 degrees of +-90. It also keeps rounding from passing asin() a value
  // beyond 1.
  if (std::fabs(sx) > 0.99999f) {
    // Gimbal lock: x is +-90; fold z into y.
    const float m00 = 1 - 2 * (y * y + z * z);
    const float m20 = 2 * (x * z - w * y);
    e.x = sx > 0 ? 90.0f : -90.0f;
    e.y = std::atan2(-m20, m00) * kRadToDeg;
    e.z = 0;
  } else {
    const float m10 = 2 * (x * y + w * z);
    const float m11 = 1 - 2 * (x * x + z * z);
    const float m02 = 2 * (x * z + w * y);
    const float m22 = 1 - 2 * (x * x + y * y);
    e.x = std::asin(sx) * kRadToDeg;
    e.y = std::atan2(m02, m22) * kRadToDeg;
    e.z = std::atan2(m10, m11) * kRadToDeg;
  }
  return {wrap360(e.x), wrap360(e.y), wrap360(e.z)};
}

}  // namespace brak
