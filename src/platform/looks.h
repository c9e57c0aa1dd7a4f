// How the renderer dresses what the content names: the shape and icon glyph that an Image's
// sprite is drawn as, and the motion that an animator's state gives a 3D object or a widget.
// The content keeps one row per sprite and per state and hands them to the renderer by name; the
// renderer knows the shapes and motions, never the names. Only the picture moves: no rule sees a
// motion.
#pragma once

#include <cstdint>

#include "platform/math.h"

namespace brak {

// A sprite is drawn as a shape, with an icon glyph over it where it has one.
struct SpriteLook {
  enum class Shape : std::uint8_t {
    Rounded,  // a box with rounded corners
    Round,    // a disc
    Cracked,  // broken glass: a star of cracks
  };
  Shape shape = Shape::Rounded;
  const char* glyph = nullptr;  // UTF-8, in the renderer's bold face; null for none
};

// What a state moves on a 3D object, about the object's own origin. t is the seconds since the
// state began, n that over its length.
struct FigureMotion {
  enum class Kind : std::uint8_t {
    None,
    Stride,   // walks: with w = sin(2 pi rate t), hops |w| * lift metres and rolls w * sway degrees about z
    Rock,     // rolls `sway` degrees about z each way, sin(t * rate)
    Tumble,   // turns about a point `lift` metres up: t * spin.x degrees about x, then t * spin.y about y
    Flatten,  // stretched by 1 + stretch * min(n * rate, 1) along each axis: full at 1 / rate of it
  };
  Kind kind = Kind::None;
  float rate = 0;
  float lift = 0;  // metres
  float sway = 0;  // degrees
  Vec2 spin{};     // degrees a second
  Vec3 stretch{};  // added to a scale of 1
};

// What a state does to a widget and everything under it: u is the state's share played (0 to 1),
// e = 1 - (1 - u)^2 eases it out. Distances are virtual pixels, upward.
struct WidgetMotion {
  enum class Kind : std::uint8_t {
    None,
    PopUp,     // rises by travel * e, swelling by `swell` and back over its first third; fades out
               // over its last quarter
    DropIn,    // comes down from `travel` above into place, fading in and growing from 1 - swell
    RiseAway,  // rises by travel * e and fades out
  };
  Kind kind = Kind::None;
  float travel = 0;
  float swell = 0;
};

// A state's row: an animator in it moves a 3D object by `figure`, a widget by `widget`.
struct StateMotion {
  FigureMotion figure{};
  WidgetMotion widget{};
};

}  // namespace brak
