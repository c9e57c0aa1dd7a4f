// The meshes of what stands on the road: the obstacles (and the figures run over in collect mode),
// the pickups and the other track objects (the pillar and its ball), in the usual colours and in
// the colour-blind-safe palette.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "content/mesh_builder.h"
#include "content/meshes.h"
#include "core/accessibility.h"

namespace brak::content::meshkit {
namespace {

// ---- obstacles ----------------------------------------------------------------------------------

void obstacle(Builder& b, MeshKind kind) {
  // Parts are written around x = z = 0 with the road at y = 0, and b.color is running state: it
  // applies to the parts added after it, so the order of assignments matters. A kind with no case
  // here adds no geometry. Taxi and Wreck leave here with painted vertices still in the paint
  // colour; obstacleMesh finishes them.
  switch (kind) {
    case MeshKind::Cone:
      b.color = hex(0x222222);
      b.box({0, 0.03f, 0}, {0.32f, 0.03f, 0.32f});
      b.color = hex(0xff6a00);
      b.cylinder({0, 0.06f, 0}, {0, 0.9f, 0}, 0.25f, 10, 0.03f);
      b.color = hex(0xffffff);
      // The band tapers with the cone and sits just outside it. At y = 0.4 the cone's radius is
      // about 0.161 against 0.168 here, and at y = 0.55 about 0.122 against 0.135. Changing the
      // cone's radii or height means working these out again, or the band sinks in.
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
      Style s = styleOf(1);
      s.extras = kNone;
      b.paint = 0;
      // The yellow is not set here: obstacleMesh looks for vertices whose paint is above 0 once
      // this returns and recolours those.
      carBody(b, s, true);
      // Paint the whole body yellow: rebuild painted parts as yellow by tinting afterwards.
      break;
    }
    case MeshKind::HayBale:
      b.color = hex(0xe3c16f);
      b.cylinder({-0.7f, 0.65f, 0}, {0.7f, 0.65f, 0}, 0.65f, 12);
      b.color = hex(0xb8954a);
      // The bands use radius 0.66 around a bale of 0.65, so they stand 0.01 proud instead of
      // sharing its surface, where the two colours would flicker.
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
      // Wheel centres sit at the height of the wheel's own radius, 0.8 at the rear and 0.42 at the
      // front, so both sizes touch y = 0. The nose points to -z.
      b.cylinder({0.72f, 0.8f, 0.55f}, {1.12f, 0.8f, 0.55f}, 0.8f, 12);
      b.cylinder({-1.12f, 0.8f, 0.55f}, {-0.72f, 0.8f, 0.55f}, 0.8f, 12);
      b.cylinder({0.55f, 0.42f, -1.3f}, {0.8f, 0.42f, -1.3f}, 0.42f, 10);
      b.cylinder({-0.8f, 0.42f, -1.3f}, {-0.55f, 0.42f, -1.3f}, 0.42f, 10);
      b.color = hex(0xf1c40f);
      // The hub runs to x = 1.14 while the tyre ends at 1.12, which leaves 0.02 of yellow showing
      // outside the tyre's flat face.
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
      // The upright starts at y = 1.0, below the arm's end at 1.05, so the two cylinders overlap
      // at the elbow and leave no gap.
      b.cylinder({0.7f, 1.0f, 0}, {0.7f, 1.8f, 0}, 0.17f, 6);
      b.cylinder({0, 1.4f, 0}, {-0.6f, 1.45f, 0}, 0.15f, 6);
      b.cylinder({-0.6f, 1.4f, 0}, {-0.6f, 2.0f, 0}, 0.15f, 6);
      break;
    case MeshKind::Rock:
      b.color = hex(0x85807a);
      // The centre lies lower than the vertical radius (0.45 against 0.6), so the underside is
      // buried and the rock seems to grow out of the road. Boulder does the same with 1.1 against
      // 1.3.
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
      // The hoops cover y 0.30 to 0.35 and 0.70 to 0.75, clear of the yellow label at 0.42 to
      // 0.58. Their radii, 0.355 and 0.345, both exceed the barrel's 0.34.
      for (float y : {0.3f, 0.7f}) b.cylinder({0, y, 0}, {0, y + 0.05f, 0}, 0.355f, 12, -1, false);
      b.color = hex(0xf1c40f);
      b.cylinder({0, 0.42f, 0}, {0, 0.58f, 0}, 0.345f, 12, -1, false);
      break;
    case MeshKind::TankTrap:
      b.color = hex(0x4a4d50);
      // Three beams cross at one centre. A beam turned by 45 degrees reaches (0.9 + 0.09) * 0.707,
      // about 0.7, below that centre, so the height of 0.7 puts its lowest corner on the road. A
      // longer or thicker beam needs a higher centre.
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
          // Rows hold 4, 3 and 2 bags, and each row shifts by half a bag step so that a bag rests
          // over the joint below. Row 0 starts at x = -1.05, row 1 at -0.7 and row 2 at -0.35.
          // Rows rise by 0.33 while a bag is 0.36 high, so they overlap slightly and no daylight
          // shows.
          const float x = -1.05f + static_cast<float>(row) * 0.35f + static_cast<float>(i) * 0.7f;
          b.sphere({x, 0.2f + static_cast<float>(row) * 0.33f, 0}, {0.36f, 0.18f, 0.3f}, 3, 6);
        }
      break;
    case MeshKind::Tyre:
      for (int i = 0; i < 3; ++i) {
        b.color = hex(0x1b1b1b);
        // The step of 0.3 is twice the tube radius of 0.15, so the tyres just touch. The centres
        // are at 0.16, 0.46 and 0.76.
        b.torus({0, 0.16f + static_cast<float>(i) * 0.3f, 0}, 0.42f, 0.15f, 12, 5);
      }
      break;
    case MeshKind::TyreWall:
      for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i) {
          b.color = (c + i) % 2 ? hex(0xd62020) : hex(0xf0f0f0);
          // A tyre's outer radius is 0.36 + 0.14 = 0.5, but columns are 0.9 apart, so neighbours
          // interlock by 0.1 and the wall has no slits. The parity of column plus row gives the
          // red and white chequer.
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
        // Each panel ends at the angle where the next begins, and the eighth ends at 2 * pi, back
        // at the first, so the canopy closes. The panels share the apex at y = 2.6.
        const float a0 = 2 * kPi * static_cast<float>(i) / 8, a1 = 2 * kPi * static_cast<float>(i + 1) / 8;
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
      // The stripe reaches z = -0.065, just beyond the board's thickest point at -0.06. It is
      // placed under the same 8 degree tilt as the board, so both must come before the reset.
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
      // humanoid ends with a reset, so this patch is placed in upright coordinates and does not
      // take the figure's lean.
      b.box({0.1f, 1.3f, -0.185f}, {0.12f, 0.08f, 0.01f});
      break;
    case MeshKind::Wreck: {
      Style s = styleOf(1);
      s.extras = kNone;
      b.at({0, 0, 0}, 15, 0, 6);
      carBody(b, s, false);
      // Paint must be 0 before the loose wheels and the hump are added: obstacleMesh turns
      // vertices with paint above 0 to rust, and these parts are meant to keep their own dark
      // greys.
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
        // Twelve ribs at a step of 0.5 run from z = -2.75 to 2.75, leaving 0.25 to either end of
        // the 6.0 long box. A new length needs a new count and start.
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
      // The three balls overlap: the body ends at y = 1.1 and the next starts at 0.95, then 1.75
      // against 1.67. The scarf at y = 1.7 covers the upper joint.
      b.sphere({0, 0.55f, 0}, {0.6f, 0.55f, 0.6f}, 5, 9);
      b.sphere({0, 1.35f, 0}, {0.42f, 0.4f, 0.42f}, 5, 9);
      b.sphere({0, 1.95f, 0}, {0.3f, 0.28f, 0.3f}, 4, 8);
      b.color = hex(0xe67e22);
      // An end radius of 0 draws the cylinder to a point, which makes the carrot nose. It starts
      // just inside the head's front at z = -0.3.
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
      // The upper block starts at y = 1.3, the height of the lower one, so the two heights must
      // change together.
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
  // Most of these shapes are centred on the origin, unlike the obstacles; the pillar stands on y =
  // 0. The main colours of coin, arrow, shield, ghost and magnet are repeated in kSwaps in
  // safePickupColours, so changing one here means changing it there too.
  switch (kind) {
    case MeshKind::Coin:
      // Faces the camera (its flat sides toward +-z), centred on the object.
      b.color = hex(0xf5c518);
      // The coin is stepped outward on both sides: the rim's face is at z = 0.08, the inner disc's
      // at 0.1 and the mark's at 0.115, so no two colours share a plane.
      b.cylinder({0, 0, -0.08f}, {0, 0, 0.08f}, 0.6f, 14);
      b.color = hex(0xffe27a);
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
      // The ring covers 0.82 of a turn, about 295 degrees, and leaves a gap of about 65 for the
      // arrow. The 90 degree tilt stands it upright, so the arrow's points below are given in the
      // ring's flat x-z plane and must be added before the reset.
      b.torus({}, 0.8f, 0.14f, 18, 5, 0.82f);
      // The arrow head at the open end.
      const float a = 2 * kPi * 0.82f;
      // Despite its name, tip is the centre of the arrow head's base, on the ring's centre line
      // where the arc ends: about (0.34, 0, -0.72). The direction t is the tangent there, along
      // which the arc would go on, and rdir points outward. The head is 0.8 wide and its point
      // lies 0.5 further along t.
      const Vec3 tip{std::cos(a) * 0.8f, 0, std::sin(a) * 0.8f};
      const Vec3 t{-std::sin(a), 0, std::cos(a)};
      const Vec3 rdir{std::cos(a), 0, std::sin(a)};
      b.tri(tip + rdir * 0.4f, tip - rdir * 0.4f, tip + t * 0.5f, {0, 1, 0});
      // The same triangle again with the opposite normal, so the flat head can be seen from both
      // sides.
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
      // The corners go round a convex outline in order. The fan from corner 0 and the rim quads
      // both depend on that order.
      const std::array<Vec3, 6> outline = {Vec3{-0.6f, 0.6f, 0}, Vec3{0.6f, 0.6f, 0}, Vec3{0.6f, 0.0f, 0},
                                           Vec3{0.3f, -0.5f, 0}, Vec3{0, -0.75f, 0},  Vec3{-0.3f, -0.5f, 0}};
      for (float side : {-0.12f, 0.12f})
        for (std::size_t i = 1; i + 1 < outline.size() + 1; ++i) {
          const Vec3 a = outline[0], c1 = outline[i], c2 = outline[(i + 1) % outline.size()];
          if (i + 1 == outline.size() + 0) {
          }
          b.tri(a + Vec3{0, 0, side}, c1 + Vec3{0, 0, side}, c2 + Vec3{0, 0, side}, {0, 0, -side});
        }
      // The rim joins the two faces with one quad per outline edge; the modulo makes the last edge
      // run from corner 5 back to corner 0.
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
      // Half a ring forms the bend. Its ends come out at x = -0.42 and 0.42, y = 0.1, where the
      // legs start with the same radius of 0.16. The legs are written in upright coordinates, so
      // they have to follow the reset.
      b.torus({0, 0, 0}, 0.42f, 0.16f, 12, 8, 0.5f);
      b.reset();
      b.cylinder({0.42f, 0.1f, 0}, {0.42f, -0.35f, 0}, 0.16f, 10);
      b.cylinder({-0.42f, 0.1f, 0}, {-0.42f, -0.35f, 0}, 0.16f, 10);
      b.color = hex(0xd7dde3);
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
        // Segment i spans 0.5 in height from 0.15 + 0.5 * i, and its top radius equals the next
        // one's bottom radius: 0.30 to 0.28, then 0.28 to 0.26. The last ends at y = 3.15, where
        // the cap begins, so the segment count and the cap height belong together.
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
          b.color = ((i + j) % 3 == 0) ? hex(0x1b1b1b) : hex(0xf4f4f4);
          // Turns a ring and segment index into a point on a sphere of radius 0.5: ii goes from
          // the top pole to the bottom one, jj round the y axis. For example p(3, 0) is (0.5, 0,
          // 0). Segment 10 lands on segment 0 again, closing the ball, and at the poles two
          // corners of a quad coincide.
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

// The colour-blind-safe pickups: each main colour swapped for one of the Okabe-Ito set, so that
// no two pickups rely on a red-green or blue-purple difference. Their shapes differ already (a
// disc, a ring with an arrow head, a shield, a ghost, a horseshoe).
void safePickupColours(MeshKind kind, MeshData& out) {
  struct Swap {
    MeshKind kind;
    std::uint32_t from;
    Color to;
  };
  // Each from value must equal the main colour that pickup sets for that kind. If they drift apart
  // nothing fails: no vertex matches and the pickup keeps its usual colour.
  static constexpr Swap kSwaps[] = {
      {MeshKind::Coin, 0xf5c518, safe_colour::kYellow},
      {MeshKind::Turn360, 0x00e5ff, safe_colour::kSkyBlue},
      {MeshKind::Shield, 0x2979ff, safe_colour::kBlue},
      {MeshKind::Hide, 0xb388ff, safe_colour::kReddishPurple},
      {MeshKind::Magnet, 0xe53935, safe_colour::kVermillion},
  };
  for (const Swap& w : kSwaps) {
    if (w.kind != kind) continue;
    const Color from = hex(w.from);
    for (MeshVertex& v : out.vertices)
      if (v.color == from) v.color = w.to;
  }
}

}  // namespace

void humanoid(Builder& b, Color skin, Color shirt, Color legs, bool armsForward, float lean) {
  // The lean turns the figure about the origin, between its feet, so the feet stay put while the
  // head moves most. Every part up to the reset shares it.
  b.at({0, 0, 0}, 0, lean);
  b.color = legs;
  b.box({0.16f, 0.45f, 0}, {0.11f, 0.45f, 0.12f});
  b.box({-0.16f, 0.45f, 0}, {0.11f, 0.45f, 0.12f});
  b.color = shirt;
  b.frustum({0, 0.9f, 0}, 0.3f, 0.16f, 0.34f, 0.18f, 0.65f, 0);
  b.color = skin;
  b.box({0, 1.78f, 0}, {0.16f, 0.19f, 0.16f});
  if (armsForward) {
    // The arms take the skin colour still set from the head. Reaching forward means toward -z, the
    // side the eyes are on, and the slightly different heights keep the pose from looking
    // symmetrical.
    b.box({0.42f, 1.42f, -0.28f}, {0.08f, 0.08f, 0.32f});
    b.box({-0.42f, 1.38f, -0.3f}, {0.08f, 0.08f, 0.32f});
  } else {
    b.box({0.42f, 1.2f, 0}, {0.08f, 0.32f, 0.08f});
    b.box({-0.42f, 1.2f, 0}, {0.08f, 0.32f, 0.08f});
  }
  b.color = hex(0x111111);
  b.box({0.07f, 1.82f, -0.161f}, {0.03f, 0.03f, 0.01f});
  b.box({-0.07f, 1.82f, -0.161f}, {0.03f, 0.03f, 0.01f});
  // This also drops a transform the caller had set, so a caller cannot place the figure with at()
  // beforehand, and must set it again for parts added later. b.color is left at the eyes'
  // near-black.
  b.reset();
}

// b must be writing into out: the recolouring below goes through out.vertices straight after
// obstacle() has added its parts through b. It visits the whole list, so painted vertices already
// in out would change as well.
void obstacleMesh(Builder& b, MeshKind kind, MeshData& out) {
  switch (kind) {
    case MeshKind::Taxi:
      obstacle(b, kind);
      // This runs before the sign and the chequers are added, so it cannot turn them yellow.
      // Glass, tyres and other parts with paint 0 are passed over.
      for (auto& v : out.vertices)
        if (v.paint > 0) {
          v.color = hex(0xf4c20d);
          v.paint = 0;
        }
      b.color = hex(0x222222);
      b.box({0, 1.5f, 0.1f}, {0.35f, 0.12f, 0.18f});
      b.color = hex(0xffffff);
      // The white box is smaller than the dark one in width and height but 0.01 deeper in z, so it
      // shows on the front and back as a panel with a dark frame.
      b.box({0, 1.5f, 0.1f}, {0.3f, 0.08f, 0.19f});
      for (int i = 0; i < 8; ++i) {
        b.color = i % 2 ? hex(0x111111) : hex(0xf4f4f4);
        // The step of 0.28 is twice the half length of 0.14, so the squares meet edge to edge,
        // from z = -1.14 to 1.10 on both flanks.
        b.box({0.91f, 0.75f, -1.0f + static_cast<float>(i) * 0.28f}, {0.01f, 0.06f, 0.14f});
        b.box({-0.91f, 0.75f, -1.0f + static_cast<float>(i) * 0.28f}, {0.01f, 0.06f, 0.14f});
      }
      break;
    // A new obstacle needs a label here as well as a case in obstacle(); with the label missing it
    // falls to the default and its mesh gets no parts.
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
      // The wreck is recoloured once it is complete, so its added parts are in the list too and
      // are spared by their paint of 0.
      if (kind == MeshKind::Wreck)
        for (auto& v : out.vertices)
          if (v.paint > 0) {
            v.color = hex(0x6e4a35);
            v.paint = 0;
          }
      break;
    default:
      break;
  }
}

void pickupMesh(Builder& b, MeshKind kind, int variant, MeshData& out) {
  switch (kind) {
    case MeshKind::Coin:
    case MeshKind::Turn360:
    case MeshKind::Shield:
    case MeshKind::Hide:
    case MeshKind::Magnet:
    case MeshKind::Pillar:
    case MeshKind::Ball:
      pickup(b, kind);
      // The swap comes after pickup() because it edits finished vertices. Pillar and Ball have no
      // entry in kSwaps, so they look the same in both palettes, and any other variant value keeps
      // the usual colours.
      if (variant == kSafePaletteVariant) safePickupColours(kind, out);
      break;
    default:
      break;
  }
}

}  // namespace brak::content::meshkit
