// The road's and the land's meshes: each road theme's surface, walls, markings and arrows, and
// each level's scenery beside the road (its water apart).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "content/mesh_builder.h"
#include "content/meshes.h"

namespace brak::content::meshkit {
namespace {

// ---- road ---------------------------------------------------------------------------------------

struct ThemeColors {
  std::uint32_t road, ground, line, wall, wallTop;
};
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
  Builder& b;
  int level;
  float hl;     // half the tile's length
  float start;  // |x| at which the shoulders end
  // A fixed draw in [0, 1) for piece i, draw k: the same scenery in every run.
  float r(int i, int k) const {
    return hash01(static_cast<std::uint32_t>(level) * 7919u + static_cast<std::uint32_t>(i) * 131u +
                  static_cast<std::uint32_t>(k) * 17u);
  }
  // Where piece i of n along the tile lies, jittered by up to `jitter` of its spacing.
  float along(int i, int n, float jitter = 0.3f) const {
    const float step = 2 * hl / static_cast<float>(n);
    return hl - (static_cast<float>(i) + 0.5f) * step + (r(i, 9) - 0.5f) * jitter * step;
  }
  // Ground (or water) on one side, from |x| = x0 to x1, at height y.
  void land(float side, float x0, float x1, float y, Color c) {
    b.color = c;
    b.flat(side * x0, hl, side * x1, -hl, y);
  }
  // A quad standing across x = `x`, from z0 to z1 and y0 to y1, facing the road.
  void face(float x, float y0, float y1, float z0, float z1, Color c) {
    b.color = c;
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
    b.box({bottom.x, bottom.y + half.y, bottom.z}, half);
  }
  void pine(Vec3 p, float h, Color leaves) {
    b.color = hex(0x5d4037);
    b.cylinder(p, {p.x, p.y + h * 0.3f, p.z}, h * 0.05f, 4, -1, false);
    b.color = leaves;
    b.cylinder({p.x, p.y + h * 0.2f, p.z}, {p.x, p.y + h, p.z}, h * 0.24f, 6, 0);
  }
  void roundTree(Vec3 p, float h, Color leaves) {
    b.color = hex(0x6d4c41);
    b.cylinder(p, {p.x, p.y + h * 0.45f, p.z}, h * 0.05f, 4, -1, false);
    b.color = leaves;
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
      const float z = t.along(i, 7, 0.15f), h = 9 + t.r(i, 1) * 30;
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
    const float bay = 2 * t.hl / kBays;
    for (int i = 0; i < kBays; ++i) {
      const float z0 = t.hl - static_cast<float>(i) * bay, z1 = z0 - bay;
      t.face(x, 0, 0.5f, z0, z1, steel);  // the railing's foot
      t.face(x, 6.2f, 7, z0, z1, steel);  // the top chord
      t.face(x, 0, 6.2f, z0, z0 - 0.5f, steel);
      t.b.color = steel;
      const float out = side * 2;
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
    t.b.frustum({t.start + 14, 0, z}, 7, 16, 3, 12, 16 + t.r(i, 2) * 18, 0);
  }
  for (int i = 0; i < 4; ++i) t.pine({t.start + 6, 0, t.along(i, 4)}, 8 + t.r(i, 3) * 3, hex(0x2f5a3a));
  // The valley on the right: a grassy edge, a fall, and the far ridge in the haze.
  t.land(-1, t.start, t.start + 10, 0, hex(0x4d6b3a));
  t.b.color = hex(0x3d5a34);
  t.b.quad({-(t.start + 10), 0, t.hl}, {-(t.start + 10), 0, -t.hl}, {-(t.start + 22), -14, -t.hl},
           {-(t.start + 22), -14, t.hl}, {0, -30, 0});
  t.land(-1, t.start + 22, t.start + 160, -14, hex(0x34503a));
  for (int i = 0; i < 4; ++i) {
    t.b.color = hex(0x4f4a6a);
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
      t.box({x, 0, z}, {6, 3 + t.r(i, 2) * 3, 0.6f}, ruin);
      t.box({x - side * 5.5f, 0, z - 4}, {0.6f, 4 + t.r(i, 3) * 4, 4}, shade(ruin, 0.85f));
      t.box({x + side * 5.5f, 0, z - 3}, {0.6f, 2 + t.r(i, 4) * 2, 3}, shade(ruin, 0.75f));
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
      const float z0 = t.hl - static_cast<float>(i) * 2 * t.hl / 6, z1 = z0 - 2 * t.hl / 6 * 0.7f;
      t.face(side * (t.start + 30), 0.6f, 1.0f + t.r(i, 4), z0, z1, hex(0x4a3a2a));
    }
    // A dead house with black windows.
    const float hz = t.along(side > 0 ? 0 : 1, 2, 0.5f), hx = side * (t.start + 18);
    t.box({hx, 0, hz}, {5, 4, 6}, hex(0x4d4a44));
    t.b.color = hex(0x2b2622);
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
      t.b.frustum({side * (t.start + 30 + t.r(i, 2) * 25), 0, t.along(i, 3)}, 14, 22, 3, 10,
                  4 + t.r(i, 3) * 3, 2);
    }
    for (int i = 0; i < 2; ++i) {
      const float z = t.along(i, 2, 0.5f), x = side * (t.start + 50 + t.r(i, 4) * 25),
                  h = 22 + t.r(i, 5) * 16;
      t.b.color = mesa;
      t.b.frustum({x, 0, z}, 22, 30, 16, 24, h, 0);
      t.b.color = shade(mesa, 0.8f);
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
      const float x = side * (t.start + 5 + static_cast<float>(row) * 9 + t.r(i, 1) * 6);
      t.pine({x, 0, z}, 10 + t.r(i, 2) * 7, shade(hex(0x1e5631), 0.8f + 0.35f * t.r(i, 3)));
    }
    // Red and white tape on stakes where the spectators stand.
    for (int i = 0; i < 4; ++i) {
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
  t.face(-(t.start + 14), -2, 0, t.hl, -t.hl, hex(0x55585c));
  const Color crane = hex(0xf1c40f);
  for (float dz : {-6.0f, 6.0f}) {
    t.box({-(t.start + 2), 0, dz}, {0.6f, 13, 0.6f}, crane);
    t.box({-(t.start + 12), 0, dz}, {0.6f, 13, 0.6f}, crane);
  }
  t.box({-(t.start + 16), 26, 0}, {24, 0.8f, 0.9f}, crane);
  t.box({-(t.start + 8), 22, 0}, {1.5f, 1.5f, 1.5f}, hex(0x34495e));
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
  t.land(-1, t.start, t.start + 32, 0, sand);
  // Rows of palms along the road.
  for (int i = 0; i < 8; ++i) t.palm({t.start + 3 + t.r(i, 1) * 6, 0, t.along(i, 8)}, 8 + t.r(i, 2) * 3);
  for (int i = 0; i < 6; ++i) t.palm({-(t.start + 3 + t.r(i, 3) * 5), 0, t.along(i, 6)}, 9 + t.r(i, 4) * 3);
  // A surf club on the dunes.
  const float cz = -40;
  t.box({t.start + 26, 0, cz}, {5, 3, 10}, hex(0xf5f5f0));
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
      t.b.tri({t.start + 9.5f, 3.4f, bz + 0.35f}, {t.start + 9.5f, 4.3f, bz},
              {t.start + 9.5f, 3.4f, bz - 0.35f}, {t.start + 10.5f, 3.4f, bz});
    }
  }
  // The rocky shore on the right, then the surf; stacks of rock stand out in the sea.
  t.land(-1, t.start, t.start + 6, 0, hex(0x7a6a5a));
  t.b.color = hex(0x5a4f46);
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
    t.b.cylinder({lx, y0, lz}, {lx, y0 + 4.5f, lz}, 2 - 0.25f * static_cast<float>(k), 6,
                 1.75f - 0.25f * static_cast<float>(k), false);
  }
  t.box({lx, 18, lz}, {1.3f, 1.2f, 1.3f}, hex(0xfff3b0));
  t.b.color = hex(0xd32f2f);
  t.b.cylinder({lx, 20.4f, lz}, {lx, 22.5f, lz}, 1.6f, 6, 0, false);
  // A wooden pier out into the surf.
  const float pz = 20;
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
    t.b.sphere({side * (t.start + 25 + t.r(i, 5) * 30), 30 + t.r(i, 6) * 15, t.along(i, 3)}, {7, 3.5f, 6}, 3,
               5, 0.5f, static_cast<std::uint32_t>(i + 1));
  }
}

void sceneryWater(Tile& t) {
  switch (static_cast<Levels>(t.level)) {
    case Levels::Bridge:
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
        t.land(-1, x, x + 1.6f, -1.4f, hex(0xf4f8fb));
      }
      break;
    default:
      break;
  }
}

void levelScenery(Builder& b, int variant, Vec3 size) {
  const bool water = variant >= kSceneryWaterPart;
  const int level = std::clamp(water ? variant - kSceneryWaterPart : variant, 0, kLevelCount - 1);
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
  const float piece = hl * 2 / static_cast<float>(pieces);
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
    b.color = hex(c.wallTop);
    b.flat(-top, z, top, z + 4, h);
    b.color = shade(hex(c.wall), 0.75f);
    b.flat(-top, z + 4, top, std::min(z + 8, hl), h);
  }
}

void roadMarking(Builder& b, Vec3 size) {
  const float hl = size.z > 0 ? size.z / 2 : 115.0f;
  b.color = hex(0xf4f4f4);
  for (float z = -hl; z + 3 <= hl; z += 8) b.flat(-0.15f, z, 0.15f, z + 3.5f, 0.012f);
}

void arrows(Builder& b) {
  // One chevron on the ground, a metre across, pointing toward +x: two slanted bars.
  b.paint = 0;
  b.color = hex(0xffb300);
  const float y = 0.03f;
  b.quad({-0.5f, y, -0.5f}, {-0.1f, y, -0.5f}, {0.5f, y, 0}, {0.1f, y, 0}, {0, -1, -0.25f});
  b.quad({0.1f, y, 0}, {0.5f, y, 0}, {-0.1f, y, 0.5f}, {-0.5f, y, 0.5f}, {0, -1, 0.25f});
}

}  // namespace

void roadMesh(Builder& b, MeshKind kind, int variant, Vec3 size) {
  switch (kind) {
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
    default:
      break;
  }
}

}  // namespace brak::content::meshkit

namespace brak::content {

bool sceneryHasWater(Levels level) {
  return level == Levels::Bridge || level == Levels::Port || level == Levels::AuBeach ||
         level == Levels::SurfSpot;
}

}  // namespace brak::content
