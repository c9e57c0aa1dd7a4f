// One road segment of the spawner's ring and the four children the spawner switches on it: the
// arrows shown on wall-tap segments and the two side walls, one of which is retagged "Wall Tap".
// A segment's kind is its own tag: "Wall Tap Left" or "Wall Tap Right", anything else is normal.
#pragma once

#include "platform/object.h"

namespace brak {

// Child names every road template carries.
inline constexpr const char* kArrowsLeftName = "Arrows Left";
inline constexpr const char* kArrowsRightName = "Arrows Right";
inline constexpr const char* kLeftBorderName = "LeftBorder";
inline constexpr const char* kRightBorderName = "RightBorder";

// Tags of wall-tap segments and of the wall that the car may ride on.
inline constexpr const char* kWallTapLeftTag = "Wall Tap Left";
inline constexpr const char* kWallTapRightTag = "Wall Tap Right";
inline constexpr const char* kWallTapTag = "Wall Tap";

struct Roads {
  GameObject* road = nullptr;
  GameObject* leftArrow = nullptr;    // "Arrows Left"
  GameObject* rightArrow = nullptr;   // "Arrows Right"
  GameObject* leftBorder = nullptr;   // "LeftBorder"
  GameObject* rightBorder = nullptr;  // "RightBorder"

  Roads() = default;
  // Looks up the four direct children by name; a missing one stays null (and logs one line).
  explicit Roads(GameObject& segment);

  bool isWallTapLeft() const { return road && road->compareTag(kWallTapLeftTag); }
  bool isWallTapRight() const { return road && road->compareTag(kWallTapRightTag); }
  bool isWallTap() const { return isWallTapLeft() || isWallTapRight(); }
};

}  // namespace brak
