// The shared tools of the mesh files: colours, a hash, the flat-shaded triangle builder, the car
// styles' types, and the builder of each family of meshes (one file each) that buildMesh calls.
#pragma once

#include <cmath>
#include <cstdint>

#include "content/mesh_kinds.h"
#include "platform/math.h"
#include "platform/render.h"

namespace brak::content::meshkit {

inline constexpr float kPi = 3.14159265358979f;

inline Color hex(std::uint32_t rgb, float a = 1) {
  return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
          static_cast<float>(rgb & 0xff) / 255.0f, a};
}
inline Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Vec3 norm(Vec3 v) {
  const float l = v.length();
  return l > 1e-9f ? v / l : Vec3{0, 1, 0};
}
// A small deterministic hash in [0, 1), so that scenery and rocks look the same every run.
inline float hash01(std::uint32_t n) {
  n = (n ^ 61u) ^ (n >> 16);
  n *= 9u;
  n ^= n >> 4;
  n *= 0x27d4eb2du;
  n ^= n >> 15;
  return static_cast<float>(n & 0xffffff) / 16777216.0f;
}

// ---- the builder --------------------------------------------------------------------------------

// Appends flat-shaded triangles in a movable frame. Faces get the normal that points away from
// the `inside` point given with them, so winding never matters.
class Builder {
 public:
  explicit Builder(MeshData& m) : m_(m) {}

  Color color = Color::white();
  float paint = 0;
  float seed = 0;
  bool hasPiece = false;
  Vec3 piece{};  // piece centre (local) for animated kinds

  // The frame the following shapes are placed in: an origin, a yaw and a pitch (degrees).
  void at(Vec3 origin, float yawDeg = 0, float pitchDeg = 0, float rollDeg = 0) {
    origin_ = origin;
    const Quat q = Quat::euler(pitchDeg, yawDeg, rollDeg);
    ax_ = q * Vec3{1, 0, 0};
    ay_ = q * Vec3{0, 1, 0};
    az_ = q * Vec3{0, 0, 1};
  }
  void reset() { at({}); }
  Vec3 world(Vec3 p) const { return origin_ + ax_ * p.x + ay_ * p.y + az_ * p.z; }

  void tri(Vec3 a, Vec3 b, Vec3 c, Vec3 inside) {
    a = world(a);
    b = world(b);
    c = world(c);
    inside = world(inside);
    Vec3 n = norm(cross(b - a, c - a));
    // Wound counter-clockwise about the outward normal, so that the renderer may cull back faces.
    if (dot(n, (a + b + c) / 3.0f - inside) < 0) {
      n = -n;
      std::swap(b, c);
    }
    const Vec3 centre = hasPiece ? world(piece) : Vec3{};
    const auto first = static_cast<std::uint32_t>(m_.vertices.size());
    for (Vec3 p : {a, b, c}) m_.vertices.push_back({p, n, color, paint, centre, seed});
    for (std::uint32_t i = 0; i < 3; ++i) m_.indices.push_back(first + i);
  }
  // Four corners in order round the face. A flat quad shares its corners between its two
  // triangles (fewer vertices to light); a folded one is drawn as two triangles of its own.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside) {
    const Vec3 wa = world(a), wb = world(b), wc = world(c), wd = world(d), win = world(inside);
    Vec3 n = norm(cross(wb - wa, wc - wa));
    const Vec3 n2 = norm(cross(wc - wa, wd - wa));
    if (dot(n, n2) < 0.999f || cross(wb - wa, wc - wa).length() < 1e-9f) {
      tri(a, b, c, inside);
      tri(a, c, d, inside);
      return;
    }
    std::array<Vec3, 4> p{wa, wb, wc, wd};
    if (dot(n, (wa + wb + wc + wd) / 4.0f - win) < 0) {
      n = -n;
      std::swap(p[1], p[3]);
    }
    const Vec3 centre = hasPiece ? world(piece) : Vec3{};
    const auto first = static_cast<std::uint32_t>(m_.vertices.size());
    for (const Vec3& q : p) m_.vertices.push_back({q, n, color, paint, centre, seed});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m_.indices.push_back(first + i);
  }
  // A flat quad facing up (+y), on the plane y. Long ones are cut into pieces of at most 25 m
  // along z: the renderer fogs per vertex.
  void flat(float x0, float z0, float x1, float z1, float y) {
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(z1 - z0) / 25.0f)));
    for (int i = 0; i < n; ++i) {
      const float a = z0 + (z1 - z0) * static_cast<float>(i) / static_cast<float>(n);
      const float c = z0 + (z1 - z0) * static_cast<float>(i + 1) / static_cast<float>(n);
      quad({x0, y, a}, {x1, y, a}, {x1, y, c}, {x0, y, c}, {(x0 + x1) / 2, y - 1, (a + c) / 2});
    }
  }
  void box(Vec3 c, Vec3 h) { frustum({c.x, c.y - h.y, c.z}, h.x, h.z, h.x, h.z, 2 * h.y, 0); }
  // A box from its bottom centre: bottom half-extents (hx0, hz0), top (hx1, hz1), the top moved
  // by shiftZ along z: cabins, wedges, tapered posts.
  void frustum(Vec3 b, float hx0, float hz0, float hx1, float hz1, float h, float shiftZ) {
    const std::array<Vec3, 8> v = {Vec3{b.x - hx0, b.y, b.z - hz0},
                                   Vec3{b.x + hx0, b.y, b.z - hz0},
                                   Vec3{b.x + hx0, b.y, b.z + hz0},
                                   Vec3{b.x - hx0, b.y, b.z + hz0},
                                   Vec3{b.x - hx1, b.y + h, b.z - hz1 + shiftZ},
                                   Vec3{b.x + hx1, b.y + h, b.z - hz1 + shiftZ},
                                   Vec3{b.x + hx1, b.y + h, b.z + hz1 + shiftZ},
                                   Vec3{b.x - hx1, b.y + h, b.z + hz1 + shiftZ}};
    const Vec3 in{b.x, b.y + h / 2, b.z + shiftZ / 2};
    quad(v[0], v[1], v[2], v[3], in);
    quad(v[4], v[5], v[6], v[7], in);
    quad(v[0], v[1], v[5], v[4], in);
    quad(v[1], v[2], v[6], v[5], in);
    quad(v[2], v[3], v[7], v[6], in);
    quad(v[3], v[0], v[4], v[7], in);
  }
  // A cylinder between two points with radius r (r1 at the far end: a cone when 0).
  void cylinder(Vec3 p0, Vec3 p1, float r, int seg = 10, float r1 = -1, bool caps = true) {
    if (r1 < 0) r1 = r;
    const Vec3 axis = norm(p1 - p0);
    const Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const Vec3 u = norm(cross(axis, helper));
    const Vec3 w = cross(axis, u);
    const Vec3 mid = (p0 + p1) / 2.0f;
    for (int i = 0; i < seg; ++i) {
      const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
      const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(seg);
      const Vec3 d0 = u * std::cos(a0) + w * std::sin(a0);
      const Vec3 d1 = u * std::cos(a1) + w * std::sin(a1);
      if (r1 > 1e-4f)
        quad(p0 + d0 * r, p0 + d1 * r, p1 + d1 * r1, p1 + d0 * r1, mid);
      else
        tri(p0 + d0 * r, p0 + d1 * r, p1, mid);
      if (caps) {
        tri(p0, p0 + d0 * r, p0 + d1 * r, mid);
        if (r1 > 1e-4f) tri(p1, p1 + d0 * r1, p1 + d1 * r1, mid);
      }
    }
  }
  // A low-poly ellipsoid; `jitter` roughens it (rocks), seeded by `n`.
  void sphere(Vec3 c, Vec3 r, int rings = 5, int segs = 8, float jitter = 0, std::uint32_t n = 1) {
    auto point = [&](int i, int j) {
      const float th = kPi * static_cast<float>(i) / static_cast<float>(rings);
      const float ph = 2 * kPi * static_cast<float>(j % segs) / static_cast<float>(segs);
      float k = 1;
      if (jitter > 0 && i > 0 && i < rings)
        k = 1 + jitter * (hash01(n * 977u + static_cast<std::uint32_t>(i * 131 + (j % segs))) - 0.5f);
      return Vec3{c.x + r.x * k * std::sin(th) * std::cos(ph), c.y + r.y * k * std::cos(th),
                  c.z + r.z * k * std::sin(th) * std::sin(ph)};
    };
    for (int i = 0; i < rings; ++i)
      for (int j = 0; j < segs; ++j) {
        const Vec3 a = point(i, j), b = point(i, j + 1), cc = point(i + 1, j + 1), d = point(i + 1, j);
        if (i == 0)
          tri(a, cc, d, c);
        else if (i == rings - 1)
          tri(a, b, d, c);
        else
          quad(a, b, cc, d, c);
      }
  }
  // A ring (torus) around the y axis of the frame.
  void torus(Vec3 c, float big, float small, int seg = 16, int tube = 6, float arc = 1) {
    for (int i = 0; i < seg; ++i) {
      const float a0 = 2 * kPi * arc * static_cast<float>(i) / static_cast<float>(seg);
      const float a1 = 2 * kPi * arc * static_cast<float>(i + 1) / static_cast<float>(seg);
      for (int j = 0; j < tube; ++j) {
        const float b0 = 2 * kPi * static_cast<float>(j) / static_cast<float>(tube);
        const float b1 = 2 * kPi * static_cast<float>(j + 1) / static_cast<float>(tube);
        auto p = [&](float a, float b) {
          const float rr = big + small * std::cos(b);
          return Vec3{c.x + rr * std::cos(a), c.y + small * std::sin(b), c.z + rr * std::sin(a)};
        };
        const Vec3 in0{c.x + big * std::cos((a0 + a1) / 2), c.y, c.z + big * std::sin((a0 + a1) / 2)};
        quad(p(a0, b0), p(a1, b0), p(a1, b1), p(a0, b1), in0);
      }
    }
  }

 private:
  MeshData& m_;
  Vec3 origin_{};
  Vec3 ax_{1, 0, 0}, ay_{0, 1, 0}, az_{0, 0, 1};
};

// ---- cars and wheels ----------------------------------------------------------------------------

enum class Body : std::uint8_t {
  Hatch,
  Sedan,
  Coupe,
  Sports,
  Pickup,
  Suv,
  Van,
  Muscle,
  Buggy,
  Jeep,
  Truck,
  Formula,
  Hyper,
  Monster,
  Hearse,
  Amphibian,
  Wagon
};
enum Extra : std::uint32_t {
  kNone = 0,
  kSpoiler = 1,
  kRoofLights = 2,
  kBullBar = 4,
  kSpikes = 8,
  kSpare = 16,
  kStripe = 32,
  kRoofRack = 64,
  kSideExhaust = 128,
  kArmour = 256,
  kWing = 512,
  kSnorkel = 1024,
};

struct Style {
  Body body;
  float length, width, height;  // body box, metres; height without the cabin
  float cabinHeight;
  float wheelRadius;
  std::uint32_t extras;
  std::uint32_t accent;  // stripe, trim
};

// The style of the car at this catalogue index (any index gives some style).
const Style& styleOf(int index);
// The body of a car in `s`, with its wheels or without (then they are objects of their own, so
// that they can turn) (meshes_cars.cpp); the taxi obstacle is one too.
void carBody(Builder& b, const Style& s, bool withWheels);

// ---- the families, each in a file of its own ----------------------------------------------------

// Car, Wheel and SecretCar (meshes_cars.cpp).
void carMesh(Builder& b, MeshKind kind, int variant, MeshData& out);
// Road, RoadBorder, RoadMarking, Arrow and Scenery (meshes_road.cpp).
void roadMesh(Builder& b, MeshKind kind, int variant, Vec3 size);
// The obstacles (meshes_track_objects.cpp).
void obstacleMesh(Builder& b, MeshKind kind, MeshData& out);
// The pickups and the other track objects, in the usual or the colour-blind-safe palette
// (meshes_track_objects.cpp).
void pickupMesh(Builder& b, MeshKind kind, int variant, MeshData& out);
// A standing figure (the zombie, the crash figure) (meshes_track_objects.cpp).
void humanoid(Builder& b, Color skin, Color shirt, Color legs, bool armsForward, float lean);
// The animated effects (meshes_effects.cpp).
void effect(Builder& b, MeshKind kind, Vec3 size, MeshData& m, int variant);

}  // namespace brak::content::meshkit
