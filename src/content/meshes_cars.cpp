// The cars' meshes: the body styles (one per catalogue car), the bodies, the wheels and the gold
// secret car, and the car shapes that the templates place their parts by.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "content/mesh_builder.h"
#include "content/meshes.h"

namespace brak::content::meshkit {
namespace {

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

}  // namespace

// The double modulo wraps an index of either sign into the table, because % alone keeps the sign
// of a negative index. With the 31 rows, 31 gives row 0, 35 gives row 4, and -1 becomes (-1 + 31)
// % 31 = 30. The result refers to the static table, so it stays valid for the whole run.
const Style& styleOf(int index) {
  const auto n = static_cast<int>(kStyles.size());
  return kStyles[static_cast<std::size_t>(((index % n) + n) % n)];
}

namespace {

// These colours go on parts built with paint 0, which keep their own colour. Bodywork is built
// white with paint 1 instead, and the secret car's gold pass below tells the two apart by that
// value.
const Color kGlass = hex(0x1f2a36);
const Color kTrim = hex(0x2a2a2a);
const Color kChrome = hex(0xc8ccd0);
const Color kHeadlight = hex(0xfff6c8);
const Color kTaillight = hex(0xd01818);

// Builds a wheel around the centre c with its axle along x, w being the full tread width. The hub
// and spokes go on the side facing away from the car, judged by the sign of c.x. At x 0, as in the
// separate Wheel mesh, the test falls to the negative side, so the hub faces -x.
void wheelAt(Builder& b, Vec3 c, float r, float w) {
  b.paint = 0;
  b.color = hex(0x1a1a1a);
  b.cylinder({c.x - w / 2, c.y, c.z}, {c.x + w / 2, c.y, c.z}, r, 12);
  b.color = kChrome;
  const float side = c.x > 0 ? 1.0f : -1.0f;
  b.cylinder({c.x + side * w / 2, c.y, c.z}, {c.x + side * (w / 2 + 0.02f), c.y, c.z}, r * 0.6f, 10);
  // Spokes, so that the spin shows.
  b.color = hex(0x6c7378);
  for (int i = 0; i < 3; ++i) {
    const float a = kPi * static_cast<float>(i) / 3.0f;
    const Vec3 d{0, std::sin(a) * r * 0.55f, std::cos(a) * r * 0.55f};
    // The spoke box reaches from 0.015 to 0.045 beyond the tread, while the hub ends at 0.02, so
    // the spokes stand proud of the hub. Moved inward by 0.025 or more, they would vanish inside
    // it.
    b.box({c.x + side * (w / 2 + 0.03f), c.y, c.z}, {0.015f, std::fabs(d.y) + 0.04f, std::fabs(d.z) + 0.04f});
  }
}

}  // namespace

// Adds one car to the builder, with the ground at y 0 and the nose toward -z. The builder's paint
// and colour carry over from one shape to the next, so each part sets what differs before it
// draws, and a new part must leave paint as the following ones expect it.
void carBody(Builder& b, const Style& s, bool withWheels) {
  const float L = s.length, W = s.width, H = s.height, r = s.wheelRadius;
  // The height of the underside follows the wheel radius: a radius of 0.33 lifts the body to about
  // 0.18, while a Monster with 0.70 wheels stands at 0.77. Heights below are built from y0
  // (underside) and y1 (top of the lower body), so the parts move with it.
  const float clear = s.body == Body::Monster ? r * 1.1f : r * 0.55f;
  const float y0 = clear, y1 = clear + H;
  const float hl = L / 2, hw = W / 2;
  b.paint = 1;
  b.color = Color::white();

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
    // The end plates span y1 - 0.17 to y1 + 0.47 and the rear wing y1 + 0.40 to y1 + 0.50, so the
    // plates end inside the wing and no gap shows between them.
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
    // The lower body is two stacked slabs. The first runs the full length but stops noseDrop short
    // of y1; the second fills that last step from -0.65 hl to 0.95 hl, leaving the front lower. A
    // Coupe with H 0.52 gets 0.34 plus 0.18. H must stay larger than noseDrop, or the first slab
    // has no height.
    b.frustum({0, y0, 0}, hw, hl, hw * 0.96f, hl * 0.97f, H - noseDrop, 0);
    b.frustum({0, y0 + H - noseDrop, hl * 0.15f}, hw * 0.96f, hl * 0.8f, hw * 0.94f, hl * 0.78f, noseDrop,
              0.02f);

    // Cabin: glass sides with a painted roof.
    float cabLen = L * 0.42f, cabShift = 0.1f, topTaper = 0.7f;
    // Cabin length is a share of the car's length, but the shift is in metres (positive toward the
    // tail) except for the Truck, so changing a length can push a cabin past the body. The Van is
    // the tightest: at 4.8 long its cabin ends at 1.87 + 0.45 = 2.32 with the tail at 2.40, and
    // below about 4.1 it would overhang.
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
        // The cab spans -0.45 L to -0.19 L and the cargo box further down starts at -0.20 L, so
        // they overlap slightly. Change the cab's length or shift together with the box, or a gap
        // opens between them.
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
      // Not reached, since Formula takes the other branch above; the case is here so that the
      // switch names the value.
      case Body::Formula:
        break;
    }
    // Cabin height also picks the kind of cabin. A Buggy gets a cage at any height; otherwise more
    // than 0.35 gives a closed cabin, 0.35 or less an open top, and 0 nothing. Sandpiper's 0.30 is
    // what opens it, so lowering a closed car from 0.40 to 0.35 would take its roof off.
    const float ch = s.cabinHeight;
    if (s.body == Body::Buggy) {
      // An open roll cage over two seats.
      b.paint = 0;
      b.color = kTrim;
      const float cx = hw * 0.85f, cz = cabLen / 2;
      // Four posts lean inward, from the full half-width and half-length at the foot to 0.9 and
      // 0.7 of them at the top. The bars in the next two loops join those top corners, so they
      // must use the same two factors.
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
      b.frustum({0, y1, cabShift}, hw * 0.88f, cabLen / 2, hw * 0.8f, cabLen / 2 * topTaper, ch * 0.92f, 0);
      b.paint = 1;
      b.color = Color::white();
      // The roof slab has the same half-width and half-length as the top of the glass and rests on
      // it. For a 0.58 cabin the glass ends 0.534 above y1 and the slab at 0.604, a little over
      // the nominal cabin height, so roof parts need some clearance above roofY.
      b.box({0, y1 + ch * 0.92f + 0.035f, cabShift}, {hw * 0.8f, 0.035f, cabLen / 2 * topTaper});
    } else if (ch > 0) {
      // Open top: a windscreen and seats.
      b.paint = 0;
      b.color = kGlass;
      b.frustum({0, y1, cabShift - cabLen / 2}, hw * 0.86f, 0.05f, hw * 0.8f, 0.04f, ch, 0.15f);
      b.color = hex(0x6e2c00);
      b.box({0.4f, y1 + 0.15f, cabShift + 0.25f}, {0.28f, 0.15f, 0.25f});
      b.box({-0.4f, y1 + 0.15f, cabShift + 0.25f}, {0.28f, 0.15f, 0.25f});
    }

    if (s.body == Body::Pickup) {
      b.paint = 1;
      b.color = Color::white();
      const float bz = hl * 0.45f;
      b.box({hw * 0.92f, y1 + 0.18f, bz}, {0.06f, 0.18f, hl * 0.48f});
      b.box({-hw * 0.92f, y1 + 0.18f, bz}, {0.06f, 0.18f, hl * 0.48f});
      b.box({0, y1 + 0.18f, hl - 0.06f}, {hw * 0.92f, 0.18f, 0.06f});
    }
    if (s.body == Body::Truck) {
      b.paint = 0;
      b.color = hex(s.accent);
      // The box takes the accent colour, not the car's paint. It reaches from 0.2 ch below y1 to
      // 1.3 ch above it, so it sinks into the body and stands taller than the cab.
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
    // Each lamp is centred 0.01 outside the end face and is 0.03 deep either way, so its back is
    // buried and its front shows. Laid flush with the body, the two surfaces would flicker against
    // each other.
    b.box({hw * 0.65f, y0 + H * 0.6f, -hl - 0.01f}, {hw * 0.18f, 0.07f, 0.03f});
    b.box({-hw * 0.65f, y0 + H * 0.6f, -hl - 0.01f}, {hw * 0.18f, 0.07f, 0.03f});
    b.color = kTaillight;
    b.box({hw * 0.7f, y0 + H * 0.65f, hl + 0.01f}, {hw * 0.15f, 0.06f, 0.03f});
    b.box({-hw * 0.7f, y0 + H * 0.65f, hl + 0.01f}, {hw * 0.15f, 0.06f, 0.03f});
    b.color = kTrim;
    // The bumpers reach 0.08 past the body at both ends, the bull bar 0.18 and the spikes 0.45
    // past the nose. The style's length, which carShape hands on, counts none of these.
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
  // The patch lies 0.015 above the ground so that it does not flicker against a road at y 0, and
  // slightly outside the body's outline. It belongs to the body mesh, so it moves and tilts with
  // the car.
  b.flat(-hw * 1.05f, -hl * 1.02f, hw * 1.05f, hl * 1.02f, 0.015f);
  // Formula styles have a cabin height of 0, so 0.3 is used instead, close to the top of the
  // helmet at 0.32. The roof lights, roof rack and snorkel are placed from this height.
  const float roofY = y1 + (s.body == Body::Formula ? 0.3f : s.cabinHeight);
  if (s.extras & kSpoiler) {
    b.color = kTrim;
    b.box({hw * 0.6f, y1 + 0.12f, hl - 0.25f}, {0.04f, 0.12f, 0.06f});
    b.box({-hw * 0.6f, y1 + 0.12f, hl - 0.25f}, {0.04f, 0.12f, 0.06f});
    b.paint = 1;
    b.color = Color::white();
    b.box({0, y1 + 0.26f, hl - 0.25f}, {hw * 0.85f, 0.03f, 0.18f});
    // Back to plain colours: the extras below set a colour but not paint, and would otherwise
    // count as bodywork.
    b.paint = 0;
  }
  // Formula builds its own rear wing above whatever its flags say, so it is left out here to avoid
  // a second one.
  if ((s.extras & kWing) && s.body != Body::Formula) {
    b.color = kTrim;
    b.box({hw * 0.5f, y1 + 0.2f, hl - 0.3f}, {0.04f, 0.2f, 0.08f});
    b.box({-hw * 0.5f, y1 + 0.2f, hl - 0.3f}, {0.04f, 0.2f, 0.08f});
    b.color = hex(s.accent);
    b.frustum({0, y1 + 0.4f, hl - 0.3f}, hw * 0.95f, 0.25f, hw * 0.95f, 0.12f, 0.06f, 0.1f);
  }
  // The same flag also sets roofBeacon in carShape, so giving it to a style adds the lamp bar here
  // and the turning beacon too. kRoofRack does likewise with the lantern.
  if (s.extras & kRoofLights) {
    b.color = kTrim;
    b.box({0, roofY + 0.1f, -0.1f}, {hw * 0.7f, 0.05f, 0.08f});
    b.color = kHeadlight;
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
    // The pipe ends 0.15 above roofY, so it follows both body and cabin height when a style
    // changes.
    b.cylinder({hw * 0.95f, y0 + H * 0.7f, -hl * 0.35f}, {hw * 0.95f, roofY + 0.15f, -hl * 0.2f}, 0.06f, 6);
  }
  // Exhaust tips at the rear.
  b.color = kChrome;
  b.cylinder({hw * 0.45f, y0 + 0.12f, hl}, {hw * 0.45f, y0 + 0.12f, hl + 0.12f}, 0.05f, 6);

  if (withWheels) {
    CarShape shape;
    shape.wheelRadius = r;
    for (int i = 0; i < 4; ++i) {
      const float x = (i % 2 == 0 ? 1.0f : -1.0f) * (hw - 0.06f);
      // These places repeat carWheelPosition: 0.32 L is half of the 0.64 L wheel base, and hw -
      // 0.06 is half the track. For the secret car, 4.6 long and 2.0 wide, both give x 0.94 and z
      // 1.472 either way. Change them together.
      const float z = (i < 2 ? -1.0f : 1.0f) * L * 0.32f;
      // The centre sits one radius up, so the tyre touches y 0. The two tread widths are repeated
      // in carMesh and carShape and must agree in all three.
      wheelAt(b, {x, r, z}, r, s.body == Body::Monster ? 0.5f : 0.26f);
    }
  }
}

// Builds a body, a loose wheel or the secret car into b; other kinds add nothing. `out` must be
// the mesh that b fills, because the secret car is recoloured there after it is built. Variants go
// through styleOf, so out-of-range ones wrap round.
void carMesh(Builder& b, MeshKind kind, int variant, MeshData& out) {
  switch (kind) {
    case MeshKind::Car:
      carBody(b, styleOf(variant), false);
      break;
    case MeshKind::Wheel: {
      const Style& s = styleOf(variant);
      wheelAt(b, {0, 0, 0}, s.wheelRadius, s.body == Body::Monster ? 0.5f : 0.26f);
      break;
    }
    case MeshKind::SecretCar: {
      // Row 22 is Basilisk, whatever the variant. The number is a position in the table, so a row
      // inserted before it would change the secret car's shape.
      Style s = kStyles[22];
      carBody(b, s, true);
      // The body paint of the secret car is gold.
      for (auto& v : out.vertices)
        if (v.paint > 0) {
          v.color = hex(0xffc107);
          // Clearing paint makes the gold the vertex's own colour, no longer open to a car's
          // paint. Glass, trim and the dark stripes already had paint 0 and keep their colours.
          v.paint = 0;
        }
      break;
    }
    default:
      break;
  }
}

}  // namespace brak::content::meshkit

namespace brak::content {

// Works from the same style row as the mesh, so that separately placed parts fit the body that
// carBody builds.
CarShape carShape(int carIndex) {
  using namespace meshkit;
  const Style& s = styleOf(carIndex);
  CarShape c;
  c.length = s.length;
  c.width = s.width;
  c.wheelRadius = s.wheelRadius;
  c.wheelWidth = s.body == Body::Monster ? 0.5f : 0.26f;
  c.wheelBase = s.length * 0.64f;
  // Wheel centres lie 0.06 inside the body's sides, so a 0.26 wide wheel sticks out by 0.07 and a
  // Monster's 0.5 wide one by 0.19.
  c.track = (s.width / 2 - 0.06f) * 2;
  c.roof = s.wheelRadius * 0.55f + s.height + s.cabinHeight;
  c.roofBeacon = (s.extras & kRoofLights) != 0;
  c.spareWheel = (s.extras & kSpare) != 0;
  c.lantern = (s.extras & kRoofRack) != 0;
  return c;
}

// Even wheels sit at +x and odd ones at -x; 0 and 1 are at the nose (-z). For Sparrow, wheel 3
// gives x -0.79, y 0.33 and z 1.184. The number is not checked: 4 would land on wheel 2's place.
Vec3 carWheelPosition(int carIndex, int wheel) {
  const CarShape c = carShape(carIndex);
  const float x = (wheel % 2 == 0 ? 1.0f : -1.0f) * c.track / 2;
  const float z = (wheel < 2 ? -1.0f : 1.0f) * c.wheelBase / 2;
  return {x, c.wheelRadius, z};
}

}  // namespace brak::content
