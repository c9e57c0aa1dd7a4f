// The animated effects' meshes: the crash burst and its flying figure, the shield's bubble, the
// exhaust flame, the tyre smoke and the confetti.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "content/mesh_builder.h"
#include "content/meshes.h"

namespace brak::content::meshkit {

// ---- effects ------------------------------------------------------------------------------------

void effect(Builder& b, MeshKind kind, Vec3 size, MeshData& m, int variant) {
  // Colour, paint, piece and seed are builder state, so each case sets them before the shape calls
  // they are meant for.
  switch (kind) {
    case MeshKind::CrashEffect: {
      m.animation = MeshData::Animation::Burst;
      m.transparent = true;
      b.hasPiece = true;
      for (int i = 0; i < 28; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        // Every value is hashed from the index, so each build gives the same burst. Heading a
        // covers the full circle, elevation e runs from 0 to 1.3 radians and distance r from 0.15
        // to 0.6.
        const float a = hash01(n) * 2 * kPi, e = hash01(n + 99u) * 1.3f, r = 0.15f + hash01(n + 7u) * 0.45f;
        // As e is never negative, no centre lies below y = 0.2: the burst is a dome, not a ball.
        const Vec3 c{std::cos(a) * std::cos(e) * r, 0.2f + std::sin(e) * r, std::sin(a) * std::cos(e) * r};
        b.piece = c;
        b.seed = hash01(n + 55u);
        // The first 18 pieces are fireballs, six of each colour; the last 10 are opaque debris,
        // five of each colour.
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
      // Set after humanoid(), which takes its own colours, so that this yellow goes to the cap.
      b.color = hex(0xf1c40f);
      b.cylinder({0, 1.95f, 0}, {0, 2.02f, 0}, 0.26f, 8);  // cap
      b.cylinder({0, 2.02f, 0}, {0, 2.12f, 0}, 0.17f, 8);
      break;
    case MeshKind::ShieldEffect:
      m.animation = MeshData::Animation::Pulse;
      m.transparent = true;
      b.paint = 1;
      b.color = {0.45f, 0.85f, 1.0f, 0.32f};
      // The radii reach from y = -0.4 to 2.2, so the bubble's foot dips below y = 0.
      b.sphere({0, 0.9f, 0}, {1.6f, 1.3f, 2.9f}, 6, 12);
      break;
    case MeshKind::ExhaustFlame:
      m.animation = MeshData::Animation::Flicker;
      m.transparent = true;
      b.color = hex(0xff6d00, 0.75f);
      // A last radius of 0 closes the cylinder to a point. The three layers nest: at z = 0.12 the
      // orange is about 0.14 in radius, the blue 0.1 and the yellow 0.07.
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
        // The offset keeps these draws clear of the burst's, whose highest hash input is 27 + 99 =
        // 126.
        const auto n = static_cast<std::uint32_t>(i) + 300u;
        const Vec3 c{(hash01(n) - 0.5f) * 0.8f, 0.3f, (hash01(n + 5u)) * 1.2f};
        b.piece = c;
        // Evenly spaced rather than hashed, so no two puffs share a seed.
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
      // Each axis falls back by itself: a size of (30, 0, 0) gives a span of (30, 10, 2).
      const Vec3 span{size.x > 0 ? size.x : 16, size.y > 0 ? size.y : 10, size.z > 0 ? size.z : 2};
      // The softer confetti of reduced motion: a third of the pieces, in pale see-through colours.
      const bool soft = variant == kSoftConfettiVariant;
      const Color bright[] = {hex(0xe74c3c), hex(0xf1c40f), hex(0x2ecc71),
                              hex(0x3498db), hex(0x9b59b6), hex(0xff66cc)};
      // Must hold as many colours as the bright set, since i % 6 indexes either.
      const Color pale[] = {hex(0xf2b8b0, 0.55f), hex(0xf7e6a1, 0.55f), hex(0xb3e6c6, 0.55f),
                            hex(0xb2d3ee, 0.55f), hex(0xd6bfe3, 0.55f), hex(0xffcce9, 0.55f)};
      const Color* cols = soft ? pale : bright;
      const int pieces = soft ? 54 : 160;
      for (int i = 0; i < pieces; ++i) {
        const auto n = static_cast<std::uint32_t>(i) + 700u;
        const Vec3 c{(hash01(n) - 0.5f) * span.x, (hash01(n + 1u) - 0.5f) * span.y,
                     (hash01(n + 2u) - 0.5f) * span.z};
        b.piece = c;
        b.seed = hash01(n + 3u);
        b.color = cols[i % 6];
        // Half extents, so a piece measures 0.24 by 0.4 whatever the span.
        const float w = 0.12f, h = 0.2f;
        b.quad(c + Vec3{-w, -h, 0}, c + Vec3{w, -h, 0}, c + Vec3{w, h, 0}, c + Vec3{-w, h, 0},
               c + Vec3{0, 0, 1});
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace brak::content::meshkit
