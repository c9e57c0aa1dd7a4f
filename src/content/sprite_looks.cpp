// The sprites' looks and the states' motions.
#include "content/sprite_looks.h"

#include "track/spawn_manager_city.h"

namespace brak::content {
namespace {

using SpriteShape = SpriteLook::Shape;
using FigureKind = FigureMotion::Kind;
using WidgetKind = WidgetMotion::Kind;

struct SpriteRow {
  std::string_view sprite;
  SpriteLook look;
};

// Every sprite a scene shows.
constexpr SpriteRow kSprites[] = {
    {"play", {SpriteShape::Rounded, "\u25B6"}},       {"pause", {SpriteShape::Rounded, "\u275A\u275A"}},
    {"star", {SpriteShape::Rounded, "\u2605"}},       {"settings", {SpriteShape::Rounded, "\u2699"}},
    {"close", {SpriteShape::Rounded, "\u2715"}},      {"mute", {SpriteShape::Rounded, "\u2715"}},
    {"sound", {SpriteShape::Rounded, "\u266A"}},      {"arrowleft", {SpriteShape::Rounded, "\u25C0"}},
    {"arrowright", {SpriteShape::Rounded, "\u25B6"}}, {"infinity", {SpriteShape::Rounded, "\u221E"}},
    {"video", {SpriteShape::Rounded, "\u25B7"}},      {"coin", {SpriteShape::Round, "$"}},
    {"round", {SpriteShape::Round, nullptr}},         {"square", {SpriteShape::Rounded, nullptr}},
    {"crack", {SpriteShape::Cracked, nullptr}},
};

struct StateRow {
  std::string_view state;
  StateMotion motion;
};

// Every animated state that moves what it is on. The scene fader's FadeIn and FadeOut change
// only its panel's colour, which its own curve does.
constexpr StateRow kStates[] = {
    // The zombies walk with a hop and a roll, 1.6 steps a second, and sway while they stand.
    {kZombieWalkState, {.figure = {.kind = FigureKind::Stride, .rate = 1.6f, .lift = 0.12f, .sway = 7}}},
    {"Zombie_Idle", {.figure = {.kind = FigureKind::Rock, .rate = 2.1f, .sway = 4}}},
    // The crash figure tumbles toward the camera and flattens against the glass it hits, fully in
    // a quarter of the state.
    {"Fly", {.figure = {.kind = FigureKind::Tumble, .lift = 1, .spin = {540, 200}}}},
    {"SlapTrainDies02",
     {.figure = {.kind = FigureKind::Flatten, .rate = 4, .stretch = {0.35f, 0.2f, -0.7f}}}},
    // The bonus pops up, rises and fades; the wall-tap timer drops in and rises away.
    {"IncScore", {.widget = {.kind = WidgetKind::PopUp, .travel = 70, .swell = 0.35f}}},
    {"WallTapZoneIn", {.widget = {.kind = WidgetKind::DropIn, .travel = 80, .swell = 0.2f}}},
    {"WallTapZoneOut", {.widget = {.kind = WidgetKind::RiseAway, .travel = 80}}},
};

}  // namespace

const SpriteLook* findSpriteLook(std::string_view sprite) {
  for (const SpriteRow& r : kSprites)
    if (r.sprite == sprite) return &r.look;
  return nullptr;
}

SpriteLook spriteLookFor(std::string_view sprite) {
  const SpriteLook* l = findSpriteLook(sprite);
  return l ? *l : SpriteLook{};
}

StateMotion motionForState(std::string_view state) {
  for (const StateRow& r : kStates)
    if (r.state == state) return r.motion;
  return {};
}

}  // namespace brak::content
