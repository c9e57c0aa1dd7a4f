// Small vector, quaternion and colour types in the game's frame of reference: y up, +x on the
// player's left, a left-handed world. A positive angle about an axis turns by the left-hand
// rule (about +y, +z turns toward +x). Euler angles are degrees, applied about z, then x, then y.
#pragma once

#include <cmath>

namespace brak {

struct Vec2 {
  float x = 0, y = 0;
  friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend constexpr bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;

  friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vec3 operator*(float s, Vec3 a) { return a * s; }
  friend constexpr Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  constexpr Vec3& operator+=(Vec3 b) { return *this = *this + b; }
  constexpr Vec3& operator-=(Vec3 b) { return *this = *this - b; }
  friend constexpr bool operator==(Vec3, Vec3) = default;

  // Component-wise product, for scales.
  friend constexpr Vec3 scaled(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  friend constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  friend constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  float length() const { return std::sqrt(dot(*this, *this)); }
  friend float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
  // The point a fraction t of the way from a to b (t is not clamped).
  friend constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
  // From `from` toward `to` by at most maxStep, never past `to`.
  friend Vec3 moveTowards(Vec3 from, Vec3 to, float maxStep) {
    const Vec3 d = to - from;
    const float len = d.length();
    if (len <= maxStep || len == 0) return to;
    return from + d / len * maxStep;
  }

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
};

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  static constexpr Quat identity() { return {0, 0, 0, 1}; }
  // Turn of `degrees` about the unit vector `axis`.
  static Quat angleAxis(float degrees, Vec3 axis);
  // Euler angles in degrees, applied about z, then x, then y.
  static Quat euler(Vec3 degrees);
  static Quat euler(float x, float y, float z) { return euler(Vec3{x, y, z}); }
  // The Euler angles of this rotation, each in [0, 360).
  Vec3 eulerAngles() const;

  Quat inverse() const { return {-x, -y, -z, w}; }  // unit quaternions only
  Quat normalized() const;

  // a * b turns by b first, then by a.
  friend constexpr Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  // Turns v. Inline, as the physics step and the autopilot turn many vectors a frame.
  friend Vec3 operator*(Quat q, Vec3 v) {
    // v' = v + 2w (u x v) + 2 u x (u x v), with u the vector part.
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
  }
  friend constexpr bool operator==(Quat, Quat) = default;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend constexpr bool operator==(Color, Color) = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

}  // namespace brak
