// Procedural low-poly meshes, flat shaded, built once per kind and style.
//
// Sections: the builder, cars and wheels, road, obstacles, pickups and track objects, effects,
// dispatch, looks.
#include "content/meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/accessibility.h"
#include "core/keys.h"
#include "platform/camera.h"
#include "platform/store.h"

namespace brak::content {
namespace {

constexpr float kPi = 3.14159265358979f;

// Takes a colour as 0xRRGGBB and scales each byte to 0..1; alpha is given apart. For example
// 0xff8000 becomes r = 255/255 = 1, g = 128/255 = 0.502, b = 0. The same number gives the same
// floats again, which safePickupColours relies on when it looks for a colour by equality.
Color hex(std::uint32_t rgb, float a = 1) {
  return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
          static_cast<float>(rgb & 0xff) / 255.0f, a};
}
// Multiplies the three colour channels and leaves alpha as it was. Nothing is clamped, so a factor
// above 1 can push a bright channel past 1.
Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Vec3 norm(Vec3 v) {
  // A vector too short to have a direction gives straight up instead of a division by almost zero.
  // Triangles without area, such as those at the poles of a ball, therefore still carry a unit
  // normal.
  const float l = v.length();
  return l > 1e-9f ? v / l : Vec3{0, 1, 0};
}
// A small deterministic hash in [0, 1), so that scenery and rocks look the same every run.
float hash01(std::uint32_t n) {
  // Unsigned arithmetic wraps by definition, so the mixing is the same on each platform and for
  // large inputs.
  n = (n ^ 61u) ^ (n >> 16);
  n *= 9u;
  n ^= n >> 4;
  n *= 0x27d4eb2du;
  n ^= n >> 15;
  // Keeps the low 24 bits and divides by 2^24. A float holds 24-bit integers exactly, so the
  // largest result is 16777215/16777216, still below 1. Code that turns a draw into an index, such
  // as the container tiers in portScenery, depends on 1 being out of reach.
  return static_cast<float>(n & 0xffffff) / 16777216.0f;
}

// ---- the builder --------------------------------------------------------------------------------

// Appends flat-shaded triangles in a movable frame. Faces get the normal that points away from
// the `inside` point given with them, so winding never matters.
class Builder {
 public:
  // Keeps a reference, so the MeshData must outlive the builder. Shapes are appended behind what
  // the mesh already holds; clearing it first is the job of buildMesh.
  explicit Builder(MeshData& m) : m_(m) {}

  // Drawing state, copied into each vertex when a shape is added. A change affects the shapes that
  // follow and not those already built, so set colour and paint before the call. Both stay set
  // until changed, also after a helper such as carBody returns.
  Color color = Color::white();
  // A value above 0 marks body paint: buildMesh looks for it to recolour the taxi, the wreck and
  // the secret car. Parts with a fixed colour of their own, such as glass or tyres, are built with
  // 0.
  float paint = 0;
  float seed = 0;
  // When set, each vertex also carries the centre of the piece it belongs to; otherwise that field
  // is the zero vector. The animated effects set it once and then move `piece` before each
  // fragment.
  bool hasPiece = false;
  Vec3 piece{};  // piece centre (local) for animated kinds

  // The frame the following shapes are placed in: an origin, a yaw and a pitch (degrees).
  void at(Vec3 origin, float yawDeg = 0, float pitchDeg = 0, float rollDeg = 0) {
    // Sets the frame afresh and does not add to the one before: two calls in a row leave only the
    // second in force. The three rotated axes are stored, so that placing a point costs three
    // scaled additions rather than a quaternion product.
    origin_ = origin;
    const Quat q = Quat::euler(pitchDeg, yawDeg, rollDeg);
    ax_ = q * Vec3{1, 0, 0};
    ay_ = q * Vec3{0, 1, 0};
    az_ = q * Vec3{0, 0, 1};
  }
  // Back to the identity frame. Code that moved the frame calls this when done, or the shapes that
  // follow would be placed in the old one.
  void reset() { at({}); }
  Vec3 world(Vec3 p) const { return origin_ + ax_ * p.x + ay_ * p.y + az_ * p.z; }

  void tri(Vec3 a, Vec3 b, Vec3 c, Vec3 inside) {
    a = world(a);
    b = world(b);
    c = world(c);
    inside = world(inside);
    // The cross product gives the normal of the winding as passed in; the test below decides
    // whether it points outward. All points, `inside` too, are already in world terms here, so the
    // comparison holds in a turned frame.
    Vec3 n = norm(cross(b - a, c - a));
    // Wound counter-clockwise about the outward normal, so that the renderer may cull back faces.
    if (dot(n, (a + b + c) / 3.0f - inside) < 0) {
      // Normal and winding must turn together. Flipping just the normal would light the face
      // properly but leave its corners in clockwise order, and culling would then drop it.
      n = -n;
      std::swap(b, c);
    }
    // The piece centre goes through the frame in force now, like the corners, so both stay in the
    // same space.
    const Vec3 centre = hasPiece ? world(piece) : Vec3{};
    const auto first = static_cast<std::uint32_t>(m_.vertices.size());
    // Three fresh vertices per triangle, not shared with its neighbours: sharing would need one
    // normal for several faces, and the flat shading would be lost.
    for (Vec3 p : {a, b, c}) m_.vertices.push_back({p, n, color, paint, centre, seed});
    for (std::uint32_t i = 0; i < 3; ++i) m_.indices.push_back(first + i);
  }
  // Four corners in order round the face. A flat quad shares its corners between its two
  // triangles (fewer vertices to light); a folded one is drawn as two triangles of its own.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside) {
    // Works out the corners in world terms to judge the shape. The fallback below passes the local
    // corners on instead, because tri applies the frame itself; handing it the world ones would
    // place them twice.
    const Vec3 wa = world(a), wb = world(b), wc = world(c), wd = world(d), win = world(inside);
    Vec3 n = norm(cross(wb - wa, wc - wa));
    const Vec3 n2 = norm(cross(wc - wa, wd - wa));
    // Two cases cannot share one normal. The halves may differ in direction by more than about 2.6
    // degrees (cosine 0.999), or the first half may have no area, as where a and b meet at a pole,
    // so that n is merely the fallback of norm.
    if (dot(n, n2) < 0.999f || cross(wb - wa, wc - wa).length() < 1e-9f) {
      tri(a, b, c, inside);
      tri(a, c, d, inside);
      return;
    }
    std::array<Vec3, 4> p{wa, wb, wc, wd};
    if (dot(n, (wa + wb + wc + wd) / 4.0f - win) < 0) {
      n = -n;
      // Exchanging the second and fourth corner reverses the order round the face but keeps the
      // diagonal from p[0] to p[2], so the two triangles indexed below still cover the same quad.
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
    // A road of 230 m gives ceil(230 / 25) = 10 pieces of 23 m each. The outer max keeps one piece
    // when both ends are equal. Taking the absolute length lets a caller pass the ends in either
    // order, as Tile::land does.
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(z1 - z0) / 25.0f)));
    for (int i = 0; i < n; ++i) {
      const float a = z0 + (z1 - z0) * static_cast<float>(i) / static_cast<float>(n);
      const float c = z0 + (z1 - z0) * static_cast<float>(i + 1) / static_cast<float>(n);
      // The inside point lies one metre below the plane, which is what makes the face look up
      // whatever order the x and z limits come in.
      quad({x0, y, a}, {x1, y, a}, {x1, y, c}, {x0, y, c}, {(x0 + x1) / 2, y - 1, (a + c) / 2});
    }
  }
  // Takes the centre and the half-extents, so a box with half-height 0.5 is one metre tall. Note
  // the difference from frustum, which starts at the bottom centre and takes the full height.
  void box(Vec3 c, Vec3 h) { frustum({c.x, c.y - h.y, c.z}, h.x, h.z, h.x, h.z, 2 * h.y, 0); }
  // A box from its bottom centre: bottom half-extents (hx0, hz0), top (hx1, hz1), the top moved
  // by shiftZ along z: cabins, wedges, tapered posts.
  void frustum(Vec3 b, float hx0, float hz0, float hx1, float hz1, float h, float shiftZ) {
    // Corners 0 to 3 go round the bottom and 4 to 7 round the top in the same order, so corner i +
    // 4 stands above corner i. The six quads below rely on that pairing.
    const std::array<Vec3, 8> v = {Vec3{b.x - hx0, b.y, b.z - hz0},
                                   Vec3{b.x + hx0, b.y, b.z - hz0},
                                   Vec3{b.x + hx0, b.y, b.z + hz0},
                                   Vec3{b.x - hx0, b.y, b.z + hz0},
                                   Vec3{b.x - hx1, b.y + h, b.z - hz1 + shiftZ},
                                   Vec3{b.x + hx1, b.y + h, b.z - hz1 + shiftZ},
                                   Vec3{b.x + hx1, b.y + h, b.z + hz1 + shiftZ},
                                   Vec3{b.x - hx1, b.y + h, b.z + hz1 + shiftZ}};
    // Halfway up, the middle of the body has moved by half of shiftZ. Using this point keeps it
    // between the sloped front and back faces, so their normals come out pointing outward.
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
    // A negative far radius, the default, means a straight cylinder. Zero is a value of its own
    // and means a cone, so it cannot serve as the default.
    if (r1 < 0) r1 = r;
    const Vec3 axis = norm(p1 - p0);
    // The helper must not be nearly parallel to the axis, or the cross product below shrinks to
    // nothing. An upright axis has |y| = 1 and takes the x direction; a lying one takes y.
    const Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const Vec3 u = norm(cross(axis, helper));
    const Vec3 w = cross(axis, u);
    const Vec3 mid = (p0 + p1) / 2.0f;
    // u and w span the circle across the axis, and each step adds one side face and, with caps,
    // one wedge per end. A capped cone with 6 segments makes 6 sides and 6 base wedges, 12
    // triangles.
    for (int i = 0; i < seg; ++i) {
      const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
      const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(seg);
      const Vec3 d0 = u * std::cos(a0) + w * std::sin(a0);
      const Vec3 d1 = u * std::cos(a1) + w * std::sin(a1);
      // At the tip of a cone the two upper corners fall together, so one triangle is enough. The
      // same limit below leaves out the far cap, which would have no area.
      if (r1 > 1e-4f)
        quad(p0 + d0 * r, p0 + d1 * r, p1 + d1 * r1, p1 + d0 * r1, mid);
      else
        tri(p0 + d0 * r, p0 + d1 * r, p1, mid);
      if (caps) {
        // The caps are fans round the end points. Callers pass caps = false where an end is buried
        // or out of sight, which saves up to two triangles per segment.
        tri(p0, p0 + d0 * r, p0 + d1 * r, mid);
        if (r1 > 1e-4f) tri(p1, p1 + d0 * r1, p1 + d1 * r1, mid);
      }
    }
  }
  // A low-poly ellipsoid; `jitter` roughens it (rocks), seeded by `n`.
  void sphere(Vec3 c, Vec3 r, int rings = 5, int segs = 8, float jitter = 0, std::uint32_t n = 1) {
    // Ring i runs from the top pole (0) to the bottom one (rings), j round the y axis. The `%
    // segs` makes the last column ask for exactly the points of the first, roughness included, so
    // the surface closes without a crack.
    auto point = [&](int i, int j) {
      const float th = kPi * static_cast<float>(i) / static_cast<float>(rings);
      const float ph = 2 * kPi * static_cast<float>(j % segs) / static_cast<float>(segs);
      float k = 1;
      // The radius factor stays within jitter / 2 of 1: with 0.45 it lies between 0.775 and 1.225.
      // The poles are left smooth because the draw depends on j, and a pole moved by a different
      // amount for each j would tear open.
      if (jitter > 0 && i > 0 && i < rings)
        k = 1 + jitter * (hash01(n * 977u + static_cast<std::uint32_t>(i * 131 + (j % segs))) - 0.5f);
      return Vec3{c.x + r.x * k * std::sin(th) * std::cos(ph), c.y + r.y * k * std::cos(th),
                  c.z + r.z * k * std::sin(th) * std::sin(ph)};
    };
    for (int i = 0; i < rings; ++i)
      for (int j = 0; j < segs; ++j) {
        // Neighbouring cells compute their common corners again and get the same values, as
        // `point` depends on nothing but i, j and the arguments.
        const Vec3 a = point(i, j), b = point(i, j + 1), cc = point(i + 1, j + 1), d = point(i + 1, j);
        // In the first ring a and b are both the top pole, and in the last ring cc and d are both
        // the bottom one, so one triangle fills the cell.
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
    // `arc` is the fraction of the full circle that is built: 0.5 gives half a ring, 1 a closed
    // one. The tube's ends are left open when it stops short, and the callers cover them with
    // other shapes.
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
        // The centre of the tube in the middle of this segment, not the centre of the whole ring.
        // Measured from the ring's centre, the faces on the inner side of the tube would be turned
        // the wrong way.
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
// Bit flags, combined with | in a Style's `extras` and tested with &. A new one needs the next
// free power of two, here 2048, so that it does not overlap another.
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

// The measures from which carBody builds the mesh and carShape derives the positions of the parts
// that are separate objects. Both read the same row, so a changed number moves body and wheels
// together.
struct Style {
  Body body;
  float length, width, height;  // body box, metres; height without the cabin
  // Decides what stands on the body as well as its height: above 0.35 a closed cabin, above 0 up
  // to that a windscreen with open seats, and 0 nothing. A Buggy gets its roll cage whatever the
  // value.
  float cabinHeight;
  float wheelRadius;
  std::uint32_t extras;
  // An 0xRRGGBB number, to be passed through hex. It colours stripes, the rear wing, a truck's
  // cargo box and a racer's helmet, and is not affected by the car's paint.
  std::uint32_t accent;  // stripe, trim
};

// One style per catalogue car, in catalogue order.
constexpr std::array<Style, 31> kStyles = {{
    {Body::Hatch, 3.7f, 1.70f, 0.62f, 0.58f, 0.33f, kNone, 0x404040},                  // Sparrow
    {Body::Sedan, 4.5f, 1.80f, 0.60f, 0.52f, 0.35f, kStripe, 0xf4f4f4},                // Kestrel
    {Body::Pickup, 4.9f, 1.90f, 0.78f, 0.62f, 0.42f, kRoofRack | kBullBar, 0x3e3e3e},  // Bramble
    {Body::Suv, 4.6f, 1.95f, 0.85f, 0.66f, 0.45f, kSpare | kRoofRack, 0x2b2b2b},       // Pangolin
    {Body::Buggy, 3.6f, 1.85f, 0.45f, 0.80f, 0.42f, kRoofLights, 0x202020},            // Tumbleweed
    {Body::Van, 4.8f, 1.90f, 0.90f, 1.00f, 0.36f, kNone, 0x555555},                    // Cobblestone
    {Body::Jeep, 4.1f, 1.85f, 0.80f, 0.70f, 0.42f, kSpare | kArmour, 0x4b4b2b},        // Fennec
    {Body::Hatch, 3.9f, 1.78f, 0.62f, 0.56f, 0.36f, kSpoiler | kRoofLights | kStripe, 0xf0f0f0},  // Wombat
    {Body::Buggy, 3.4f, 1.75f, 0.42f, 0.75f, 0.38f, kStripe, 0x1b4f72},                           // Quokka
    {Body::Wagon, 4.6f, 1.80f, 0.62f, 0.58f, 0.37f, kRoofLights | kRoofRack, 0xd35400},           // Gravelrat
    {Body::Pickup, 5.1f, 2.00f, 0.85f, 0.64f, 0.46f, kBullBar | kSnorkel, 0x2d2d2d},              // Mudlark
    {Body::Muscle, 4.8f, 1.95f, 0.62f, 0.48f, 0.40f, kSpikes | kArmour | kSideExhaust, 0x7f8c8d},  // Marauder
    {Body::Coupe, 4.3f, 1.80f, 0.52f, 0.46f, 0.34f, kSpoiler | kStripe, 0xecf0f1},                 // Vortex
    {Body::Truck, 6.2f, 2.30f, 1.00f, 0.90f, 0.50f, kBullBar, 0xbdc3c7},                           // Ironbark
    {Body::Sedan, 4.7f, 1.85f, 0.62f, 0.52f, 0.36f, kNone, 0xd4ac0d},                              // Halberd
    {Body::Sports, 4.4f, 1.85f, 0.48f, 0.42f, 0.35f, kWing, 0xc0392b},                             // Nightjar
    {Body::Suv, 4.8f, 2.00f, 0.88f, 0.70f, 0.46f, kRoofLights | kSpare, 0x2e4053},           // Frostbite
    {Body::Jeep, 4.4f, 2.00f, 0.85f, 0.66f, 0.46f, kArmour | kSpikes | kBullBar, 0x1c1c1c},  // Ghoulhound
    {Body::Coupe, 4.2f, 1.80f, 0.55f, 0.30f, 0.34f, kStripe, 0x1abc9c},  // Sandpiper (open top)
    {Body::Monster, 4.3f, 2.10f, 0.75f, 0.60f, 0.70f, kRoofLights | kBullBar, 0x1c1c1c},    // Thornback
    {Body::Buggy, 3.8f, 1.95f, 0.50f, 0.80f, 0.45f, kArmour | kRoofLights, 0x17202a},       // Cinderfox
    {Body::Formula, 5.0f, 1.90f, 0.40f, 0.0f, 0.36f, kWing, 0xe74c3c},                      // Stormcrow
    {Body::Hyper, 4.6f, 2.00f, 0.48f, 0.40f, 0.36f, kWing | kStripe, 0x111111},             // Basilisk
    {Body::Truck, 5.6f, 2.20f, 0.95f, 0.90f, 0.52f, kRoofLights | kBullBar, 0x2874a6},      // Permafrost
    {Body::Hearse, 5.6f, 1.90f, 0.62f, 0.62f, 0.36f, kSpikes | kSideExhaust, 0x1b1b1b},     // Gravewalker
    {Body::Amphibian, 5.0f, 2.10f, 0.90f, 0.60f, 0.48f, kSnorkel | kRoofLights, 0xf1c40f},  // Leviathan
    {Body::Hyper, 4.5f, 1.98f, 0.46f, 0.40f, 0.35f, kSpoiler | kStripe, 0x111111},          // Sunspear
    {Body::Formula, 5.2f, 1.95f, 0.42f, 0.0f, 0.38f, kWing | kStripe, 0x8e44ad},            // Obsidian
    {Body::Monster, 4.5f, 2.20f, 0.80f, 0.62f, 0.74f, kRoofLights | kSpikes, 0xe5e7e9},     // Hailstorm
    {Body::Sports, 4.5f, 1.90f, 0.46f, 0.40f, 0.36f, kWing | kSideExhaust | kStripe, 0xf5b041},  // Wyvern
    {Body::Formula, 5.0f, 1.90f, 0.40f, 0.0f, 0.36f, kWing | kStripe, 0x2e86c1},                 // Skylance
}};

const Style& styleOf(int index) {
  const auto n = static_cast<int>(kStyles.size());
  // Wraps round at both ends. With 31 styles, index 31 gives style 0, and -1 gives (-1 + 31) % 31
  // = 30; the extra addition is needed because % keeps the sign of a negative number in C++.
  return kStyles[static_cast<std::size_t>(((index % n) + n) % n)];
}

const Color kGlass = hex(0x1f2a36);
const Color kTrim = hex(0x2a2a2a);
const Color kChrome = hex(0xc8ccd0);
const Color kHeadlight = hex(0xfff6c8);
const Color kTaillight = hex(0xd01818);

void wheelAt(Builder& b, Vec3 c, float r, float w) {
  b.paint = 0;
  b.color = hex(0x1a1a1a);
  // The tyre lies along x with `c` as its centre, so an upright wheel on the ground needs c.y
  // equal to its radius.
  b.cylinder({c.x - w / 2, c.y, c.z}, {c.x + w / 2, c.y, c.z}, r, 12);
  b.color = kChrome;
  const float side = c.x > 0 ? 1.0f : -1.0f;
  // The hub starts at the tyre's side face and stands out by 0.02 m, so it does not share a plane
  // with the tyre's cap and flicker against it.
  b.cylinder({c.x + side * w / 2, c.y, c.z}, {c.x + side * (w / 2 + 0.02f), c.y, c.z}, r * 0.6f, 10);
  // Spokes, so that the spin shows.
  b.color = hex(0x6c7378);
  for (int i = 0; i < 3; ++i) {
    const float a = kPi * static_cast<float>(i) / 3.0f;
    const Vec3 d{0, std::sin(a) * r * 0.55f, std::cos(a) * r * 0.55f};
    b.box({c.x + side * (w / 2 + 0.03f), c.y, c.z}, {0.015f, std::fabs(d.y) + 0.04f, std::fabs(d.z) + 0.04f});
  }
}

// The body of a car without its wheels (they are objects of their own, so that they can turn).
void carBody(Builder& b, const Style& s, bool withWheels) {
  // The car's frame: the ground at y = 0, the nose at z = -hl, the tail at +hl. The body runs from
  // y0 to y1; cabin, stripes and spoilers are set on y1.
  const float L = s.length, W = s.width, H = s.height, r = s.wheelRadius;
  // Ground clearance follows the wheel. A radius of 0.33 m puts the floor at 0.18 m, while a
  // Monster with 0.70 m wheels rides at 0.77 m, above their hubs. dressCar uses the same two
  // factors to find the exhaust tip.
  const float clear = s.body == Body::Monster ? r * 1.1f : r * 0.55f;
  const float y0 = clear, y1 = clear + H;
  const float hl = L / 2, hw = W / 2;
  // Painted parts are white with paint 1, and carry no colour of their own. Switch to paint 0
  // before adding trim, glass or lamps, and back again for the next painted panel.
  b.paint = 1;
  b.color = Color::white();

  // A racer shares neither cabin, lamps nor bumpers with the other bodies. The ground patch, the
  // extras, the exhaust tip and the wheels further down are common to both branches.
  if (s.body == Body::Formula) {
    // Open-wheel racer: a narrow tub, a long nose, side pods, wings and a helmet.
    b.frustum({0, y0, 0.3f}, 0.42f, hl * 0.55f, 0.32f, hl * 0.5f, H, 0);
    b.frustum({0, y0 + 0.05f, -hl * 0.55f}, 0.28f, hl * 0.35f, 0.12f, hl * 0.32f, H * 0.6f, 0.05f);
    b.box({0.62f, y0 + H * 0.4f, 0.5f}, {0.22f, H * 0.4f, 0.8f});
    b.box({-0.62f, y0 + H * 0.4f, 0.5f}, {0.22f, H * 0.4f, 0.8f});
    b.color = Color::white();
    b.box({0, y0 + 0.05f, -hl + 0.15f}, {hw * 0.95f, 0.04f, 0.22f});  // front wing
    b.box({0, y1 + 0.45f, hl - 0.2f}, {hw * 0.75f, 0.05f, 0.25f});    // rear wing
    b.paint = 0;
    b.color = kTrim;
    b.box({hw * 0.7f, y1 + 0.15f, hl - 0.2f}, {0.03f, 0.32f, 0.22f});
    b.box({-hw * 0.7f, y1 + 0.15f, hl - 0.2f}, {0.03f, 0.32f, 0.22f});
    b.color = hex(s.accent);
    b.sphere({0, y1 + 0.12f, 0.15f}, {0.2f, 0.2f, 0.22f}, 4, 8);  // helmet
    b.color = kGlass;
    b.box({0, y1 + 0.13f, -0.05f}, {0.16f, 0.05f, 0.03f});
    if (s.extras & kStripe) {
      b.color = hex(s.accent);
      b.box({0, y1 + 0.005f, -hl * 0.3f}, {0.08f, 0.01f, hl * 0.45f});
    }
  } else {
    // Lower body: a box with a tapered top, the nose a little lower than the tail.
    const float noseDrop =
        (s.body == Body::Sports || s.body == Body::Hyper || s.body == Body::Coupe) ? 0.18f : 0.06f;
    // The full-length lower body stops noseDrop short of y1; the slab after it fills the rest
    // further back. That slab spans from -0.65 to 0.95 of the half-length, so the front third
    // stays lower and reads as a bonnet.
    b.frustum({0, y0, 0}, hw, hl, hw * 0.96f, hl * 0.97f, H - noseDrop, 0);
    b.frustum({0, y0 + H - noseDrop, hl * 0.15f}, hw * 0.96f, hl * 0.8f, hw * 0.94f, hl * 0.78f, noseDrop,
              0.02f);

    // Cabin: glass sides with a painted roof.
    float cabLen = L * 0.42f, cabShift = 0.1f, topTaper = 0.7f;
    // Three numbers shape the cabin: its length, its shift (positive is toward the tail) and how
    // long its top is compared with its foot. Cases that leave a value alone keep the default set
    // above.
    switch (s.body) {
      case Body::Hatch:
        cabLen = L * 0.5f;
        cabShift = 0.35f;
        topTaper = 0.8f;
        break;
      case Body::Sedan:
        cabLen = L * 0.42f;
        cabShift = 0.05f;
        break;
      case Body::Coupe:
        cabLen = L * 0.36f;
        cabShift = 0.2f;
        topTaper = 0.6f;
        break;
      case Body::Sports:
      case Body::Hyper:
        cabLen = L * 0.32f;
        cabShift = 0.1f;
        topTaper = 0.55f;
        break;
      case Body::Pickup:
        cabLen = L * 0.3f;
        cabShift = -0.35f;
        topTaper = 0.85f;
        break;
      case Body::Suv:
      case Body::Wagon:
        cabLen = L * 0.6f;
        cabShift = 0.4f;
        topTaper = 0.9f;
        break;
      case Body::Van:
        cabLen = L * 0.78f;
        cabShift = 0.45f;
        topTaper = 0.95f;
        break;
      case Body::Muscle:
        cabLen = L * 0.34f;
        cabShift = 0.3f;
        topTaper = 0.7f;
        break;
      case Body::Jeep:
        cabLen = L * 0.45f;
        cabShift = 0.35f;
        topTaper = 0.95f;
        break;
      case Body::Truck:
        cabLen = L * 0.26f;
        // The cab covers -0.45 to -0.19 of the length and the cargo box further down -0.20 to
        // 0.48, so the two just overlap. Change one and the other must follow.
        cabShift = -L * 0.32f;
        topTaper = 0.9f;
        break;
      case Body::Monster:
        cabLen = L * 0.45f;
        cabShift = 0.25f;
        topTaper = 0.85f;
        break;
      case Body::Hearse:
        cabLen = L * 0.62f;
        cabShift = 0.55f;
        topTaper = 0.95f;
        break;
      case Body::Amphibian:
        cabLen = L * 0.4f;
        cabShift = -0.2f;
        topTaper = 0.8f;
        break;
      case Body::Buggy:
        cabLen = L * 0.45f;
        cabShift = 0.2f;
        topTaper = 0.9f;
        break;
      // This body is handled by the branch above and does not get here; the case keeps the switch
      // complete over the enum.
      case Body::Formula:
        break;
    }
    const float ch = s.cabinHeight;
    // Tested before the cabin height, because the buggies have heights of 0.75 m and more and
    // would otherwise get a glass cabin.
    if (s.body == Body::Buggy) {
      // An open roll cage over two seats.
      b.paint = 0;
      b.color = kTrim;
      // Half-width and half-length of the cage at its foot. The four posts lean in to 0.9 and 0.7
      // of these, and the rails on top use the same factors so that they end at the posts.
      const float cx = hw * 0.85f, cz = cabLen / 2;
      for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
          b.cylinder({sx * cx, y1, cabShift + sz * cz}, {sx * cx * 0.9f, y1 + ch, cabShift + sz * cz * 0.7f},
                     0.05f, 6);
      for (float sx : {-1.0f, 1.0f})
        b.cylinder({sx * cx * 0.9f, y1 + ch, cabShift - cz * 0.7f},
                   {sx * cx * 0.9f, y1 + ch, cabShift + cz * 0.7f}, 0.05f, 6);
      for (float sz : {-1.0f, 1.0f})
        b.cylinder({-cx * 0.9f, y1 + ch, cabShift + sz * cz * 0.7f},
                   {cx * 0.9f, y1 + ch, cabShift + sz * cz * 0.7f}, 0.05f, 6);
      b.color = hex(0x2c2c2c);
      b.box({0.35f, y1 + 0.25f, cabShift + 0.2f}, {0.25f, 0.25f, 0.08f});
      b.box({-0.35f, y1 + 0.25f, cabShift + 0.2f}, {0.25f, 0.25f, 0.08f});
    } else if (ch > 0.35f) {
      b.paint = 0;
      b.color = kGlass;
      // The glass takes the lower 92 percent of the cabin height and the painted roof plate is
      // laid on top of it with the glass's own upper size, so no glass edge shows past it.
      b.frustum({0, y1, cabShift}, hw * 0.88f, cabLen / 2, hw * 0.8f, cabLen / 2 * topTaper, ch * 0.92f, 0);
      b.paint = 1;
      b.color = Color::white();
      b.box({0, y1 + ch * 0.92f + 0.035f, cabShift}, {hw * 0.8f, 0.035f, cabLen / 2 * topTaper});
    } else if (ch > 0) {
      // Open top: a windscreen and seats.
      b.paint = 0;
      b.color = kGlass;
      // A thin upright slab at the front edge of the cabin, its top moved 0.15 m toward the tail,
      // which gives the rake of a windscreen.
      b.frustum({0, y1, cabShift - cabLen / 2}, hw * 0.86f, 0.05f, hw * 0.8f, 0.04f, ch, 0.15f);
      b.color = hex(0x6e2c00);
      b.box({0.4f, y1 + 0.15f, cabShift + 0.25f}, {0.28f, 0.15f, 0.25f});
      b.box({-0.4f, y1 + 0.15f, cabShift + 0.25f}, {0.28f, 0.15f, 0.25f});
    }

    if (s.body == Body::Pickup) {
      b.paint = 1;
      b.color = Color::white();
      // The bed walls are centred here and reach from -0.03 to 0.93 of the half-length, 0.36 m
      // high; the tailgate closes them at the rear. They take the car's paint like the body.
      const float bz = hl * 0.45f;
      b.box({hw * 0.92f, y1 + 0.18f, bz}, {0.06f, 0.18f, hl * 0.48f});
      b.box({-hw * 0.92f, y1 + 0.18f, bz}, {0.06f, 0.18f, hl * 0.48f});
      b.box({0, y1 + 0.18f, hl - 0.06f}, {hw * 0.92f, 0.18f, 0.06f});
    }
    if (s.body == Body::Truck) {
      b.paint = 0;
      b.color = hex(s.accent);
      b.box({0, y1 + ch * 0.55f, L * 0.14f}, {hw, ch * 0.75f, L * 0.34f});  // cargo box
      b.color = shade(hex(s.accent), 0.8f);
      for (int i = 0; i < 5; ++i)
        b.box({hw + 0.01f, y1 + ch * 0.55f, L * 0.14f - L * 0.3f + static_cast<float>(i) * L * 0.15f},
              {0.02f, ch * 0.7f, 0.05f});
    }
    if (s.body == Body::Amphibian) {
      b.paint = 0;
      b.color = hex(0x7b7d7d);
      b.frustum({0, y0 - 0.1f, -hl * 0.85f}, hw * 0.9f, 0.25f, hw * 0.7f, 0.1f, 0.4f, -0.2f);  // bow
    }

    // Lights, bumpers and the grille.
    b.paint = 0;
    b.color = kHeadlight;
    // Lamps, bumpers and grille stand a few centimetres out from the nose or tail. Flush with it
    // they would lie in the same plane as the body and flicker.
    b.box({hw * 0.65f, y0 + H * 0.6f, -hl - 0.01f}, {hw * 0.18f, 0.07f, 0.03f});
    b.box({-hw * 0.65f, y0 + H * 0.6f, -hl - 0.01f}, {hw * 0.18f, 0.07f, 0.03f});
    b.color = kTaillight;
    b.box({hw * 0.7f, y0 + H * 0.65f, hl + 0.01f}, {hw * 0.15f, 0.06f, 0.03f});
    b.box({-hw * 0.7f, y0 + H * 0.65f, hl + 0.01f}, {hw * 0.15f, 0.06f, 0.03f});
    b.color = kTrim;
    b.box({0, y0 + 0.08f, -hl - 0.03f}, {hw * 0.98f, 0.09f, 0.05f});
    b.box({0, y0 + 0.08f, hl + 0.03f}, {hw * 0.98f, 0.09f, 0.05f});
    b.box({0, y0 + H * 0.45f, -hl - 0.015f}, {hw * 0.35f, H * 0.14f, 0.02f});
    // Dark sills between the wheels.
    b.box({hw + 0.01f, y0 + 0.08f, 0}, {0.02f, 0.07f, hl * 0.55f});
    b.box({-hw - 0.01f, y0 + 0.08f, 0}, {0.02f, 0.07f, hl * 0.55f});

    if (s.extras & kStripe) {
      b.color = hex(s.accent);
      b.box({0.22f, y1 + 0.002f, -hl * 0.45f}, {0.1f, 0.01f, hl * 0.45f});
      b.box({-0.22f, y1 + 0.002f, -hl * 0.45f}, {0.1f, 0.01f, hl * 0.45f});
    }
  }

  b.paint = 0;
  // A dark patch on the ground keeps the car on the road.
  b.color = hex(0x161618);
  // Part of the car's mesh and slightly larger than its outline. At 0.015 m it lies above the road
  // (0), the edge lines (0.01) and the centre dashes (0.012) of a road at the same height, so none
  // of them shows through.
  b.flat(-hw * 1.05f, -hl * 1.02f, hw * 1.05f, hl * 1.02f, 0.015f);
  // Height on which roof lights, the rack and the snorkel are based. A racer has no cabin, so a
  // fixed 0.3 m above the body stands in for it.
  const float roofY = y1 + (s.body == Body::Formula ? 0.3f : s.cabinHeight);
  if (s.extras & kSpoiler) {
    b.color = kTrim;
    b.box({hw * 0.6f, y1 + 0.12f, hl - 0.25f}, {0.04f, 0.12f, 0.06f});
    b.box({-hw * 0.6f, y1 + 0.12f, hl - 0.25f}, {0.04f, 0.12f, 0.06f});
    b.paint = 1;
    b.color = Color::white();
    b.box({0, y1 + 0.26f, hl - 0.25f}, {hw * 0.85f, 0.03f, 0.18f});
    // The plate above was painted; the extras after it are trim and chrome, and without this they
    // would be marked as body paint.
    b.paint = 0;
  }
  // A racer already has its rear wing from its own branch, so the flag must not add a second one.
  if ((s.extras & kWing) && s.body != Body::Formula) {
    b.color = kTrim;
    b.box({hw * 0.5f, y1 + 0.2f, hl - 0.3f}, {0.04f, 0.2f, 0.08f});
    b.box({-hw * 0.5f, y1 + 0.2f, hl - 0.3f}, {0.04f, 0.2f, 0.08f});
    b.color = hex(s.accent);
    b.frustum({0, y1 + 0.4f, hl - 0.3f}, hw * 0.95f, 0.25f, hw * 0.95f, 0.12f, 0.06f, 0.1f);
  }
  if (s.extras & kRoofLights) {
    b.color = kTrim;
    b.box({0, roofY + 0.1f, -0.1f}, {hw * 0.7f, 0.05f, 0.08f});
    b.color = kHeadlight;
    // Four lamps a third of the half-width apart, at -0.50, -0.17, 0.17 and 0.50 of it, set just
    // in front of the bar they sit on.
    for (int i = 0; i < 4; ++i)
      b.box({-hw * 0.5f + static_cast<float>(i) * hw / 3, roofY + 0.12f, -0.19f}, {0.09f, 0.07f, 0.02f});
  }
  if (s.extras & kRoofRack) {
    b.color = kTrim;
    b.box({hw * 0.7f, roofY + 0.1f, 0.3f}, {0.03f, 0.03f, 0.7f});
    b.box({-hw * 0.7f, roofY + 0.1f, 0.3f}, {0.03f, 0.03f, 0.7f});
    b.color = hex(0x8d6e63);
    b.box({0, roofY + 0.2f, 0.4f}, {hw * 0.5f, 0.12f, 0.35f});
  }
  if (s.extras & kBullBar) {
    b.color = kChrome;
    b.box({0, y0 + H * 0.45f, -hl - 0.14f}, {hw * 0.8f, 0.05f, 0.04f});
    b.box({hw * 0.5f, y0 + H * 0.35f, -hl - 0.14f}, {0.04f, H * 0.35f, 0.04f});
    b.box({-hw * 0.5f, y0 + H * 0.35f, -hl - 0.14f}, {0.04f, H * 0.35f, 0.04f});
  }
  if (s.extras & kSpikes) {
    b.color = kChrome;
    for (int i = 0; i < 5; ++i) {
      const float x = -hw * 0.8f + static_cast<float>(i) * hw * 0.4f;
      // Cones of 0.4 m pointing forward: the far radius of 0 makes the tip. They start 0.05 m
      // ahead of the nose.
      b.cylinder({x, y0 + H * 0.4f, -hl - 0.05f}, {x, y0 + H * 0.4f, -hl - 0.45f}, 0.07f, 5, 0);
    }
  }
  if (s.extras & kArmour) {
    b.color = hex(0x5d6d7e);
    b.box({hw + 0.03f, y0 + H * 0.55f, 0}, {0.04f, H * 0.3f, hl * 0.7f});
    b.box({-hw - 0.03f, y0 + H * 0.55f, 0}, {0.04f, H * 0.3f, hl * 0.7f});
    b.color = kTrim;
    for (int i = 0; i < 3; ++i)
      b.box({0, y1 + 0.02f, -hl * 0.7f + static_cast<float>(i) * 0.25f}, {hw * 0.7f, 0.02f, 0.04f});
  }
  // A spare wheel (kSpare) is an object of its own, kept upright (the car builder's SpareWheel).
  if (s.extras & kSideExhaust) {
    b.color = kChrome;
    b.cylinder({hw + 0.08f, y0 + 0.1f, -hl * 0.3f}, {hw + 0.08f, y0 + 0.1f, hl * 0.4f}, 0.07f, 6);
    b.cylinder({-hw - 0.08f, y0 + 0.1f, -hl * 0.3f}, {-hw - 0.08f, y0 + 0.1f, hl * 0.4f}, 0.07f, 6);
  }
  if (s.extras & kSnorkel) {
    b.color = kTrim;
    b.cylinder({hw * 0.95f, y0 + H * 0.7f, -hl * 0.35f}, {hw * 0.95f, roofY + 0.15f, -hl * 0.2f}, 0.06f, 6);
  }
  // Exhaust tips at the rear.
  b.color = kChrome;
  // dressCar puts the flame object at the far end of this pipe: 0.45 of the half-width across,
  // 0.12 m above the floor and 0.12 m behind the tail. Move the pipe and that position has to move
  // too.
  b.cylinder({hw * 0.45f, y0 + 0.12f, hl}, {hw * 0.45f, y0 + 0.12f, hl + 0.12f}, 0.05f, 6);

  if (withWheels) {
    CarShape shape;
    shape.wheelRadius = r;
    for (int i = 0; i < 4; ++i) {
      // Even wheels are on +x and the first two at the front, the order carWheelPosition uses as
      // well. The offsets match carShape: 0.06 m inside the body's side and 0.32 of the length
      // from the middle.
      const float x = (i % 2 == 0 ? 1.0f : -1.0f) * (hw - 0.06f);
      const float z = (i < 2 ? -1.0f : 1.0f) * L * 0.32f;
      wheelAt(b, {x, r, z}, r, s.body == Body::Monster ? 0.5f : 0.26f);
    }
  }
}

// ---- road ---------------------------------------------------------------------------------------

struct ThemeColors {
  // Colours as 0xRRGGBB. `ground` is used for the road's shoulders; `wall` and `wallTop` alternate
  // along the border's top rail, the former darkened there.
  std::uint32_t road, ground, line, wall, wallTop;
};
// Indexed by RoadTheme, so the rows must stand in the order of that enum. Its Count fixes the
// size: a row too many does not compile, but a missing one would leave the last theme all black.
constexpr std::array<ThemeColors, static_cast<std::size_t>(RoadTheme::Count)> kTheme = {{
    {0x3d3f44, 0x6d7b5a, 0xf0f0f0, 0xb5b5b0, 0xe0b020},  // City
    {0x6b5a45, 0x7fa34a, 0xf5e6b0, 0x8a6a46, 0x6d5234},  // Farm
    {0x8c7a60, 0xd8bf8a, 0xf0e0c0, 0xb08a5a, 0x8a6a42},  // Desert
    {0x5b5648, 0x9b8a66, 0xd8c89a, 0x6b6a50, 0x4a4938},  // Warzone
    {0x7b5f44, 0x5e7d3a, 0xeeeeee, 0x9b7b55, 0xc0392b},  // Rally
    {0x5a5a5c, 0xe9d8a6, 0xffffff, 0x4fb0c6, 0xffffff},  // Beach
    {0x3a3530, 0x4f4a3a, 0xb0a070, 0x5b4b3b, 0x7b241c},  // Wasteland
    {0x38393d, 0x4d6b3a, 0xf5f5f5, 0xa0a0a0, 0xd0d0d0},  // Mountain
    {0x46484c, 0x707478, 0xf1c40f, 0x2e86c1, 0xf1c40f},  // Port
    {0x8a9096, 0xeef3f7, 0xd04040, 0xcfd8df, 0x2e86c1},  // Winter
    {0x5a4a42, 0x9a7560, 0xf0f0f0, 0x8a6050, 0x6a4030},  // Rocks
    {0x2f3034, 0x3f8f3f, 0xffffff, 0xd0d0d0, 0xe02020},  // Circuit
    {0x6a6a6a, 0xe5d29a, 0xffffff, 0x48c9b0, 0xffffff},  // Surf
}};

const ThemeColors& themeOf(int v) {
  // Clamps rather than wraps: a number below the range gives the first theme and one above it the
  // last.
  return kTheme[static_cast<std::size_t>(std::clamp(v, 0, static_cast<int>(RoadTheme::Count) - 1))];
}

// ---- level scenery ------------------------------------------------------------------------------
//
// What lies beyond a road's shoulders belongs to the level, whichever car drives there: its ground
// or water and its landmarks, built for one tile a road segment long (x across, +x on the player's
// left, z along the tile, its middle at 0). The walls hide whatever stands low near the road, so
// the landmarks close to it are tall and the low ones stand further out. Pieces are cheap (a box
// is 12 triangles, a cone 12, a quad facing the road 2), so that a tile stays within a few hundred
// triangles; every tile of a level is the same mesh, built once.

struct Tile {
  // The builder is shared and borrowed, so the colour set by one helper stays in force for direct
  // calls on b. The helpers set their own colour first.
  Builder& b;
  int level;
  float hl;     // half the tile's length
  // Where the level's own land begins: half the road's width plus the 3 m shoulder that road()
  // builds. The landmarks are placed as offsets from it, so they move outward with a wider road.
  float start;  // |x| at which the shoulders end
  // A fixed draw in [0, 1) for piece i, draw k: the same scenery in every run.
  float r(int i, int k) const {
    // Level, piece and draw number are all that goes in. The side of the road does not, so a loop
    // run for both sides gets the same draws and the two sides mirror each other unless the code
    // adds `side` itself. Use a fresh k for a value that should vary on its own.
    return hash01(static_cast<std::uint32_t>(level) * 7919u + static_cast<std::uint32_t>(i) * 131u +
                  static_cast<std::uint32_t>(k) * 17u);
  }
  // Where piece i of n along the tile lies, jittered by up to `jitter` of its spacing.
  float along(int i, int n, float jitter = 0.3f) const {
    // Piece 0 is the one nearest +z and higher numbers lie further toward -z. For hl = 115 and n =
    // 7 a step is 32.9 m, so piece 0 sits at 98.6, moved by at most 2.5 m with a jitter of 0.15.
    // Draw 9 is taken by this jitter.
    const float step = 2 * hl / static_cast<float>(n);
    return hl - (static_cast<float>(i) + 0.5f) * step + (r(i, 9) - 0.5f) * jitter * step;
  }
  // Ground (or water) on one side, from |x| = x0 to x1, at height y.
  void land(float side, float x0, float x1, float y, Color c) {
    b.color = c;
    // On the right side (-1) the x limits come in falling order, and z falls on both sides.
    // Builder::flat copes with either, so the land still faces up.
    b.flat(side * x0, hl, side * x1, -hl, y);
  }
  // A quad standing across x = `x`, from z0 to z1 and y0 to y1, facing the road.
  void face(float x, float y0, float y1, float z0, float z1, Color c) {
    b.color = c;
    // The inside point is put one metre behind the quad as seen from the road, so the visible side
    // looks toward x = 0. The back is culled if the renderer culls, so do not use this for things
    // seen from both sides.
    const float out = x > 0 ? x + 1 : x - 1;
    b.quad({x, y0, z0}, {x, y0, z1}, {x, y1, z1}, {x, y1, z0}, {out, (y0 + y1) / 2, (z0 + z1) / 2});
  }
  // A quad standing across z = `z`, from x0 to x1 and y0 to y1, facing the camera (+z).
  void front(float z, float x0, float x1, float y0, float y1, Color c) {
    b.color = c;
    b.quad({x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, {(x0 + x1) / 2, (y0 + y1) / 2, z - 1});
  }
  void box(Vec3 bottom, Vec3 half, Color c) {
    b.color = c;
    // Unlike Builder::box this takes the bottom centre. `half` is still a half-extent: a half.y of
    // 4 makes a thing 8 m tall standing on bottom.y.
    b.box({bottom.x, bottom.y + half.y, bottom.z}, half);
  }
  void pine(Vec3 p, float h, Color leaves) {
    b.color = hex(0x5d4037);
    // The trunk ends at 0.3 of the height while the crown starts at 0.2, so its open top is hidden
    // in the leaves.
    b.cylinder(p, {p.x, p.y + h * 0.3f, p.z}, h * 0.05f, 4, -1, false);
    b.color = leaves;
    b.cylinder({p.x, p.y + h * 0.2f, p.z}, {p.x, p.y + h, p.z}, h * 0.24f, 6, 0);
  }
  void roundTree(Vec3 p, float h, Color leaves) {
    b.color = hex(0x6d4c41);
    b.cylinder(p, {p.x, p.y + h * 0.45f, p.z}, h * 0.05f, 4, -1, false);
    b.color = leaves;
    // The crown reaches from 0.32 to 0.98 of the height, which buries the top of the trunk at
    // 0.45.
    b.sphere({p.x, p.y + h * 0.65f, p.z}, {h * 0.3f, h * 0.33f, h * 0.3f}, 3, 5);
  }
  void palm(Vec3 p, float h) {
    b.color = hex(0x8d6e63);
    b.cylinder(p, {p.x + 0.6f, p.y + h, p.z}, 0.35f, 5, 0.2f, false);
    b.color = hex(0x2e8b57);
    const Vec3 top{p.x + 0.6f, p.y + h, p.z};
    for (int i = 0; i < 6; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / 6.0f;
      const Vec3 tip{top.x + std::cos(a) * 3.6f, top.y - 1.4f, top.z + std::sin(a) * 3.6f};
      // Sideways half-width of a leaf at its middle, at right angles to its direction. The four
      // corners form a flat kite from the crown to the drooping tip; the inside point below the
      // crown turns it to face up.
      const Vec3 across{-std::sin(a) * 0.8f, 0, std::cos(a) * 0.8f};
      b.quad(top, top + across + (tip - top) * 0.5f, tip, top - across + (tip - top) * 0.5f,
             {top.x, top.y - 3, top.z});
    }
  }
};

void cityScenery(Tile& t) {
  const Color walls[] = {hex(0xc7b299), hex(0x95a5a6), hex(0xd98880), hex(0x85c1e9), hex(0xf7dc6f)};
  for (float side : {1.0f, -1.0f}) {
    t.land(side, t.start, t.start + 7, 0.02f, hex(0xa6a6a0));  // the pavement
    t.land(side, t.start + 7, t.start + 120, 0, hex(0x6f706b));
    // Blocks along the pavement, near to far (the camera looks toward -z), so that the depth
    // test spares what lies behind.
    for (int i = 0; i < 7; ++i) {
      // Heights run from 9 to 39 m. The loop below starts bands at 2.5, 7 and 11.5 m and stops
      // before 16: a 9 m block gets two, and one above 13 m gets three, since windows higher up
      // would add triangles for little.
      const float z = t.along(i, 7, 0.15f), h = 9 + t.r(i, 1) * 30;
      // Steps of 3 through five colours give 0, 3, 1, 4, 2 and so on, so neighbours differ; the
      // other side starts at 2 so that the two rows do not match.
      const Color wall = walls[static_cast<std::size_t>(i * 3 + (side > 0 ? 0 : 2)) % 5];
      const float x = side * (t.start + 14);
      t.box({x, 0, z}, {7, h / 2, 13}, wall);
      // Bands of windows on the face toward the road.
      for (float y = 2.5f; y < h - 1.5f && y < 16; y += 4.5f)
        t.face(x - side * 7.05f, y, y + 1.6f, z - 11, z + 11, shade(hex(0x9ec9e8), 0.7f + 0.3f * t.r(i, 2)));
    }
    // The second row of towers behind them.
    for (int i = 0; i < 5; ++i)
      t.box({side * (t.start + 40 + t.r(i, 3) * 20), 0, t.along(i, 5)}, {8, 15 + t.r(i, 4) * 25, 10},
            shade(walls[static_cast<std::size_t>(i + 1) % 5], 0.8f));
    // Street lights on the pavement.
    for (int i = 0; i < 3; ++i) {
      const float z = t.along(i, 3, 0);
      t.box({side * (t.start + 1.5f), 0, z}, {0.12f, 4, 0.12f}, hex(0x4a4a4a));
      // The arm with the lamp spans from the pole to 0.3 m over the shoulder, near the pole's top
      // at 8 m.
      t.box({side * (t.start + 0.6f), 7.8f, z}, {0.9f, 0.12f, 0.2f}, hex(0xfff6c8));
    }
  }
}

void bridgeScenery(Tile& t) {
  const Color steel = hex(0xb0413e), stone = hex(0x8c8c86);
  for (float side : {1.0f, -1.0f}) {
    const float x = side * (t.start + 0.5f);
    // The deck's edge, and a through truss along it: the top chord, posts and diagonals.
    t.face(side * t.start, -1.4f, 0, t.hl, -t.hl, stone);
    constexpr int kBays = 20;
    // The truss is divided evenly over the tile, 11.5 m a bay for a 230 m tile, so it starts and
    // ends at the tile's edges and meets the next tile's without a gap.
    const float bay = 2 * t.hl / kBays;
    for (int i = 0; i < kBays; ++i) {
      const float z0 = t.hl - static_cast<float>(i) * bay, z1 = z0 - bay;
      t.face(x, 0, 0.5f, z0, z1, steel);  // the railing's foot
      t.face(x, 6.2f, 7, z0, z1, steel);  // the top chord
      t.face(x, 0, 6.2f, z0, z0 - 0.5f, steel);
      t.b.color = steel;
      const float out = side * 2;
      // Foot of the diagonal at za, head at zb. Even bays have the foot at the far end and odd
      // ones at the near end, so feet meet feet and heads meet heads. The sign tests below widen
      // the strip by 0.6 m toward the inside of its bay.
      const float za = i % 2 ? z0 : z1, zb = i % 2 ? z1 : z0;  // diagonals zig-zag
      t.b.quad({x, 0.5f, za}, {x, 0.5f, za + (za > zb ? -0.6f : 0.6f)},
               {x, 6.2f, zb + (za > zb ? 0.6f : -0.6f)}, {x, 6.2f, zb}, {x + out, 3, (za + zb) / 2});
    }
    // A pier into the water under each tile's middle, and far shores with hills.
    t.box({side * (t.start - 4), -12, 0}, {5, 5.5f, 3}, stone);
    for (int i = 0; i < 3; ++i)
      t.box({side * (t.start + 120 + t.r(i, 1) * 20), -4, t.along(i, 3)}, {18, 5 + t.r(i, 2) * 8, 40},
            hex(0x5f7a5a));
    // A sailing boat out on the water.
    const float bz = t.along(side > 0 ? 0 : 1, 2, 0.8f),
                bx = side * (t.start + 45 + t.r(side > 0 ? 4 : 5, 1) * 30);
    t.box({bx, -4, bz}, {1.5f, 0.6f, 4}, hex(0xf4f4f4));
    t.b.color = hex(0xf5f0e0);
    t.b.tri({bx, -2.8f, bz + 3}, {bx, 5, bz}, {bx, -2.8f, bz - 2.5f}, {bx - side * 3, 0, bz});
  }
}

void farmScenery(Tile& t) {
  const Color crops[] = {hex(0xd9c25a), hex(0x6fa84a), hex(0x8a6440), hex(0x9cc35a)};
  for (float side : {1.0f, -1.0f}) {
    // Fields in bands along the road, each its own crop.
    for (int k = 0; k < 3; ++k)
      t.land(side, t.start + static_cast<float>(k) * 35,
             t.start + static_cast<float>(k + 1) * 35 + (k == 2 ? 40.0f : 0.0f), 0,
             crops[static_cast<std::size_t>(k + (side > 0 ? 0 : 1)) % 4]);
    // A red barn with its dark roof and a silo beside it, out in the fields.
    const float bz = t.along(side > 0 ? 0 : 1, 2, 0.5f), bx = side * (t.start + 34);
    t.box({bx, 0, bz}, {6, 3.5f, 9}, hex(0xa93226));
    t.b.color = hex(0x5b2c1a);
    // The top is 0.4 m half-wide but as long as the foot, which turns the frustum into a gabled
    // roof. It starts at 7 m, twice the barn's half-height, and overhangs the walls by 0.4 m.
    t.b.frustum({bx, 7, bz}, 6.4f, 9.4f, 0.4f, 9.4f, 3.5f, 0);
    t.b.color = hex(0xc8ccd0);
    t.b.cylinder({bx + side * 9, 0, bz - 4}, {bx + side * 9, 12, bz - 4}, 2.2f, 6, -1, false);
    t.b.cylinder({bx + side * 9, 12, bz - 4}, {bx + side * 9, 14, bz - 4}, 2.2f, 6, 0, false);
    // Trees along the field edges and round hay bales in the stubble.
    for (int i = 0; i < 3; ++i)
      t.roundTree({side * (t.start + 12 + t.r(i, 1) * 14), 0, t.along(i, 3)}, 7 + t.r(i, 2) * 4,
                  hex(0x3d8b37));
    for (int i = 0; i < 3; ++i)
      t.box({side * (t.start + 55 + t.r(i, 3) * 20), 0, t.along(i, 3, 0.8f)}, {1.2f, 1.2f, 1.2f},
            hex(0xe0c068));
  }
}

void tougeScenery(Tile& t) {
  const Color rock = hex(0x6b625a);
  // The mountainside on the left: a broken cliff rising from the road.
  t.land(1, t.start, t.start + 8, 0, hex(0x55604a));
  for (int i = 0; i < 8; ++i) {
    const float z = t.along(i, 8, 0.1f);
    t.b.color = shade(rock, 0.85f + 0.25f * t.r(i, 1));
    // Eight blocks, each 32 m long at the foot, on a spacing of about 29 m: they overlap and close
    // into one cliff. Heights vary from 16 to 34 m so that the skyline is broken.
    t.b.frustum({t.start + 14, 0, z}, 7, 16, 3, 12, 16 + t.r(i, 2) * 18, 0);
  }
  for (int i = 0; i < 4; ++i) t.pine({t.start + 6, 0, t.along(i, 4)}, 8 + t.r(i, 3) * 3, hex(0x2f5a3a));
  // The valley on the right: a grassy edge, a fall, and the far ridge in the haze.
  t.land(-1, t.start, t.start + 10, 0, hex(0x4d6b3a));
  t.b.color = hex(0x3d5a34);
  // The slope joins the grass edge at 0 with the valley floor at -14, 12 m further out. The inside
  // point far below makes it face up and away from the road. Its numbers must agree with the two
  // lands on either side of it.
  t.b.quad({-(t.start + 10), 0, t.hl}, {-(t.start + 10), 0, -t.hl}, {-(t.start + 22), -14, -t.hl},
           {-(t.start + 22), -14, t.hl}, {0, -30, 0});
  t.land(-1, t.start + 22, t.start + 160, -14, hex(0x34503a));
  for (int i = 0; i < 4; ++i) {
    t.b.color = hex(0x4f4a6a);
    // Ridges stand on the valley floor, so 14 m of their height is lost below road level: their
    // tops are between 26 and 61 m above it.
    t.b.frustum({-(t.start + 110 + t.r(i, 4) * 40), -14, t.along(i, 4)}, 30, 30, 4, 6, 40 + t.r(i, 5) * 35,
                0);
  }
  for (int i = 0; i < 4; ++i)
    t.pine({-(t.start + 4 + t.r(i, 6) * 5), 0, t.along(i, 4)}, 9 + t.r(i, 7) * 3, hex(0x24593a));
  // A red gate of a wayside shrine above the valley.
  const float gz = 0, gx = -(t.start + 5);
  t.b.color = hex(0xc0392b);
  for (float dz : {-2.2f, 2.2f}) t.b.cylinder({gx, 0, gz + dz}, {gx, 5.5f, gz + dz}, 0.25f, 5, -1, false);
  t.box({gx, 5.5f, gz}, {0.35f, 0.25f, 3.4f}, hex(0x2a2a2a));
  t.box({gx, 4.4f, gz}, {0.25f, 0.2f, 2.6f}, hex(0xc0392b));
}

void wardesertScenery(Tile& t) {
  const Color sand = hex(0xb3996a), ruin = hex(0x9a8a70), dark = hex(0x3b3a30);
  for (float side : {1.0f, -1.0f}) {
    t.land(side, t.start, t.start + 130, 0, sand);
    // Shelled houses: walls of uneven height with holes where the roof was.
    for (int i = 0; i < 4; ++i) {
      const float z = t.along(i, 4), x = side * (t.start + 10 + t.r(i, 1) * 12);
      // Walls are full boxes from the ground, here 6 to 12 m high. Each wall takes a draw of its
      // own, which gives the house its uneven top.
      t.box({x, 0, z}, {6, 3 + t.r(i, 2) * 3, 0.6f}, ruin);
      t.box({x - side * 5.5f, 0, z - 4}, {0.6f, 4 + t.r(i, 3) * 4, 4}, shade(ruin, 0.85f));
      t.box({x + side * 5.5f, 0, z - 3}, {0.6f, 2 + t.r(i, 4) * 2, 3}, shade(ruin, 0.75f));
      // The wall's half-thickness is 0.6, so 0.62 puts the dark patch 0.02 m in front of it and
      // keeps the two planes apart.
      t.front(z + 0.62f, x - 1.5f, x + 1.5f, 2.5f, 4.5f, dark);  // a blown-out window
    }
    // A burnt-out tank, and sandbag walls further out.
    const float kz = t.along(side > 0 ? 1 : 0, 2, 0.6f), kx = side * (t.start + 42);
    t.box({kx, 0, kz}, {2.2f, 1, 3.6f}, hex(0x4b4a36));
    t.box({kx, 2, kz + 0.5f}, {1.3f, 0.6f, 1.5f}, hex(0x3c3b2c));
    t.box({kx - side * 1.5f, 2.4f, kz - 2.5f}, {0.18f, 0.18f, 2.4f}, hex(0x2e2d22));
    for (int i = 0; i < 2; ++i)
      t.box({side * (t.start + 60 + t.r(i, 5) * 15), 0, t.along(i, 2)}, {4, 0.7f, 1}, hex(0x8a7a52));
    // Telegraph poles by the road, some knocked askew.
    for (int i = 0; i < 4; ++i) {
      const float z = t.along(i, 4, 0), x = side * (t.start + 3);
      t.b.color = hex(0x4e3b2a);
      t.b.cylinder({x, 0, z}, {x + side * (t.r(i, 7) - 0.5f) * 3, 8, z}, 0.18f, 4, -1, false);
      t.b.cylinder({x - 1.2f, 7, z}, {x + 1.2f, 7, z}, 0.1f, 3, -1, false);
    }
    // Scorched craters.
    for (int i = 0; i < 3; ++i) {
      const float z = t.along(i, 3, 0.9f), x = side * (t.start + 28 + t.r(i, 6) * 40);
      t.b.color = shade(dark, 1.2f);
      // Laid 0.03 m above the sand for the same reason the road's lines are raised: two faces at
      // one height would flicker.
      t.b.flat(x - 3, z - 3, x + 3, z + 3, 0.03f);
    }
  }
}

void zombieScenery(Tile& t) {
  const Color bark = hex(0x2e241c), stoneGrey = hex(0x7b7d7a);
  for (float side : {1.0f, -1.0f}) {
    t.land(side, t.start, t.start + 130, 0, hex(0x3a3428));
    // Dead trees, bare and leaning.
    for (int i = 0; i < 5; ++i) {
      const float z = t.along(i, 5), x = side * (t.start + 6 + t.r(i, 1) * 22), h = 7 + t.r(i, 2) * 5;
      t.b.color = bark;
      t.b.cylinder({x, 0, z}, {x + 0.6f, h, z}, 0.35f, 4, 0.08f, false);
      t.b.cylinder({x + 0.3f, h * 0.55f, z}, {x + side * 2.4f, h * 0.85f, z + 0.6f}, 0.15f, 4, 0.04f, false);
      t.b.cylinder({x + 0.4f, h * 0.7f, z}, {x - side * 1.8f, h * 0.95f, z - 0.5f}, 0.12f, 4, 0.03f, false);
    }
    // A graveyard: headstones and crosses behind a broken fence.
    for (int i = 0; i < 5; ++i) {
      const float z = t.along(i, 5, 0.6f), x = side * (t.start + 34 + t.r(i, 3) * 12);
      if (i % 2)
        t.box({x, 0, z}, {0.2f, 0.8f, 0.6f}, stoneGrey);
      else {
        t.box({x, 0, z}, {0.15f, 1.1f, 0.15f}, shade(stoneGrey, 0.8f));
        t.box({x, 1.4f, z}, {0.15f, 0.12f, 0.6f}, shade(stoneGrey, 0.8f));
      }
    }
    for (int i = 0; i < 6; ++i) {
      // A panel fills 0.7 of its share of the tile and leaves the rest open. With six panels on
      // 230 m that is about 27 m of fence and an 11 m gap.
      const float z0 = t.hl - static_cast<float>(i) * 2 * t.hl / 6, z1 = z0 - 2 * t.hl / 6 * 0.7f;
      t.face(side * (t.start + 30), 0.6f, 1.0f + t.r(i, 4), z0, z1, hex(0x4a3a2a));
    }
    // A dead house with black windows.
    const float hz = t.along(side > 0 ? 0 : 1, 2, 0.5f), hx = side * (t.start + 18);
    t.box({hx, 0, hz}, {5, 4, 6}, hex(0x4d4a44));
    t.b.color = hex(0x2b2622);
    // A roof with its ridge along z, as on the barn, but with the top pushed 1.5 m toward +z so
    // that it looks slumped.
    t.b.frustum({hx, 8, hz}, 5.3f, 6.3f, 0.6f, 6.3f, 3, 1.5f);
    for (float dz : {-3.0f, 3.0f})
      t.face(hx - side * 5.05f, 3.5f, 5.5f, hz + dz - 1, hz + dz + 1, hex(0x0d0d0d));
  }
}

void desertScenery(Tile& t) {
  const Color sand = hex(0xe3c286), mesa = hex(0xc0653a);
  for (float side : {1.0f, -1.0f}) {
    t.land(side, t.start, t.start + 140, 0, sand);
    // Dunes, then the mesas far off.
    for (int i = 0; i < 3; ++i) {
      t.b.color = shade(sand, 0.92f + 0.08f * t.r(i, 1));
      // Wide, low frustums with the top moved 2 m along z, which makes one flank steeper than the
      // other.
      t.b.frustum({side * (t.start + 30 + t.r(i, 2) * 25), 0, t.along(i, 3)}, 14, 22, 3, 10,
                  4 + t.r(i, 3) * 3, 2);
    }
    for (int i = 0; i < 2; ++i) {
      const float z = t.along(i, 2, 0.5f), x = side * (t.start + 50 + t.r(i, 4) * 25),
                  h = 22 + t.r(i, 5) * 16;
      t.b.color = mesa;
      t.b.frustum({x, 0, z}, 22, 30, 16, 24, h, 0);
      t.b.color = shade(mesa, 0.8f);
      // The cap starts with the exact size of the mesa's top, 16 by 24, and narrows by a metre in
      // a darker tone, so it reads as a layer of rock without a step.
      t.b.frustum({x, h, z}, 16, 24, 15, 23, 2, 0);
    }
    // Saguaros near the road.
    for (int i = 0; i < 5; ++i) {
      const float z = t.along(i, 5), x = side * (t.start + 4 + t.r(i, 6) * 12), h = 6 + t.r(i, 7) * 3;
      t.b.color = hex(0x4a7c3a);
      t.b.cylinder({x, 0, z}, {x, h, z}, 0.4f, 5, -1, false);
      t.b.cylinder({x, h * 0.45f, z}, {x + 1.3f, h * 0.5f, z}, 0.25f, 4, -1, false);
      t.b.cylinder({x + 1.3f, h * 0.45f, z}, {x + 1.3f, h * 0.8f, z}, 0.25f, 4, -1, false);
    }
  }
}

void rallyScenery(Tile& t) {
  for (float side : {1.0f, -1.0f}) {
    t.land(side, t.start, t.start + 4, 0.01f, hex(0x8a7a62));  // the gravel verge
    t.land(side, t.start + 4, t.start + 130, 0, hex(0x3e5c2e));
    // The forest: rows of pines, thick by the road.
    for (int i = 0; i < 14; ++i) {
      const int row = i % 2;
      const float z = t.along(i, 14, 0.5f);
      // Even trees keep to a row 5 to 11 m from the shoulder and odd ones to a second at 14 to 20
      // m, so the draw cannot close the gap between the rows.
      const float x = side * (t.start + 5 + static_cast<float>(row) * 9 + t.r(i, 1) * 6);
      t.pine({x, 0, z}, 10 + t.r(i, 2) * 7, shade(hex(0x1e5631), 0.8f + 0.35f * t.r(i, 3)));
    }
    // Red and white tape on stakes where the spectators stand.
    for (int i = 0; i < 4; ++i) {
      // Four strips of 14 m, evenly spaced because the jitter is 0, with open stretches of more
      // than 40 m between them.
      const float z0 = t.along(i, 4, 0), z1 = z0 - 14;
      t.face(side * (t.start + 3), 2.2f, 3.4f, z0, z1, i % 2 ? hex(0xe02020) : hex(0xf4f4f4));
    }
  }
}

void portScenery(Tile& t) {
  const Color cont[] = {hex(0xc0392b), hex(0x2874a6), hex(0x239b56), hex(0xd68910), hex(0x7d3c98)};
  // The container yard on the left.
  t.land(1, t.start, t.start + 130, 0, hex(0x8a8c8e));
  for (int i = 0; i < 6; ++i) {
    const float z = t.along(i, 6, 0.1f), x = t.start + 9 + t.r(i, 1) * 6;
    // The draw is below 1, so the cast gives 0, 1 or 2 and a stack has one to three containers.
    // Each is 2.6 m high, the step used for the next tier.
    const int tiers = 1 + static_cast<int>(t.r(i, 2) * 3);
    for (int k = 0; k < tiers; ++k)
      t.box({x, 2.6f * static_cast<float>(k), z}, {1.25f, 1.3f, 6},
            cont[static_cast<std::size_t>(i * 2 + k) % 5]);
  }
  for (int i = 0; i < 4; ++i)
    t.box({t.start + 30, 0, t.along(i, 4)}, {4, 2.6f + 2.6f * t.r(i, 3), 6},
          shade(cont[static_cast<std::size_t>(i + 2) % 5], 0.85f));
  // The quay on the right: a gantry crane reaching over the sea, and a ship at its berth.
  t.land(-1, t.start, t.start + 14, 0, hex(0x7a7c7e));
  // The quay's edge drops from the yard to -2, below the port's water at -1.5 that starts at this
  // same x. No gap shows between land and sea.
  t.face(-(t.start + 14), -2, 0, t.hl, -t.hl, hex(0x55585c));
  const Color crane = hex(0xf1c40f);
  for (float dz : {-6.0f, 6.0f}) {
    t.box({-(t.start + 2), 0, dz}, {0.6f, 13, 0.6f}, crane);
    t.box({-(t.start + 12), 0, dz}, {0.6f, 13, 0.6f}, crane);
  }
  // The beam is 48 m long: it reaches from 8 m inside the shoulder's edge, over the road, to 40 m
  // beyond it, above the ship. The legs below are 26 m tall and end at its underside.
  t.box({-(t.start + 16), 26, 0}, {24, 0.8f, 0.9f}, crane);
  t.box({-(t.start + 8), 22, 0}, {1.5f, 1.5f, 1.5f}, hex(0x34495e));
  // A fixed place along the tile. The ship is 80 m long and spans -110 to -30, which fits a tile
  // of 230 m; unlike the pieces placed with `along`, it does not adapt to a shorter one.
  const float sz = -70;
  t.box({-(t.start + 30), -2, sz}, {8, 3.5f, 40}, hex(0x263238));
  t.box({-(t.start + 30), 5, sz + 30}, {6, 4, 5}, hex(0xecf0f1));
  for (int k = 0; k < 3; ++k)
    t.box({-(t.start + 30), 5, sz + 12 - static_cast<float>(k) * 14}, {6, 1.3f, 6},
          cont[static_cast<std::size_t>(k)]);
}

void auBeachScenery(Tile& t) {
  const Color sand = hex(0xf0dca4);
  // Dunes with grass on the left, the beach and the sea on the right.
  t.land(1, t.start, t.start + 20, 0, sand);
  t.land(1, t.start + 20, t.start + 130, 0, hex(0x9fb86a));
  // The beach ends 32 m out, exactly where sceneryWater begins the sea. Keep the two numbers
  // equal.
  t.land(-1, t.start, t.start + 32, 0, sand);
  // Rows of palms along the road.
  for (int i = 0; i < 8; ++i) t.palm({t.start + 3 + t.r(i, 1) * 6, 0, t.along(i, 8)}, 8 + t.r(i, 2) * 3);
  for (int i = 0; i < 6; ++i) t.palm({-(t.start + 3 + t.r(i, 3) * 5), 0, t.along(i, 6)}, 9 + t.r(i, 4) * 3);
  // A surf club on the dunes.
  const float cz = -40;
  t.box({t.start + 26, 0, cz}, {5, 3, 10}, hex(0xf5f5f0));
  // The club's road side is at start + 21, so the band is set 0.05 m in front of it.
  t.face(t.start + 20.95f, 3.6f, 4.4f, cz + 9, cz - 9, hex(0xe74c3c));
  // A lifeguard tower and bright umbrellas on the sand.
  const float lz = 30, lx = -(t.start + 20);
  t.box({lx, 0, lz}, {0.3f, 2.5f, 1.2f}, hex(0xecf0f1));
  t.box({lx, 5, lz}, {1.6f, 1.1f, 1.6f}, hex(0xf1c40f));
  t.box({lx, 7.2f, lz}, {1.9f, 0.15f, 1.9f}, hex(0xe74c3c));
  const Color umbrellas[] = {hex(0xe74c3c), hex(0x3498db), hex(0xf39c12), hex(0x9b59b6)};
  for (int i = 0; i < 4; ++i) {
    const float z = t.along(i, 4), x = -(t.start + 10 + t.r(i, 5) * 10);
    t.b.color = hex(0xdddddd);
    t.b.cylinder({x, 0, z}, {x, 2.6f, z}, 0.06f, 3, -1, false);
    t.b.color = umbrellas[i];
    t.b.cylinder({x, 2.1f, z}, {x, 3, z}, 1.8f, 6, 0, false);
  }
}

void winterScenery(Tile& t) {
  const Color snow = hex(0xeef3f7);
  for (float side : {1.0f, -1.0f}) {
    t.land(side, t.start, t.start + 130, 0, snow);
    // Snowy firs.
    for (int i = 0; i < 9; ++i) {
      const float z = t.along(i, 9), x = side * (t.start + 4 + t.r(i, 1) * 18), h = 10 + t.r(i, 2) * 6;
      t.pine({x, 0, z}, h, hex(0x2f4f3f));
      t.b.color = hex(0xf8fbfd);
      // At 0.72 of the height the tree's own cone has a radius of about 0.084 h. The cap starts at
      // 0.1 h and ends slightly above the tip, so it covers the green completely.
      t.b.cylinder({x, h * 0.72f, z}, {x, h * 1.02f, z}, h * 0.1f, 5, 0, false);
    }
    // Log houses with white roofs and lit windows.
    for (int i = 0; i < 2; ++i) {
      const float z = t.along(i, 2, 0.4f), x = side * (t.start + 30 + t.r(i, 3) * 10);
      t.box({x, 0, z}, {4, 2.4f, 5}, hex(0x7b4a2a));
      t.b.color = hex(0xf4f8fb);
      t.b.frustum({x, 4.8f, z}, 4.6f, 5.6f, 0.3f, 5.6f, 3, 0);
      t.face(x - side * 4.03f, 1.6f, 3.0f, z - 1, z + 1, hex(0xf7dc6f));
    }
    // Drifts.
    for (int i = 0; i < 2; ++i) {
      t.b.color = hex(0xf8fbfd);
      t.b.frustum({side * (t.start + 50 + t.r(i, 4) * 20), 0, t.along(i, 2, 0.9f)}, 10, 14, 3, 6, 2.5f, 0);
    }
  }
  // A church with an onion dome far off on the left.
  const float cx = t.start + 70, cz = -60;
  t.box({cx, 0, cz}, {5, 6, 5}, hex(0xe8e2d4));
  t.b.color = hex(0x2e86c1);
  // The dome is centred 2 m above the tower's top at 12 m and reaches 3.2 m down, so its lower
  // part sinks into the tower. The gold tip starts at 17 m, just inside the dome's top.
  t.b.sphere({cx, 14, cz}, {3.4f, 3.2f, 3.4f}, 3, 6);
  t.b.color = hex(0xd4ac0d);
  t.b.cylinder({cx, 17, cz}, {cx, 20, cz}, 0.6f, 4, 0, false);
}

void surfScenery(Tile& t) {
  const Color boards[] = {hex(0xff7043), hex(0x26c6da), hex(0xffee58), hex(0xec407a), hex(0x66bb6a)};
  // Dunes with tufts of grass and the surf shacks on the left.
  t.land(1, t.start, t.start + 130, 0, hex(0xdcc08a));
  for (int i = 0; i < 8; ++i) {
    const float z = t.along(i, 8), x = t.start + 22 + t.r(i, 1) * 40;
    t.b.color = hex(0x8a9a4a);
    t.b.cylinder({x, 0, z}, {x, 1.4f, z}, 1.2f, 4, 0, false);
  }
  for (int i = 0; i < 3; ++i) {
    const float z = t.along(i, 3, 0.4f), x = t.start + 14;
    t.box({x, 0, z}, {3.5f, 2.5f, 4}, boards[static_cast<std::size_t>(i + 1)]);
    t.box({x, 5, z}, {4.4f, 0.2f, 5}, hex(0x6d4c41));
    // Boards standing in the sand before the shack, their tips pointed.
    for (int k = 0; k < 5; ++k) {
      const float bz = z + 6 - static_cast<float>(k) * 1.4f;
      const Color c = boards[static_cast<std::size_t>(k + i) % 5];
      t.face(t.start + 9.5f, 0, 3.4f, bz + 0.35f, bz - 0.35f, c);
      t.b.color = c;
      // The point that finishes a board. Its inside point is a metre further from the road, so it
      // faces the same way as the rectangle under it, which Tile::face turns toward the road.
      t.b.tri({t.start + 9.5f, 3.4f, bz + 0.35f}, {t.start + 9.5f, 4.3f, bz},
              {t.start + 9.5f, 3.4f, bz - 0.35f}, {t.start + 10.5f, 3.4f, bz});
    }
  }
  // The rocky shore on the right, then the surf; stacks of rock stand out in the sea.
  t.land(-1, t.start, t.start + 6, 0, hex(0x7a6a5a));
  t.b.color = hex(0x5a4f46);
  // The rocky edge slopes from 0 down to -1.5 between 6 and 9 m out. The sea starts at that outer
  // edge and that height in sceneryWater.
  t.b.quad({-(t.start + 6), 0, t.hl}, {-(t.start + 6), 0, -t.hl}, {-(t.start + 9), -1.5f, -t.hl},
           {-(t.start + 9), -1.5f, t.hl}, {0, -10, 0});
  for (int i = 0; i < 4; ++i) {
    t.b.color = shade(hex(0x5d5750), 0.9f + 0.2f * t.r(i, 2));
    t.b.frustum({-(t.start + 16 + t.r(i, 3) * 40), -1.5f, t.along(i, 4)}, 4, 5, 1.5f, 2, 12 + t.r(i, 4) * 12,
                0.5f);
  }
  // A lighthouse on the shore, striped red and white.
  const float lx = -(t.start + 4), lz = -60;
  for (int k = 0; k < 4; ++k) {
    t.b.color = k % 2 ? hex(0xf4f4f4) : hex(0xd32f2f);
    const float y0 = static_cast<float>(k) * 4.5f;
    // Each section begins with the radius at which the last one ended: 2, 1.75, 1.5, 1.25, and 1
    // at the top. Four sections of 4.5 m make 18 m, where the lamp room sits.
    t.b.cylinder({lx, y0, lz}, {lx, y0 + 4.5f, lz}, 2 - 0.25f * static_cast<float>(k), 6,
                 1.75f - 0.25f * static_cast<float>(k), false);
  }
  t.box({lx, 18, lz}, {1.3f, 1.2f, 1.3f}, hex(0xfff3b0));
  t.b.color = hex(0xd32f2f);
  t.b.cylinder({lx, 20.4f, lz}, {lx, 22.5f, lz}, 1.6f, 6, 0, false);
  // A wooden pier out into the surf.
  const float pz = 20;
  // The deck runs from 9 to 43 m beyond the shoulder, so it starts at the water's edge. The posts
  // below go from the water at -1.5 to 0.9 and end inside the deck.
  t.box({-(t.start + 26), 0.8f, pz}, {17, 0.2f, 1.5f}, hex(0x8d6e63));
  for (int k = 0; k < 4; ++k)
    t.box({-(t.start + 12 + static_cast<float>(k) * 9), -1.5f, pz}, {0.25f, 1.2f, 0.25f}, hex(0x5d4037));
}

void formulaScenery(Tile& t) {
  const Color crowd[] = {hex(0xe74c3c), hex(0x3498db), hex(0xf1c40f), hex(0xecf0f1)};
  const Color ads[] = {hex(0xe10600), hex(0x1f1f1f), hex(0x00a19c), hex(0xff8000)};
  for (float side : {1.0f, -1.0f}) {
    t.land(side, t.start, t.start + 8, 0.01f, hex(0x55565a));  // the run-off
    t.land(side, t.start + 8, t.start + 130, 0, hex(0x3f8f3f));
    // Grandstands full of people, roofed.
    for (int i = 0; i < 2; ++i) {
      const float z = t.along(i, 2, 0.2f), x = side * (t.start + 16);
      t.b.color = hex(0x7f8c8d);
      t.b.frustum({x + side * 4, 0, z}, 8, 26, 1, 26, 10, 0);
      for (int k = 0; k < 3; ++k) {
        const float y = 2.5f + static_cast<float>(k) * 2.6f,
                    xx = x + side * (4 - 7.0f * (1 - y / 10) - 0.05f);
        t.face(xx, y, y + 1.4f, z + 25, z - 25,
               crowd[static_cast<std::size_t>(i + k + (side > 0 ? 0 : 1)) % 4]);
      }
      t.box({x + side * 2, 12, z}, {6, 0.3f, 27}, hex(0xecf0f1));
      for (float dz : {-24.0f, 24.0f}) t.box({x + side * 7.5f, 0, z + dz}, {0.3f, 6, 0.3f}, hex(0xbdc3c7));
    }
    // Boards of the sponsors by the run-off, and trees behind the stands.
    for (int i = 0; i < 3; ++i) {
      const float z = t.along(i, 3) + 30;
      t.box({side * (t.start + 6.5f), 2, z}, {0.2f, 1.4f, 5}, hex(0xf4f4f4));
      // The board's road side is at start + 6.3; the coloured panel lies 0.02 m in front of it and
      // is a little smaller, which leaves a white frame.
      t.face(side * (t.start + 6.28f), 2.3f, 4.5f, z + 4.6f, z - 4.6f,
             ads[static_cast<std::size_t>(i + (side > 0 ? 0 : 2)) % 4]);
    }
    for (int i = 0; i < 3; ++i)
      t.roundTree({side * (t.start + 40 + t.r(i, 1) * 20), 0, t.along(i, 3)}, 8 + t.r(i, 2) * 4,
                  hex(0x2e7d32));
  }
}

void skyRocksScenery(Tile& t) {
  const Color red = hex(0xa8543a);
  for (float side : {1.0f, -1.0f}) {
    t.land(side, t.start, t.start + 140, 0, hex(0xb8744c));
    // Spires of red rock, each capped by a harder stone.
    for (int i = 0; i < 6; ++i) {
      const float z = t.along(i, 6), x = side * (t.start + 8 + t.r(i, 1) * 40), h = 14 + t.r(i, 2) * 26;
      const float w = 2.5f + t.r(i, 3) * 2.5f;
      t.b.color = shade(red, 0.85f + 0.25f * t.r(i, 4));
      // The foot is 1.6 w wide and the top 0.7 w, while the capstone set on it is w, so the cap
      // overhangs the spire.
      t.b.frustum({x, 0, z}, w * 1.6f, w * 1.6f, w * 0.7f, w * 0.7f, h, 0);
      t.box({x, h, z}, {w, 1.2f, w}, hex(0x6e3b2a));
    }
  }
  // A stone arch on the right, and rocks floating high in the sky.
  const float az = -30, ax = -(t.start + 30);
  t.b.color = red;
  t.b.frustum({ax, 0, az - 10}, 3, 3, 2, 2, 18, 0);
  t.b.frustum({ax, 0, az + 10}, 3, 3, 2, 2, 18, 0);
  t.box({ax, 17, az}, {2.5f, 2.5f, 13}, shade(red, 0.9f));
  for (int i = 0; i < 3; ++i) {
    t.b.color = hex(0x8c5a44);
    const float side = i % 2 ? -1.0f : 1.0f;
    // Roughness 0.5 changes the radius by up to a quarter, and i + 1 as the seed gives the three
    // rocks different shapes. Many of their cells are folded, and Builder::quad splits those in
    // two.
    t.b.sphere({side * (t.start + 25 + t.r(i, 5) * 30), 30 + t.r(i, 6) * 15, t.along(i, 3)}, {7, 3.5f, 6}, 3,
               5, 0.5f, static_cast<std::uint32_t>(i + 1));
  }
}

void sceneryWater(Tile& t) {
  // The water of a level is a mesh of its own, kept apart from its land. The levels with a case
  // here must be those sceneryHasWater names: for another level nothing is built, and buildMesh
  // would then put its magenta box there.
  switch (static_cast<Levels>(t.level)) {
    case Levels::Bridge:
      // Starts 2 m under the deck and 4 m below it, so that no gap shows at the bridge's edge.
      for (float side : {1.0f, -1.0f}) t.land(side, t.start - 2, t.start + 160, -4, hex(0x2f6f9a));
      break;
    case Levels::Port:
      t.land(-1, t.start + 14, t.start + 160, -1.5f, hex(0x2d6a96));
      break;
    case Levels::AuBeach:
      t.land(-1, t.start + 32, t.start + 160, -0.05f, hex(0x3cc0c8));
      break;
    case Levels::SurfSpot:
      t.land(-1, t.start + 9, t.start + 160, -1.5f, hex(0x1f6a9a));
      // Rows of breaking waves running in to the shore.
      for (int k = 0; k < 4; ++k) {
        const float x = t.start + 14 + static_cast<float>(k) * 11;
        // Strips of foam 1.6 m wide every 11 m, raised 0.1 m over the sea so that they stay on top
        // of it.
        t.land(-1, x, x + 1.6f, -1.4f, hex(0xf4f8fb));
      }
      break;
    default:
      break;
  }
}

void levelScenery(Builder& b, int variant, Vec3 size) {
  // One number carries two things: from kSceneryWaterPart upward it asks for the water of level
  // variant - kSceneryWaterPart, below that for the land of the level itself. The clamp then keeps
  // the level within range.
  const bool water = variant >= kSceneryWaterPart;
  const int level = std::clamp(water ? variant - kSceneryWaterPart : variant, 0, kLevelCount - 1);
  // A size of {30, 1, 230} gives hl = 115 and start = 15 + 3 = 18, the outer edge of the shoulder
  // that road() builds for the same width. A size of 0 or less falls back to the default measures.
  Tile t{b, level, size.z > 0 ? size.z / 2 : 115.0f, (size.x > 0 ? size.x / 2 : 15.0f) + 3};
  if (water) {
    sceneryWater(t);
    return;
  }
  switch (static_cast<Levels>(level)) {
    case Levels::City:
      cityScenery(t);
      break;
    case Levels::Bridge:
      bridgeScenery(t);
      break;
    case Levels::Farmland:
      farmScenery(t);
      break;
    case Levels::Touge:
      tougeScenery(t);
      break;
    case Levels::Wardesert:
      wardesertScenery(t);
      break;
    case Levels::Zombieland:
      zombieScenery(t);
      break;
    case Levels::Desert:
      desertScenery(t);
      break;
    case Levels::Rally:
      rallyScenery(t);
      break;
    case Levels::Port:
      portScenery(t);
      break;
    case Levels::AuBeach:
      auBeachScenery(t);
      break;
    case Levels::RusWinter:
      winterScenery(t);
      break;
    case Levels::SurfSpot:
      surfScenery(t);
      break;
    case Levels::Formula1:
      formulaScenery(t);
      break;
    case Levels::SkyRocks:
      skyRocksScenery(t);
      break;
  }
}

// The surface of one segment in its car's theme: the road, its edge lines and shoulders (and a
// circuit's kerbs); the land beyond is the level's (levelScenery).
void road(Builder& b, int variant, Vec3 size) {
  const auto theme = static_cast<RoadTheme>(std::clamp(variant, 0, static_cast<int>(RoadTheme::Count) - 1));
  const ThemeColors& c = themeOf(variant);
  const float hw = size.x > 0 ? size.x / 2 : 12.0f;
  const float hl = size.z > 0 ? size.z / 2 : 115.0f;
  b.color = hex(c.road);
  // The flat layers are told apart by height: shoulders at -0.02, the road at 0, edge lines at
  // 0.01, centre dashes at 0.012 and kerbs at 0.015. A new layer needs a height of its own or it
  // will flicker against another.
  b.flat(-hw, -hl, hw, hl, 0);
  // Edge lines, inside the walls (which stand at about 0.77 of the half-width).
  b.color = hex(c.line);
  b.flat(hw * 0.7f - 0.3f, -hl, hw * 0.7f, hl, 0.01f);
  b.flat(-hw * 0.7f, -hl, -hw * 0.7f + 0.3f, hl, 0.01f);
  b.color = shade(hex(c.ground), 0.9f);
  b.flat(hw, -hl, hw + 3, hl, -0.02f);
  b.flat(-hw - 3, -hl, -hw, hl, -0.02f);
  if (theme == RoadTheme::Circuit) {
    // Red and white kerbs.
    for (float z = -hl; z < hl; z += 4) {
      // The number of the 4 m piece, counted from the tile's start at -hl, picks the colour: even
      // pieces are white, odd ones red.
      b.color = (static_cast<int>((z + hl) / 4) % 2) ? hex(0xe02020) : hex(0xffffff);
      b.flat(hw * 0.7f, z, hw * 0.7f + 0.8f, z + 4, 0.015f);
      b.flat(-hw * 0.7f - 0.8f, z, -hw * 0.7f, z + 4, 0.015f);
    }
  }
}

void roadBorder(Builder& b, int variant, Vec3 size) {
  const ThemeColors& c = themeOf(variant);
  const float hl = size.z > 0 ? size.z / 2 : 115.0f;
  const float h = size.y > 0 ? size.y : 1.1f;
  const float hx = size.x > 0 ? size.x / 2 : 0.45f;
  b.paint = 0;
  b.color = hex(c.wall);
  // In pieces of about 23 m: the renderer fogs per vertex.
  const int pieces = std::max(1, static_cast<int>(std::ceil(hl * 2 / 23.0f)));
  // The pieces share the length evenly, so they end exactly at hl: 230 m gives ten of 23 m, and
  // 100 m five of 20 m.
  const float piece = hl * 2 / static_cast<float>(pieces);
  // The wall narrows to three quarters of its width at the top. Sides, ends and rail all use this
  // value, so they meet at the same edges.
  const float top = hx * 0.75f;
  for (int i = 0; i < pieces; ++i) {
    const float z0 = -hl + piece * static_cast<float>(i), z1 = z0 + piece;
    const Vec3 inside{0, h / 2, (z0 + z1) / 2};
    b.quad({hx, 0, z0}, {hx, 0, z1}, {top, h, z1}, {top, h, z0}, inside);
    b.quad({-hx, 0, z0}, {-hx, 0, z1}, {-top, h, z1}, {-top, h, z0}, inside);
  }
  // The two ends.
  for (float z : {-hl, hl}) b.quad({-hx, 0, z}, {hx, 0, z}, {top, h, z}, {-top, h, z}, {0, h / 2, z * 0.9f});
  // Alternating blocks on the top rail, 4 m each, so that speed shows.
  for (float z = -hl; z < hl; z += 8) {
    // Each round covers 8 m: 4 m in the rail's colour and up to 4 m in a darkened wall colour, the
    // second cut off at the wall's end.
    b.color = hex(c.wallTop);
    b.flat(-top, z, top, z + 4, h);
    b.color = shade(hex(c.wall), 0.75f);
    b.flat(-top, z + 4, top, std::min(z + 8, hl), h);
  }
}

void roadMarking(Builder& b, Vec3 size) {
  const float hl = size.z > 0 ? size.z / 2 : 115.0f;
  b.color = hex(0xf4f4f4);
  // Dashes of 3.5 m every 8 m, leaving 4.5 m open. One is begun as long as at least 3 m of road
  // remain for it.
  for (float z = -hl; z + 3 <= hl; z += 8) b.flat(-0.15f, z, 0.15f, z + 3.5f, 0.012f);
}

void arrows(Builder& b) {
  // One chevron on the ground, a metre across, pointing toward +x: two slanted bars.
  b.paint = 0;
  b.color = hex(0xffb300);
  const float y = 0.03f;
  // Each bar runs from z = -0.5 or 0.5 to the middle while moving 0.6 m toward +x, and they meet
  // at z = 0. The inside points below the ground make both face up.
  b.quad({-0.5f, y, -0.5f}, {-0.1f, y, -0.5f}, {0.5f, y, 0}, {0.1f, y, 0}, {0, -1, -0.25f});
  b.quad({0.1f, y, 0}, {0.5f, y, 0}, {-0.1f, y, 0.5f}, {-0.5f, y, 0.5f}, {0, -1, 0.25f});
}

// ---- obstacles ----------------------------------------------------------------------------------

void humanoid(Builder& b, Color skin, Color shirt, Color legs, bool armsForward, float lean) {
  // The whole figure leans about its feet, since the frame's origin is on the ground. Its front is
  // -z: the eyes are there, and the arms reach that way when armsForward is set.
  b.at({0, 0, 0}, 0, lean);
  b.color = legs;
  b.box({0.16f, 0.45f, 0}, {0.11f, 0.45f, 0.12f});
  b.box({-0.16f, 0.45f, 0}, {0.11f, 0.45f, 0.12f});
  b.color = shirt;
  b.frustum({0, 0.9f, 0}, 0.3f, 0.16f, 0.34f, 0.18f, 0.65f, 0);
  b.color = skin;
  b.box({0, 1.78f, 0}, {0.16f, 0.19f, 0.16f});
  if (armsForward) {
    b.box({0.42f, 1.42f, -0.28f}, {0.08f, 0.08f, 0.32f});
    b.box({-0.42f, 1.38f, -0.3f}, {0.08f, 0.08f, 0.32f});
  } else {
    b.box({0.42f, 1.2f, 0}, {0.08f, 0.32f, 0.08f});
    b.box({-0.42f, 1.2f, 0}, {0.08f, 0.32f, 0.08f});
  }
  b.color = hex(0x111111);
  b.box({0.07f, 1.82f, -0.161f}, {0.03f, 0.03f, 0.01f});
  b.box({-0.07f, 1.82f, -0.161f}, {0.03f, 0.03f, 0.01f});
  // Whatever the caller adds afterwards, such as the crash figure's cap, is placed in the upright
  // frame again.
  b.reset();
}

void obstacle(Builder& b, MeshKind kind) {
  switch (kind) {
    case MeshKind::Cone:
      b.color = hex(0x222222);
      b.box({0, 0.03f, 0}, {0.32f, 0.03f, 0.32f});
      b.color = hex(0xff6a00);
      b.cylinder({0, 0.06f, 0}, {0, 0.9f, 0}, 0.25f, 10, 0.03f);
      b.color = hex(0xffffff);
      // The band has to be wider than the cone under it. At 0.4 m the cone's radius is about 0.161
      // against 0.168 here, and at 0.55 m about 0.122 against 0.135.
      b.cylinder({0, 0.4f, 0}, {0, 0.55f, 0}, 0.168f, 10, 0.135f, false);
      break;
    case MeshKind::Barrier:
      b.color = hex(0xeeeeee);
      for (float x : {-1.0f, 1.0f}) {
        b.box({x, 0.5f, 0}, {0.06f, 0.5f, 0.06f});
        b.box({x, 0.03f, 0}, {0.08f, 0.03f, 0.35f});
      }
      for (int i = 0; i < 6; ++i) {
        b.color = i % 2 ? hex(0xffffff) : hex(0xd62020);
        b.box({-1.05f + static_cast<float>(i) * 0.42f + 0.21f, 0.85f, -0.07f}, {0.21f, 0.14f, 0.03f});
      }
      b.color = hex(0xffc300);
      b.box({-1, 1.06f, 0}, {0.07f, 0.05f, 0.07f});
      break;
    case MeshKind::Taxi: {
      // A copy, so that its extras can be dropped without touching the table. Row 1 is a sedan;
      // the taxi's chequers in buildMesh are placed for its width of 1.8 m.
      Style s = kStyles[1];
      s.extras = kNone;
      b.paint = 0;
      carBody(b, s, true);
      // Paint the whole body yellow: rebuild painted parts as yellow by tinting afterwards.
      break;
    }
    case MeshKind::HayBale:
      b.color = hex(0xe3c16f);
      b.cylinder({-0.7f, 0.65f, 0}, {0.7f, 0.65f, 0}, 0.65f, 12);
      b.color = hex(0xb8954a);
      b.cylinder({-0.3f, 0.65f, 0}, {-0.25f, 0.65f, 0}, 0.66f, 12, -1, false);
      b.cylinder({0.25f, 0.65f, 0}, {0.3f, 0.65f, 0}, 0.66f, 12, -1, false);
      break;
    case MeshKind::Tractor:
      b.color = hex(0x2e8b2e);
      b.box({0, 0.9f, -0.6f}, {0.55f, 0.45f, 1.0f});
      b.color = hex(0x1f1f1f);
      b.box({0, 1.9f, 0.5f}, {0.7f, 0.05f, 0.6f});
      for (float x : {-0.65f, 0.65f}) b.box({x, 1.45f, 0.5f}, {0.04f, 0.45f, 0.04f});
      b.color = hex(0x2e8b2e);
      b.box({0, 0.75f, 0.5f}, {0.6f, 0.35f, 0.55f});
      b.color = hex(0x333333);
      b.cylinder({0.3f, 1.35f, -1.2f}, {0.3f, 2.1f, -1.2f}, 0.06f, 6);
      b.color = hex(0x151515);
      b.cylinder({0.72f, 0.8f, 0.55f}, {1.12f, 0.8f, 0.55f}, 0.8f, 12);
      b.cylinder({-1.12f, 0.8f, 0.55f}, {-0.72f, 0.8f, 0.55f}, 0.8f, 12);
      b.cylinder({0.55f, 0.42f, -1.3f}, {0.8f, 0.42f, -1.3f}, 0.42f, 10);
      b.cylinder({-0.8f, 0.42f, -1.3f}, {-0.55f, 0.42f, -1.3f}, 0.42f, 10);
      b.color = hex(0xf1c40f);
      b.cylinder({0.9f, 0.8f, 0.55f}, {1.14f, 0.8f, 0.55f}, 0.42f, 10);
      b.cylinder({-1.14f, 0.8f, 0.55f}, {-0.9f, 0.8f, 0.55f}, 0.42f, 10);
      break;
    case MeshKind::Fence:
      b.color = hex(0x8b5a2b);
      for (float x : {-1.4f, 0.0f, 1.4f}) b.box({x, 0.55f, 0}, {0.08f, 0.55f, 0.08f});
      b.color = hex(0xa0693a);
      b.box({0, 0.85f, -0.09f}, {1.55f, 0.07f, 0.03f});
      b.box({0, 0.45f, -0.09f}, {1.55f, 0.07f, 0.03f});
      break;
    case MeshKind::Cactus:
      b.color = hex(0x3f7f3a);
      b.cylinder({0, 0, 0}, {0, 2.4f, 0}, 0.28f, 8);
      b.sphere({0, 2.4f, 0}, {0.28f, 0.2f, 0.28f}, 3, 8);
      b.cylinder({0, 1.0f, 0}, {0.7f, 1.05f, 0}, 0.17f, 6);
      b.cylinder({0.7f, 1.0f, 0}, {0.7f, 1.8f, 0}, 0.17f, 6);
      b.cylinder({0, 1.4f, 0}, {-0.6f, 1.45f, 0}, 0.15f, 6);
      b.cylinder({-0.6f, 1.4f, 0}, {-0.6f, 2.0f, 0}, 0.15f, 6);
      break;
    case MeshKind::Rock:
      b.color = hex(0x85807a);
      b.sphere({0, 0.45f, 0}, {0.9f, 0.6f, 0.8f}, 4, 7, 0.45f, 7);
      break;
    case MeshKind::Boulder:
      b.color = hex(0x8a6a55);
      b.sphere({0, 1.1f, 0}, {1.6f, 1.3f, 1.5f}, 5, 8, 0.4f, 11);
      break;
    case MeshKind::Barrel:
      b.color = hex(0x1f5fa8);
      b.cylinder({0, 0, 0}, {0, 1.0f, 0}, 0.34f, 12);
      b.color = hex(0xd0d0d0);
      for (float y : {0.3f, 0.7f}) b.cylinder({0, y, 0}, {0, y + 0.05f, 0}, 0.355f, 12, -1, false);
      b.color = hex(0xf1c40f);
      b.cylinder({0, 0.42f, 0}, {0, 0.58f, 0}, 0.345f, 12, -1, false);
      break;
    case MeshKind::TankTrap:
      b.color = hex(0x4a4d50);
      // Three beams through one point 0.7 m up, each in a frame of its own: two tilted across the
      // road and one along it. The box itself is given at the frame's origin.
      b.at({0, 0.7f, 0}, 0, 0, 45);
      b.box({}, {0.9f, 0.09f, 0.09f});
      b.at({0, 0.7f, 0}, 0, 0, -45);
      b.box({}, {0.9f, 0.09f, 0.09f});
      b.at({0, 0.7f, 0}, 0, 45, 0);
      b.box({}, {0.09f, 0.09f, 0.9f});
      b.reset();
      break;
    case MeshKind::Sandbag:
      for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 4 - row; ++i) {
          b.color = (i + row) % 2 ? hex(0xb8a57a) : hex(0xa8956a);
          // Rows of 4, 3 and 2 bags. Each row starts 0.35 m further in, half a bag's spacing, so a
          // bag rests over the joint below: -1.05, then -0.70, then -0.35.
          const float x = -1.05f + static_cast<float>(row) * 0.35f + static_cast<float>(i) * 0.7f;
          b.sphere({x, 0.2f + static_cast<float>(row) * 0.33f, 0}, {0.36f, 0.18f, 0.3f}, 3, 6);
        }
      break;
    case MeshKind::Tyre:
      for (int i = 0; i < 3; ++i) {
        b.color = hex(0x1b1b1b);
        b.torus({0, 0.16f + static_cast<float>(i) * 0.3f, 0}, 0.42f, 0.15f, 12, 5);
      }
      break;
    case MeshKind::TyreWall:
      for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i) {
          b.color = (c + i) % 2 ? hex(0xd62020) : hex(0xf0f0f0);
          b.torus({-1.35f + static_cast<float>(c) * 0.9f, 0.16f + static_cast<float>(i) * 0.3f, 0}, 0.36f,
                  0.14f, 10, 4);
        }
      break;
    case MeshKind::Log:
      b.color = hex(0x6d4c33);
      b.cylinder({-1.6f, 0.35f, 0}, {1.6f, 0.35f, 0}, 0.35f, 9);
      b.color = hex(0xc49a6c);
      b.cylinder({1.6f, 0.35f, 0}, {1.62f, 0.35f, 0}, 0.3f, 9);
      b.cylinder({-1.62f, 0.35f, 0}, {-1.6f, 0.35f, 0}, 0.3f, 9);
      break;
    case MeshKind::Parasol: {
      b.color = hex(0xdddddd);
      b.cylinder({0, 0, 0}, {0, 2.3f, 0}, 0.05f, 5);
      for (int i = 0; i < 8; ++i) {
        b.color = i % 2 ? hex(0xffffff) : hex(0xe74c3c);
        const float a0 = 2 * kPi * static_cast<float>(i) / 8, a1 = 2 * kPi * static_cast<float>(i + 1) / 8;
        // The inside point is below the canopy, so its upper side is the visible one.
        b.tri({0, 2.6f, 0}, {std::cos(a0) * 1.4f, 2.0f, std::sin(a0) * 1.4f},
              {std::cos(a1) * 1.4f, 2.0f, std::sin(a1) * 1.4f}, {0, 1.0f, 0});
      }
      b.color = hex(0x2e86c1);
      b.box({0.8f, 0.12f, 0.4f}, {0.35f, 0.12f, 0.8f});
      break;
    }
    case MeshKind::Surfboard:
      b.at({0, 0, 0}, 0, 0, 8);
      b.color = hex(0x5dade2);
      b.sphere({0, 1.1f, 0}, {0.3f, 1.1f, 0.06f}, 5, 8);
      b.color = hex(0xf4d03f);
      b.box({0, 1.1f, -0.055f}, {0.05f, 0.9f, 0.01f});
      b.reset();
      break;
    case MeshKind::Crate:
      b.color = hex(0xb7894a);
      b.box({0, 0.6f, 0}, {0.6f, 0.6f, 0.6f});
      b.color = hex(0x7d5a2c);
      for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) b.box({sx * 0.56f, 0.6f, sz * 0.56f}, {0.06f, 0.61f, 0.06f});
      b.box({0, 0.6f, -0.605f}, {0.56f, 0.06f, 0.01f});
      break;
    case MeshKind::Zombie:
      humanoid(b, hex(0x7fb069), hex(0x5d4e6d), hex(0x3b3b58), true, -8);
      b.color = hex(0x8b0000);
      b.box({0.1f, 1.3f, -0.185f}, {0.12f, 0.08f, 0.01f});
      break;
    case MeshKind::Wreck: {
      Style s = kStyles[1];
      s.extras = kNone;
      // Turned by 15 degrees and rolled by 6, and kept for the loose wheels and the smoke as well.
      // carBody does not set a frame itself, which is why it can be tilted from here.
      b.at({0, 0, 0}, 15, 0, 6);
      // Built without wheels so that the two smaller ones below can lie where the wreck has them.
      // The parts marked as paint are turned rust brown by buildMesh afterwards.
      carBody(b, s, false);
      b.paint = 0;
      b.color = hex(0x1a1a1a);
      b.cylinder({0.75f, 0.25f, -1.3f}, {0.95f, 0.25f, -1.3f}, 0.28f, 8);
      b.cylinder({-0.95f, 0.3f, 1.3f}, {-0.75f, 0.3f, 1.3f}, 0.3f, 8);
      b.color = hex(0x4a4a4a);
      b.sphere({0.2f, 1.4f, -0.8f}, {0.5f, 0.3f, 0.5f}, 3, 6, 0.5f, 3);
      b.reset();
      break;
    }
    case MeshKind::Container:
      b.color = hex(0xc0392b);
      b.box({0, 1.3f, 0}, {1.25f, 1.3f, 3.0f});
      b.color = hex(0x922b21);
      for (int i = 0; i < 12; ++i) {
        const float z = -2.75f + static_cast<float>(i) * 0.5f;
        b.box({1.26f, 1.3f, z}, {0.02f, 1.2f, 0.06f});
        b.box({-1.26f, 1.3f, z}, {0.02f, 1.2f, 0.06f});
      }
      break;
    case MeshKind::Forklift:
      b.color = hex(0xf1c40f);
      b.box({0, 0.7f, 0.3f}, {0.6f, 0.45f, 0.9f});
      b.color = hex(0x1f1f1f);
      b.box({0, 2.1f, 0.4f}, {0.6f, 0.04f, 0.6f});
      for (float x : {-0.55f, 0.55f}) b.box({x, 1.6f, 0.9f}, {0.04f, 0.5f, 0.04f});
      b.color = hex(0x555555);
      for (float x : {-0.35f, 0.35f}) b.box({x, 1.3f, -0.65f}, {0.05f, 1.2f, 0.05f});
      for (float x : {-0.3f, 0.3f}) b.box({x, 0.12f, -1.15f}, {0.07f, 0.03f, 0.5f});
      b.color = hex(0x151515);
      for (float x : {-0.62f, 0.62f})
        for (float z : {-0.3f, 0.9f}) b.cylinder({x - 0.1f, 0.3f, z}, {x + 0.1f, 0.3f, z}, 0.3f, 8);
      break;
    case MeshKind::Snowman:
      b.color = hex(0xf7fbff);
      b.sphere({0, 0.55f, 0}, {0.6f, 0.55f, 0.6f}, 5, 9);
      b.sphere({0, 1.35f, 0}, {0.42f, 0.4f, 0.42f}, 5, 9);
      b.sphere({0, 1.95f, 0}, {0.3f, 0.28f, 0.3f}, 4, 8);
      b.color = hex(0xe67e22);
      b.cylinder({0, 1.95f, -0.28f}, {0, 1.95f, -0.6f}, 0.06f, 5, 0);
      b.color = hex(0x1b1b1b);
      b.cylinder({0, 2.18f, 0}, {0, 2.2f, 0}, 0.38f, 10);
      b.cylinder({0, 2.2f, 0}, {0, 2.55f, 0}, 0.24f, 10);
      b.box({0.1f, 2.02f, -0.27f}, {0.03f, 0.03f, 0.02f});
      b.box({-0.1f, 2.02f, -0.27f}, {0.03f, 0.03f, 0.02f});
      b.color = hex(0xc0392b);
      b.torus({0, 1.7f, 0}, 0.3f, 0.07f, 10, 4);
      b.color = hex(0x6d4c41);
      b.cylinder({0.35f, 1.4f, 0}, {1.0f, 1.8f, 0}, 0.04f, 4);
      b.cylinder({-0.35f, 1.4f, 0}, {-1.0f, 1.75f, 0}, 0.04f, 4);
      break;
    case MeshKind::IceBlock:
      b.color = hex(0xaee3f5);
      b.frustum({0, 0, 0}, 0.8f, 0.7f, 0.65f, 0.6f, 1.3f, 0.05f);
      b.color = hex(0xe8f8ff);
      b.frustum({0.1f, 1.3f, 0}, 0.5f, 0.4f, 0.2f, 0.2f, 0.4f, 0);
      break;
    case MeshKind::Buoy:
      b.color = hex(0xe74c3c);
      b.cylinder({0, 0, 0}, {0, 0.8f, 0}, 0.55f, 10, 0.45f);
      b.color = hex(0xffffff);
      b.cylinder({0, 0.35f, 0}, {0, 0.5f, 0}, 0.52f, 10, 0.49f, false);
      b.color = hex(0x333333);
      b.cylinder({0, 0.8f, 0}, {0, 1.6f, 0}, 0.06f, 5);
      b.color = hex(0xf1c40f);
      b.sphere({0, 1.7f, 0}, {0.14f, 0.14f, 0.14f}, 3, 6);
      break;
    default:
      break;
  }
}

// ---- pickups and track objects ------------------------------------------------------------------

void pickup(Builder& b, MeshKind kind) {
  switch (kind) {
    case MeshKind::Coin:
      // Faces the camera (its flat sides toward +-z), centred on the object.
      b.color = hex(0xf5c518);
      b.cylinder({0, 0, -0.08f}, {0, 0, 0.08f}, 0.6f, 14);
      b.color = hex(0xffe27a);
      // Thinner in radius but 0.02 m further out on both sides than the disc, so it shows as a
      // raised centre. The mark below stands out by a little more again.
      b.cylinder({0, 0, -0.1f}, {0, 0, 0.1f}, 0.38f, 14);
      b.color = hex(0xc99a06);
      b.box({0, 0, -0.105f}, {0.07f, 0.22f, 0.01f});
      b.box({0, 0, 0.105f}, {0.07f, 0.22f, 0.01f});
      break;
    case MeshKind::Turn360: {
      // The pickups carry their own colours (a Visual's paint still tints them).
      b.paint = 0;
      b.color = hex(0x00e5ff);
      b.at({0, 0, 0}, 0, 90);
      // Leaves 18 percent of the circle open for the arrow head. The frame is pitched by 90
      // degrees because a torus lies flat round the y axis, and the ring must stand up to be seen
      // from the road.
      b.torus({}, 0.8f, 0.14f, 18, 5, 0.82f);
      // The arrow head at the open end.
      const float a = 2 * kPi * 0.82f;
      const Vec3 tip{std::cos(a) * 0.8f, 0, std::sin(a) * 0.8f};
      const Vec3 t{-std::sin(a), 0, std::cos(a)};
      const Vec3 rdir{std::cos(a), 0, std::sin(a)};
      // The head is a single flat triangle, 0.8 m wide and 0.5 m long. It is added twice with
      // inside points on opposite sides, because one copy would be culled when seen from behind.
      b.tri(tip + rdir * 0.4f, tip - rdir * 0.4f, tip + t * 0.5f, {0, 1, 0});
      b.tri(tip + rdir * 0.4f, tip - rdir * 0.4f, tip + t * 0.5f, {0, -1, 0});
      b.reset();
      b.paint = 0;
      b.color = hex(0xffffff);
      b.sphere({0, 0, 0}, {0.25f, 0.25f, 0.25f}, 3, 6);
      break;
    }
    case MeshKind::Shield: {
      // A heater shield, facing the camera.
      b.paint = 0;
      b.color = hex(0x2979ff);
      // The corners in order round the shield, from the upper edge down to the point. The front
      // and back are fans from the first corner, and the rim below joins corner i to the next at
      // both depths.
      const std::array<Vec3, 6> outline = {Vec3{-0.6f, 0.6f, 0}, Vec3{0.6f, 0.6f, 0}, Vec3{0.6f, 0.0f, 0},
                                           Vec3{0.3f, -0.5f, 0}, Vec3{0, -0.75f, 0},  Vec3{-0.3f, -0.5f, 0}};
      for (float side : {-0.12f, 0.12f})
        for (std::size_t i = 1; i + 1 < outline.size() + 1; ++i) {
          const Vec3 a = outline[0], c1 = outline[i], c2 = outline[(i + 1) % outline.size()];
          if (i + 1 == outline.size() + 0) {
          }
          b.tri(a + Vec3{0, 0, side}, c1 + Vec3{0, 0, side}, c2 + Vec3{0, 0, side}, {0, 0, -side});
        }
      for (std::size_t i = 0; i < outline.size(); ++i) {
        const Vec3 a = outline[i], c = outline[(i + 1) % outline.size()];
        b.quad(a + Vec3{0, 0, -0.12f}, c + Vec3{0, 0, -0.12f}, c + Vec3{0, 0, 0.12f}, a + Vec3{0, 0, 0.12f},
               {0, 0, 0});
      }
      b.paint = 0;
      b.color = hex(0xffffff);
      b.box({0, 0.05f, -0.13f}, {0.08f, 0.45f, 0.02f});
      b.box({0, 0.2f, -0.13f}, {0.38f, 0.08f, 0.02f});
      b.box({0, 0.05f, 0.13f}, {0.08f, 0.45f, 0.02f});
      b.box({0, 0.2f, 0.13f}, {0.38f, 0.08f, 0.02f});
      break;
    }
    case MeshKind::Magnet:
      // A red horseshoe with silver poles, its opening down, facing the camera.
      b.paint = 0;
      b.color = hex(0xe53935);
      b.at({0, 0.1f, 0}, 0, 90);
      // Half a ring. Its ends are 0.42 m to either side at y = 0.1, where the two straight arms
      // below start with the same radius as the tube.
      b.torus({0, 0, 0}, 0.42f, 0.16f, 12, 8, 0.5f);
      b.reset();
      b.cylinder({0.42f, 0.1f, 0}, {0.42f, -0.35f, 0}, 0.16f, 10);
      b.cylinder({-0.42f, 0.1f, 0}, {-0.42f, -0.35f, 0}, 0.16f, 10);
      b.color = hex(0xd7dde3);
      // The poles continue the arms and are 0.005 m thicker, which hides the joint.
      b.cylinder({0.42f, -0.35f, 0}, {0.42f, -0.6f, 0}, 0.165f, 10);
      b.cylinder({-0.42f, -0.35f, 0}, {-0.42f, -0.6f, 0}, 0.165f, 10);
      break;
    case MeshKind::Hide:
      // A ghost: objects vanish.
      b.paint = 0;
      b.color = hex(0xb388ff);
      b.sphere({0, 0.2f, 0}, {0.55f, 0.55f, 0.5f}, 5, 10);
      b.cylinder({0, 0.2f, 0}, {0, -0.6f, 0}, 0.55f, 10, 0.6f, false);
      b.paint = 0;
      b.color = hex(0x111111);
      b.sphere({0.2f, 0.35f, -0.45f}, {0.1f, 0.14f, 0.06f}, 3, 6);
      b.sphere({-0.2f, 0.35f, -0.45f}, {0.1f, 0.14f, 0.06f}, 3, 6);
      break;
    case MeshKind::Pillar:
      b.color = hex(0x2c3e50);
      b.cylinder({0, 0, 0}, {0, 0.15f, 0}, 0.7f, 10);
      for (int i = 0; i < 6; ++i) {
        b.color = i % 2 ? hex(0xffffff) : hex(0xe67e22);
        // Each band starts with the radius the one below ended with, from 0.30 at the foot to 0.18
        // at 3.15 m, where the cap begins.
        b.cylinder({0, 0.15f + static_cast<float>(i) * 0.5f, 0}, {0, 0.65f + static_cast<float>(i) * 0.5f, 0},
                   0.3f - static_cast<float>(i) * 0.02f, 10, 0.28f - static_cast<float>(i) * 0.02f, false);
      }
      b.color = hex(0x2c3e50);
      b.cylinder({0, 3.15f, 0}, {0, 3.3f, 0}, 0.4f, 10, 0.25f);
      break;
    case MeshKind::Ball: {
      // A football: light and dark faces.
      const int rings = 6, segs = 10;
      for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segs; ++j) {
          // Cells get their own colour, which Builder::sphere cannot do, so the grid is repeated
          // here. On each ring, one cell in three is dark, shifted by one from ring to ring.
          b.color = ((i + j) % 3 == 0) ? hex(0x1b1b1b) : hex(0xf4f4f4);
          auto p = [&](int ii, int jj) {
            const float th = kPi * static_cast<float>(ii) / rings,
                        ph = 2 * kPi * static_cast<float>(jj) / segs;
            return Vec3{0.5f * std::sin(th) * std::cos(ph), 0.5f * std::cos(th),
                        0.5f * std::sin(th) * std::sin(ph)};
          };
          b.quad(p(i, j), p(i, j + 1), p(i + 1, j + 1), p(i + 1, j), {0, 0, 0});
        }
      }
      break;
    }
    default:
      break;
  }
}

// ---- effects ------------------------------------------------------------------------------------

void effect(Builder& b, MeshKind kind, Vec3 size, MeshData& m, int variant) {
  switch (kind) {
    case MeshKind::CrashEffect: {
      // The kind of motion is a property of the whole mesh; the vertices supply the piece centre
      // and seed. buildMesh has reset both flags beforehand, so effects that do not move need not
      // touch them.
      m.animation = MeshData::Animation::Burst;
      m.transparent = true;
      b.hasPiece = true;
      for (int i = 0; i < 28; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        // Direction, climb and distance of a fragment from draws with different offsets. The climb
        // goes up to 1.3 radians, about 74 degrees, and is not negative, so the burst opens upward
        // from 0.2 m over the ground.
        const float a = hash01(n) * 2 * kPi, e = hash01(n + 99u) * 1.3f, r = 0.15f + hash01(n + 7u) * 0.45f;
        const Vec3 c{std::cos(a) * std::cos(e) * r, 0.2f + std::sin(e) * r, std::sin(a) * std::cos(e) * r};
        // Centre and seed must be set before the fragment's shape is added, as its vertices copy
        // them. Set afterwards, they would belong to the next piece.
        b.piece = c;
        b.seed = hash01(n + 55u);
        // The first 18 pieces are see-through fireballs and the other 10 solid scraps.
        if (i < 18) {
          const Color fire[] = {hex(0xffd54f, 0.9f), hex(0xff8f00, 0.85f), hex(0xe53935, 0.8f)};
          b.color = fire[i % 3];
          const float s = 0.12f + hash01(n + 3u) * 0.17f;
          b.sphere(c, {s, s, s}, 3, 6);
        } else {
          b.color = hex(i % 2 ? 0x333333 : 0x5d4037, 1);
          b.box(c, {0.05f, 0.03f, 0.07f});
        }
      }
      break;
    }
    case MeshKind::CrashFigure:
      humanoid(b, hex(0xf0c8a0), hex(0xe74c3c), hex(0x2c3e50), false, 0);
      b.color = hex(0xf1c40f);
      b.cylinder({0, 1.95f, 0}, {0, 2.02f, 0}, 0.26f, 8);  // cap
      b.cylinder({0, 2.02f, 0}, {0, 2.12f, 0}, 0.17f, 8);
      break;
    case MeshKind::ShieldEffect:
      m.animation = MeshData::Animation::Pulse;
      m.transparent = true;
      b.paint = 1;
      b.color = {0.45f, 0.85f, 1.0f, 0.32f};
      // Fits a car of about 1.8 by 4.4 m; dressCar scales it by the car's width and length over
      // those numbers.
      b.sphere({0, 0.9f, 0}, {1.6f, 1.3f, 2.9f}, 6, 12);
      break;
    case MeshKind::ExhaustFlame:
      m.animation = MeshData::Animation::Flicker;
      m.transparent = true;
      b.color = hex(0xff6d00, 0.75f);
      // Three cones and tubes inside each other, the outer one longest: 0.9 m orange, 0.5 m yellow
      // and a short blue root. They start at the origin, so the object is placed at the exhaust's
      // mouth.
      b.cylinder({0, 0, 0}, {0, 0, 0.9f}, 0.16f, 8, 0);
      b.color = hex(0xffe082, 0.9f);
      b.cylinder({0, 0, 0.02f}, {0, 0, 0.5f}, 0.09f, 8, 0);
      b.color = hex(0x40c4ff, 0.8f);
      b.cylinder({0, 0, 0}, {0, 0, 0.12f}, 0.12f, 8, 0.1f);
      break;
    case MeshKind::TyreSmoke:
      m.animation = MeshData::Animation::Puffs;
      m.transparent = true;
      b.hasPiece = true;
      for (int i = 0; i < 6; ++i) {
        const auto n = static_cast<std::uint32_t>(i) + 300u;
        const Vec3 c{(hash01(n) - 0.5f) * 0.8f, 0.3f, (hash01(n + 5u)) * 1.2f};
        b.piece = c;
        // The seeds are spread evenly over 0, 1/6, 2/6 and so on rather than drawn, so no two
        // puffs share one.
        b.seed = static_cast<float>(i) / 6.0f;
        const float g = 0.82f + hash01(n + 9u) * 0.12f;
        b.color = {g, g, g, 0.3f};
        b.sphere(c, {0.35f, 0.3f, 0.35f}, 4, 8);
      }
      break;
    case MeshKind::Confetti: {
      // Spread over `size` (metres); the pieces keep their size.
      m.animation = MeshData::Animation::Fall;
      m.transparent = true;
      b.hasPiece = true;
      // A size of 0 or less on an axis takes that axis's default. The pieces are scattered by half
      // the span to either side of the origin, so the object sits in the middle of the cloud.
      const Vec3 span{size.x > 0 ? size.x : 16, size.y > 0 ? size.y : 10, size.z > 0 ? size.z : 2};
      // The softer confetti of reduced motion: a third of the pieces, in pale see-through colours.
      const bool soft = variant == kSoftConfettiVariant;
      const Color bright[] = {hex(0xe74c3c), hex(0xf1c40f), hex(0x2ecc71),
                              hex(0x3498db), hex(0x9b59b6), hex(0xff66cc)};
      const Color pale[] = {hex(0xf2b8b0, 0.55f), hex(0xf7e6a1, 0.55f), hex(0xb3e6c6, 0.55f),
                            hex(0xb2d3ee, 0.55f), hex(0xd6bfe3, 0.55f), hex(0xffcce9, 0.55f)};
      // Both palettes have six entries, which the `i % 6` below depends on.
      const Color* cols = soft ? pale : bright;
      const int pieces = soft ? 54 : 160;
      for (int i = 0; i < pieces; ++i) {
        const auto n = static_cast<std::uint32_t>(i) + 700u;
        const Vec3 c{(hash01(n) - 0.5f) * span.x, (hash01(n + 1u) - 0.5f) * span.y,
                     (hash01(n + 2u) - 0.5f) * span.z};
        b.piece = c;
        b.seed = hash01(n + 3u);
        b.color = cols[i % 6];
        const float w = 0.12f, h = 0.2f;
        // A single quad looking toward -z, since the inside point is on the +z side of it.
        b.quad(c + Vec3{-w, -h, 0}, c + Vec3{w, -h, 0}, c + Vec3{w, h, 0}, c + Vec3{-w, h, 0},
               c + Vec3{0, 0, 1});
      }
      break;
    }
    default:
      break;
  }
}

// The colour-blind-safe pickups: each main colour swapped for one of the Okabe-Ito set, so that
// no two pickups rely on a red-green or blue-purple difference. Their shapes differ already (a
// disc, a ring with an arrow head, a shield, a ghost, a horseshoe).
void safePickupColours(MeshKind kind, MeshData& out) {
  // One row per pickup with a main colour to replace. `from` must be the very number pickup()
  // passes to hex for that kind: change it there alone and the swap silently finds nothing.
  struct Swap {
    MeshKind kind;
    std::uint32_t from;
    Color to;
  };
  static constexpr Swap kSwaps[] = {
      {MeshKind::Coin, 0xf5c518, safe_colour::kYellow},
      {MeshKind::Turn360, 0x00e5ff, safe_colour::kSkyBlue},
      {MeshKind::Shield, 0x2979ff, safe_colour::kBlue},
      {MeshKind::Hide, 0xb388ff, safe_colour::kReddishPurple},
      {MeshKind::Magnet, 0xe53935, safe_colour::kVermillion},
  };
  for (const Swap& w : kSwaps) {
    if (w.kind != kind) continue;
    // Compared as floats for equality, which works because both sides come from the same number
    // through the same division. Secondary colours, such as the coin's lighter centre, do not
    // match and stay. A kind without a row, such as Pillar, is left alone.
    const Color from = hex(w.from);
    for (MeshVertex& v : out.vertices)
      if (v.color == from) v.color = w.to;
  }
}

void magentaBox(Builder& b) {
  b.color = hex(0xff00ff);
  b.box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
}

}  // namespace

// ---- dispatch -----------------------------------------------------------------------------------

bool meshBakesSize(MeshKind kind) {
  // True for the kinds whose builders read `size` and make the mesh that large. The others are
  // built in natural size whatever is asked. A builder that starts to use `size` needs its kind
  // added here.
  return kind == MeshKind::Road || kind == MeshKind::RoadBorder || kind == MeshKind::RoadMarking ||
         kind == MeshKind::Scenery || kind == MeshKind::Confetti;
}

bool sceneryHasWater(Levels level) {
  // Must name the same levels as the cases of sceneryWater. buildMenuBackdrop asks this before it
  // places the water.
  return level == Levels::Bridge || level == Levels::Port || level == Levels::AuBeach ||
         level == Levels::SurfSpot;
}

void buildMesh(MeshKind kind, int variant, Vec3 size, MeshData& out) {
  // The result is built from scratch, whatever `out` held. Flags are reset too, since only some of
  // the effects set them and a reused mesh could otherwise keep an old animation.
  out.vertices.clear();
  out.indices.clear();
  out.animation = MeshData::Animation::None;
  out.transparent = false;
  // A fresh builder starts with white, paint 0, no piece and the identity frame, and the family
  // functions count on that.
  Builder b(out);
  switch (kind) {
    case MeshKind::None:
      break;
    case MeshKind::Box:
      b.paint = 1;
      // Generic shapes are centred on the origin, not set on the ground, and a metre across, so a
      // Visual's size reads directly as metres.
      b.box({0, 0, 0}, {0.5f, 0.5f, 0.5f});
      break;
    case MeshKind::Sphere:
      b.paint = 1;
      b.sphere({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 6, 10);
      break;
    case MeshKind::Cylinder:
      b.paint = 1;
      b.cylinder({0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, 12);
      break;
    case MeshKind::Car:
      // Without wheels, which are objects of their own in dressCar and buildCarModel. The secret
      // car and the taxi below are single objects and have them built in.
      carBody(b, styleOf(variant), false);
      break;
    case MeshKind::Wheel: {
      const Style& s = styleOf(variant);
      // The width rule, 0.5 m for a Monster and 0.26 m otherwise, appears in carBody and carShape
      // too; keep the three alike.
      wheelAt(b, {0, 0, 0}, s.wheelRadius, s.body == Body::Monster ? 0.5f : 0.26f);
      break;
    }
    case MeshKind::SecretCar: {
      // A fixed row of the style table, so inserting a style before it changes how this car looks.
      Style s = kStyles[22];
      carBody(b, s, true);
      // The body paint of the secret car is gold.
      for (auto& v : out.vertices)
        if (v.paint > 0) {
          // Only vertices marked as paint are changed, so glass, trim and wheels keep their
          // colours. Clearing the mark afterwards makes the gold a fixed colour like theirs.
          v.color = hex(0xffc107);
          v.paint = 0;
        }
      break;
    }
    case MeshKind::Road:
      road(b, variant, size);
      break;
    case MeshKind::RoadBorder:
      roadBorder(b, variant, size);
      break;
    case MeshKind::RoadMarking:
      roadMarking(b, size);
      break;
    case MeshKind::Scenery:
      levelScenery(b, variant, size);
      break;
    case MeshKind::Arrow:
      arrows(b);
      break;
    case MeshKind::Taxi:
      obstacle(b, kind);
      for (auto& v : out.vertices)
        if (v.paint > 0) {
          v.color = hex(0xf4c20d);
          v.paint = 0;
        }
      // The roof sign and the chequers are added after the recolouring, with the paint mark left
      // at 0 by carBody, so they keep their own colours.
      b.color = hex(0x222222);
      b.box({0, 1.5f, 0.1f}, {0.35f, 0.12f, 0.18f});
      b.color = hex(0xffffff);
      b.box({0, 1.5f, 0.1f}, {0.3f, 0.08f, 0.19f});
      for (int i = 0; i < 8; ++i) {
        b.color = i % 2 ? hex(0x111111) : hex(0xf4f4f4);
        // The body is 0.9 m half-wide, so the squares stand 0.02 m out from its sides. Eight of
        // them 0.28 m long follow each other without gaps.
        b.box({0.91f, 0.75f, -1.0f + static_cast<float>(i) * 0.28f}, {0.01f, 0.06f, 0.14f});
        b.box({-0.91f, 0.75f, -1.0f + static_cast<float>(i) * 0.28f}, {0.01f, 0.06f, 0.14f});
      }
      break;
    case MeshKind::Cone:
    case MeshKind::Barrier:
    case MeshKind::HayBale:
    case MeshKind::Tractor:
    case MeshKind::Fence:
    case MeshKind::Cactus:
    case MeshKind::Rock:
    case MeshKind::Barrel:
    case MeshKind::TankTrap:
    case MeshKind::Sandbag:
    case MeshKind::Tyre:
    case MeshKind::Log:
    case MeshKind::Parasol:
    case MeshKind::Surfboard:
    case MeshKind::Crate:
    case MeshKind::Zombie:
    case MeshKind::Wreck:
    case MeshKind::Container:
    case MeshKind::Forklift:
    case MeshKind::Snowman:
    case MeshKind::IceBlock:
    case MeshKind::Boulder:
    case MeshKind::TyreWall:
    case MeshKind::Buoy:
      obstacle(b, kind);
      if (kind == MeshKind::Wreck)
        for (auto& v : out.vertices)
          if (v.paint > 0) {
            v.color = hex(0x6e4a35);
            v.paint = 0;
          }
      break;
    case MeshKind::Coin:
    case MeshKind::Turn360:
    case MeshKind::Shield:
    case MeshKind::Hide:
    case MeshKind::Magnet:
    case MeshKind::Pillar:
    case MeshKind::Ball:
      pickup(b, kind);
      // The swap works on the finished vertices, so the shapes of both palettes are the same.
      if (variant == kSafePaletteVariant) safePickupColours(kind, out);
      break;
    case MeshKind::CrashEffect:
    case MeshKind::CrashFigure:
    case MeshKind::ShieldEffect:
    case MeshKind::ExhaustFlame:
    case MeshKind::TyreSmoke:
    case MeshKind::Confetti:
      effect(b, kind, size, out, variant);
      break;
    case MeshKind::Count:
      break;
  }
  // Catches a kind without a builder, including Count, which meshKind returns for an id it does
  // not know. None is meant to be empty and stays so.
  if (out.vertices.empty() && kind != MeshKind::None) magentaBox(b);
}

// ---- looks --------------------------------------------------------------------------------------

CarShape carShape(int carIndex) {
  const Style& s = styleOf(carIndex);
  CarShape c;
  c.length = s.length;
  c.width = s.width;
  c.wheelRadius = s.wheelRadius;
  c.wheelWidth = s.body == Body::Monster ? 0.5f : 0.26f;
  // 0.64 is twice the 0.32 of the length at which carBody puts its axles: a car of 4.5 m gets 2.88
  // m. The track likewise sets the wheels 0.06 m inside each side, 1.68 m apart for a width of 1.8
  // m.
  c.wheelBase = s.length * 0.64f;
  c.track = (s.width / 2 - 0.06f) * 2;
  c.roof = s.wheelRadius * 0.55f + s.height + s.cabinHeight;
  // These three tell which separate parts a car has. The lantern has no flag of its own and goes
  // with the roof rack.
  c.roofBeacon = (s.extras & kRoofLights) != 0;
  c.spareWheel = (s.extras & kSpare) != 0;
  c.lantern = (s.extras & kRoofRack) != 0;
  return c;
}

Vec3 carWheelPosition(int carIndex, int wheel) {
  const CarShape c = carShape(carIndex);
  // Wheels 0 and 1 are the front pair, 2 and 3 the rear, and even numbers are on +x, the left.
  // dressCar's list of names follows this order. The height is the radius, so the tyre touches y =
  // 0.
  const float x = (wheel % 2 == 0 ? 1.0f : -1.0f) * c.track / 2;
  const float z = (wheel < 2 ? -1.0f : 1.0f) * c.wheelBase / 2;
  return {x, c.wheelRadius, z};
}

RoadTheme roadThemeOf(std::string_view name) {
  static constexpr std::pair<std::string_view, RoadTheme> kNames[] = {{"city", RoadTheme::City},
                                                                      {"farm", RoadTheme::Farm},
                                                                      {"desert", RoadTheme::Desert},
                                                                      {"warzone", RoadTheme::Warzone},
                                                                      {"rally", RoadTheme::Rally},
                                                                      {"beach", RoadTheme::Beach},
                                                                      {"wasteland", RoadTheme::Wasteland},
                                                                      {"mountain", RoadTheme::Mountain},
                                                                      {"port", RoadTheme::Port},
                                                                      {"winter", RoadTheme::Winter},
                                                                      {"rocks", RoadTheme::Rocks},
                                                                      {"circuit", RoadTheme::Circuit},
                                                                      {"surf", RoadTheme::Surf}};
  // Accepts names with or without the leading "road/". For instance "road/desert-2" becomes
  // "desert-2" and then, cut at the dash, "desert".
  if (name.rfind("road/", 0) == 0) name.remove_prefix(5);
  const auto dash = name.find('-');
  // Without a dash `find` returns npos, and substr then takes the whole rest of the name.
  const std::string_view theme = name.substr(0, dash);
  for (const auto& [n, t] : kNames)
    if (n == theme) return t;
  // An unknown or empty name gives the city rather than an error.
  return RoadTheme::City;
}

SceneLook lookForScene(std::string_view scene) {
  // Turns a row of plain numbers into a SceneLook: the colours go through hex, the fog distances
  // and the sun's direction are copied as they are.
  auto look = [](std::uint32_t top, std::uint32_t horizon, std::uint32_t fog, float fogStart, float fogEnd,
                 Vec3 sunDir, std::uint32_t sun, std::uint32_t ambient) {
    SceneLook l;
    l.skyTop = hex(top);
    l.horizon = hex(horizon);
    l.fog = hex(fog);
    l.fogStart = fogStart;
    l.fogEnd = fogEnd;
    l.sunDirection = sunDir;
    l.sun = hex(sun);
    l.ambient = hex(ambient);
    return l;
  };
  struct Entry {
    std::string_view name;
    SceneLook look;
  };
  // Built at the first call and kept. The names are compared exactly, capitals included;
  // buildMenuBackdrop passes a level's name here.
  static const Entry kLooks[] = {
      {"City", look(0x3a7bd5, 0xbfe0f5, 0xc4dcec, 40, 150, {0.4f, -1, -0.5f}, 0xfff4e0, 0x6a7080)},
      {"Bridge", look(0x5b86a8, 0xd6e4ee, 0xcfdde8, 30, 140, {-0.3f, -0.8f, -0.6f}, 0xfff0d8, 0x707888)},
      {"Farmland", look(0x4aa3df, 0xf3efc9, 0xe8e6c6, 45, 150, {0.5f, -1, -0.3f}, 0xfff1c8, 0x707a60)},
      {"Touge", look(0x3b2a5a, 0xf39c5a, 0xd8866a, 30, 140, {-0.6f, -0.35f, -0.8f}, 0xffb070, 0x5a4a6a)},
      {"Wardesert", look(0x8a7a5a, 0xd8b27a, 0xc9a46e, 20, 120, {0.3f, -0.7f, -0.5f}, 0xffd8a0, 0x6a5a48)},
      {"Zombieland", look(0x141e18, 0x4a5a48, 0x3c4a3e, 10, 100, {0.2f, -1, 0.4f}, 0x9fb59a, 0x3a4a40)},
      {"Desert", look(0x2f8fd8, 0xf5dfa8, 0xf0d8a8, 50, 150, {0.2f, -1, -0.2f}, 0xfff0c0, 0x7a6a58)},
      {"Rally", look(0x6f7f8a, 0xbcc3c4, 0xaeb6b6, 25, 130, {0.4f, -1, -0.4f}, 0xe8e8e0, 0x6a7070)},
      {"Port", look(0x4f6d8a, 0xb8c8d6, 0xa9bac9, 30, 140, {-0.5f, -0.9f, -0.4f}, 0xf0f0f0, 0x687480)},
      {"AuBeach", look(0x1eb4e6, 0xc8f2f4, 0xc8eef0, 50, 150, {0.3f, -1, -0.6f}, 0xffffe8, 0x78888a)},
      {"RusWinter", look(0x9aa8b4, 0xe6ecf0, 0xe2e8ec, 15, 110, {0.3f, -0.8f, -0.5f}, 0xf4f8ff, 0x8a96a2)},
      {"SurfSpot", look(0x2a5a9a, 0xffc98a, 0xf3c49a, 40, 150, {-0.7f, -0.4f, -0.6f}, 0xffc890, 0x70687a)},
      {"Formula1", look(0x1f6fc8, 0xd8ecf8, 0xd0e4f2, 50, 150, {0.5f, -1, -0.3f}, 0xffffff, 0x707880)},
      {"SkyRocks", look(0x5a3a8a, 0xf3a6c8, 0xe0a0c0, 30, 140, {0.6f, -0.6f, -0.6f}, 0xffd0e0, 0x6a5a7a)},
  };
  for (const auto& e : kLooks)
    if (e.name == scene) return e.look;
  return look(0x1d2b53, 0x5a6fa8, 0x5a6fa8, 40, 150, {0.3f, -1, -0.5f}, 0xfff4e0, 0x707890);  // menus
}

// ---- visuals on templates -----------------------------------------------------------------------

namespace {

// The spawner creates the car with its origin this high above the road (its carSpawnPosition),
// so the car's parts are drawn this much lower than their objects.
constexpr float kCarRideHeight = 0.53f;

// The library hands templates out read-only once registered; the content layer that registered
// them still dresses them before any scene runs.
GameObject* templateRoot(TemplateLibrary& templates, std::string_view name) {
  // Null when no template has this name. The callers either test for it or pass it to `dress`,
  // which accepts null.
  const Template* t = templates.find(name);
  return t ? &const_cast<Template*>(t)->root() : nullptr;
}

// A Visual on `o` unless it has one already (a template that was dressed by its own builder).
Visual* dress(GameObject* o, MeshKind kind, int variant = 0, Vec3 offset = {}, Vec3 size = Vec3::one()) {
  // Returns null both for a missing object and for one that already has a Visual, so callers test
  // the result before setting a colour. It also makes dressing a template twice harmless: the
  // first look stays.
  if (!o || o->get<Visual>()) return nullptr;
  Visual& v = o->add<Visual>();
  v.kind = kind;
  v.variant = variant;
  v.offset = offset;
  v.size = size;
  return &v;
}

Color paintOf(const Catalogue& cat, int i) {
  // A car beyond the end of the extras list is painted white, so a shorter list does no harm.
  const std::uint32_t rgb =
      i < static_cast<int>(cat.extras.size()) ? cat.extras[static_cast<std::size_t>(i)].colour : 0xffffff;
  return hex(rgb);
}

void dressCar(GameObject& root, int index, Color paint) {
  const CarShape shape = carShape(index);
  // The car object's origin is above the road while the mesh has its ground at 0. Shifting the
  // drawing by this much sets the tyres on the road.
  const Vec3 drop{0, -kCarRideHeight, 0};
  // The body on "Body" (the part the controller tilts), else on the root.
  GameObject* body = root.child("Body");
  // If there is no "Body" child the mesh goes on the root, with the same shift.
  if (Visual* v = dress(body ? body : &root, MeshKind::Car, index, drop)) v->color = paint;
  // Wheels where this body has its axles; the controller turns and spins these objects.
  static constexpr const char* kWheels[] = {"FrontWheelLeft", "FrontWheelRight", "RearWheelLeft",
                                            "RearWheelRight"};
  for (int w = 0; w < 4; ++w) {
    GameObject* wheel = root.child(kWheels[w]);
    // A wheel dressed by its own builder is skipped before its position is touched, so that
    // builder's placing stands as well. The smoke, flame, beacon, spare and lantern below follow
    // the same rule.
    if (!wheel || wheel->get<Visual>()) continue;
    const Vec3 at = carWheelPosition(index, w);
    // The object itself is moved, not the drawing, because the wheel has to spin about its own
    // centre. The ride height is taken off here for that reason.
    wheel->transform().setLocalPosition({at.x, at.y - kCarRideHeight, at.z});  // at the wheel's centre
    dress(wheel, MeshKind::Wheel, index);
  }
  for (const char* name : {"SmokeLeft", "SmokeRight"}) {
    GameObject* smoke = root.child(name);
    if (!smoke || smoke->get<Visual>()) continue;
    const float side = std::string_view(name) == "SmokeLeft" ? 1.0f : -1.0f;
    // Behind the rear wheels (+z is the tail) and 0.1 m above the road, in line with the wheels'
    // track.
    smoke->transform().setLocalPosition(
        {side * shape.track / 2, 0.1f - kCarRideHeight, shape.wheelBase / 2 + 0.3f});
    dress(smoke, MeshKind::TyreSmoke);
  }
  if (GameObject* flame = root.child("ExhaustFlame"); flame && !flame->get<Visual>()) {
    // At the exhaust tip of the body mesh (its sill height plus 0.12, at the rear).
    const float tipY =
        shape.wheelRadius * (index >= 0 && styleOf(index).body == Body::Monster ? 1.1f : 0.55f) + 0.12f;
    // 0.225 of the full width is the 0.45 of the half-width at which carBody has its pipe, and the
    // length ends where the pipe does, so the flame starts at its mouth.
    flame->transform().setLocalPosition(
        {shape.width * 0.225f, tipY - kCarRideHeight, shape.length / 2 + 0.12f});
    dress(flame, MeshKind::ExhaustFlame);
  }
  // The parts of their own (the car builder adds their behaviours).
  if (GameObject* beacon = root.child("RoofBeacon"); beacon && !beacon->get<Visual>()) {
    beacon->transform().setLocalPosition({0, shape.roof + 0.15f - kCarRideHeight, 0.2f});
    if (Visual* v = dress(beacon, MeshKind::Cylinder, 0, {}, {0.5f, 0.12f, 0.18f})) v->color = hex(0xf39c12);
  }
  if (GameObject* spare = root.child("SpareWheel"); spare && !spare->get<Visual>()) {
    spare->transform().setLocalPosition(
        {0, shape.wheelRadius * 1.6f - kCarRideHeight, shape.length / 2 + 0.2f});
    // The wheel mesh has its axle along x. A quarter turn about y points it along z, so the spare
    // hangs flat against the tail.
    if (Visual* v = dress(spare, MeshKind::Wheel, index)) v->rotation = Quat::euler(0, 90, 0);
  }
  if (GameObject* lantern = root.child("Lantern"); lantern && !lantern->get<Visual>()) {
    lantern->transform().setLocalPosition({shape.width * 0.35f, shape.roof - 0.1f - kCarRideHeight, 0.6f});
    if (Visual* v = dress(lantern, MeshKind::Sphere, 0, {}, {0.16f, 0.22f, 0.16f})) v->color = hex(0xf7dc6f);
  }
  if (GameObject* shield = root.child("ShieldEffect")) {
    // This object keeps its place, and the drawing is shifted instead. Taking off its own height
    // as well as the ride height brings the bubble's ground level down to the road wherever the
    // object hangs on the car.
    if (Visual* v = dress(shield, MeshKind::ShieldEffect, 0,
                          {0, -kCarRideHeight - shield->transform().localPosition().y, 0},
                          {shape.width / 1.8f, 1, shape.length / 4.4f}))
      v->color = {0.45f, 0.85f, 1.0f, 1};
  }
}

}  // namespace

void attachVisuals(TemplateLibrary& templates, const GameData& data) {
  const Catalogue& cat = data.catalogue;
  for (int i = 0; i < cat.size(); ++i) {
    const LevelSettings& car = cat.cars[static_cast<std::size_t>(i)];
    // The index is used both for the style and for the paint, so catalogue and style table must
    // keep the same order.
    if (GameObject* root = templateRoot(templates, car.carTemplate)) dressCar(*root, i, paintOf(cat, i));
    // The first road of a car decides its theme; a car without roads counts as city.
    const RoadTheme theme = car.roads.empty() ? RoadTheme::City : roadThemeOf(car.roads.front());
    for (const std::string* pillar : {&car.pillarLeft, &car.pillarRight}) {
      GameObject* root = templateRoot(templates, *pillar);
      if (!root) continue;
      // Cars may name the same pillar template. The first one dresses it and the later calls
      // return null, leaving its variant as it was.
      if (Visual* v = dress(root, MeshKind::Pillar, static_cast<int>(theme))) v->color = Color::white();
      // The ball the car kicks sits on the post.
      if (GameObject* ball = root->findDeep("Ball")) dress(ball, MeshKind::Ball);
    }
    // Pickup templates named by several cars are likewise dressed once, and a name without a
    // template is passed over.
    dress(templateRoot(templates, car.turn360), MeshKind::Turn360);
    dress(templateRoot(templates, car.shield), MeshKind::Shield);
    dress(templateRoot(templates, car.hideObstaclesPowerUp), MeshKind::Hide);
  }
  for (const char* coin : {"coin", "pickup/coin"}) dress(templateRoot(templates, coin), MeshKind::Coin);
}

GameObject& buildCarModel(World& w, GameObject& parent, std::string name, const Catalogue& cat, int index,
                          int layer) {
  // A model for display, without the ride height: its wheels stand at the parent's y = 0. Body and
  // wheels are given the same layer, so a camera limited to that layer sees the whole car.
  GameObject& model = w.create(std::move(name), &parent);
  Visual& body = model.add<Visual>();
  body.kind = MeshKind::Car;
  body.variant = index;
  body.color = paintOf(cat, index);
  body.layer = layer;
  for (int i = 0; i < 4; ++i) {
    GameObject& wheel = w.create("Wheel", &model);
    wheel.transform().setLocalPosition(carWheelPosition(index, i));
    Visual& v = wheel.add<Visual>();
    v.kind = MeshKind::Wheel;
    v.variant = index;
    v.layer = layer;
  }
  return model;
}

CarPortraits buildCarPortraits(World& w, const Catalogue& cat, const std::string& texture, int width,
                               int height, int layer, Vec3 at) {
  CarPortraits out;
  GameObject& stage = w.create("CarPortraits");
  stage.transform().setPosition(at);
  for (int i = 0; i < cat.size(); ++i) {
    GameObject& model = buildCarModel(w, stage, "Car", cat, i, layer);
    // Models are created in catalogue order and switched off, as they stand on the same spot.
    // out.models[i] is car i; turning one on shows that car alone.
    model.setActive(false);
    out.models.push_back(&model);
  }
  // Three-quarters from the front, a little above, as the showroom sees the car.
  GameObject& cam = w.create("CarPortraitCamera", &stage);
  const Vec3 eye{3.6f, 1.8f, -5.6f}, target{0, 0.6f, 0.2f};
  // Direction of view, from which the angles follow. Here it is (-3.6, -1.2, 5.8) with a length of
  // 6.93, so the pitch is asin(1.2 / 6.93), about 10 degrees down, and the yaw about -32 degrees.
  const Vec3 d = target - eye;
  cam.transform().setLocalPosition(eye);
  cam.transform().setLocalEulerAngles(
      {-std::asin(d.y / d.length()) * 180.0f / kPi, std::atan2(d.x, d.z) * 180.0f / kPi, 0});
  Camera& camera = cam.add<Camera>();
  camera.fieldOfView = 36;
  camera.depth = 2;
  camera.backgroundColor = Color{0.12f, 0.16f, 0.26f, 1};
  // The camera draws into this named texture instead of the screen, at the size given by the two
  // lines below.
  camera.targetTexture = texture;
  camera.targetWidth = width;
  camera.targetHeight = height;
  // One bit per layer, so this camera sees the models' layer and nothing else. The layer must be
  // between 0 and 31 for the shift to be defined.
  cam.add<CameraLayers>().mask = 1u << layer;
  // Switched off last, with the camera beneath it. Whoever wants a portrait must activate the
  // stage as well as the model.
  stage.setActive(false);
  out.stage = &stage;
  return out;
}

void buildMenuBackdrop(World& w, const GameData& data) {
  const Catalogue& cat = data.catalogue;
  // Without cars there is nothing to show, and the code below would index an empty list.
  if (cat.size() == 0) return;
  int index = w.store().getInt(keys::kCurrentCar);
  // The stored number may not fit the catalogue, so one outside it falls back to the first car.
  if (index < 0 || index >= cat.size()) index = 0;
  const LevelSettings& car = cat.cars[static_cast<std::size_t>(index)];
  const int theme = static_cast<int>(car.roads.empty() ? RoadTheme::City : roadThemeOf(car.roads.front()));

  GameObject& root = w.create("Showroom");
  // The light and air of the car's first level.
  if (!car.level.empty()) {
    Environment& env = root.add<Environment>();
    env.look = lookForScene(levelName(car.level.front()));
    // Replaces the level's own sun direction, set on the line before; colours and fog are kept.
    // The order of the two lines matters.
    env.look.sunDirection = {-0.35f, -0.9f, 0.6f};  // from behind the camera, onto the car's nose
  }
  // Creates an object under the showroom root with one Visual. It returns the Visual by reference
  // for callers that want to set more.
  auto place = [&](const char* name, MeshKind kind, int variant, Vec3 at,
                   Vec3 size = Vec3::one()) -> Visual& {
    GameObject& o = w.create(name, &root);
    o.transform().setLocalPosition(at);
    Visual& v = o.add<Visual>();
    v.kind = kind;
    v.variant = variant;
    v.size = size;
    return v;
  };
  // The road runs away behind the car (toward +z), walled on both sides, through the land of the
  // car's first level.
  if (!car.level.empty()) {
    const Levels level = car.level.front();
    // Centred at z = 95 and 230 m long, the tile spans -20 to 210, so it starts behind the camera
    // at -7.5. The width of 30 m matches the road's, which makes its land begin at the shoulder's
    // edge.
    place("Scenery", MeshKind::Scenery, static_cast<int>(level), {0, 0, 95}, {30, 1, 230});
    if (sceneryHasWater(level))
      place("Sea", MeshKind::Scenery, static_cast<int>(level) + kSceneryWaterPart, {0, 0, 95}, {30, 1, 230});
  }
  place("Road", MeshKind::Road, theme, {0, 0, 95}, {30, 1, 230});
  // Takes the same length and centre as the road. The extra centimetre lifts the dashes further
  // off the surface.
  place("Marking", MeshKind::RoadMarking, theme, {0, 0.01f, 95}, {0.3f, 1, 230});
  place("LeftBorder", MeshKind::RoadBorder, theme, {13.4f, 0, 95}, {3, 3, 230});
  place("RightBorder", MeshKind::RoadBorder, theme, {-12.75f, 0, 95}, {3, 3, 230});
  buildCarModel(w, root, "Car", cat, index);
  place("Cone", MeshKind::Cone, 0, {-3.2f, 0, 3});
  place("Cone", MeshKind::Cone, 0, {3.4f, 0, 6});

  // The camera stands ahead of the car and to its left, looking back at its nose.
  GameObject& cam = w.create("Showroom Camera", &root);
  const Vec3 eye{4.2f, 1.7f, -7.5f}, target{-0.6f, 0.8f, 0.5f};
  // Same reckoning as for the portrait camera: (-4.8, -0.9, 8) gives a yaw of about -31 degrees
  // and a pitch of about 5.5 degrees, looking slightly down.
  const Vec3 d = target - eye;
  const float yaw = std::atan2(d.x, d.z) * 180.0f / kPi;
  const float pitch = -std::asin(d.y / d.length()) * 180.0f / kPi;
  cam.transform().setPosition(eye);
  cam.transform().setEulerAngles({pitch, yaw, 0});
  Camera& camera = cam.add<Camera>();
  camera.fieldOfView = 45;
  // Lower than the portrait camera's depth of 2.
  camera.depth = -1;
}

}  // namespace brak::content
