// The walk with the arrows over a screen that the focus scenarios take: from it they learn which
// widgets the focus reaches there, and where each arrow leads from each of them.
#pragma once

#include <string>
#include <vector>

namespace brak::test {

// The arrows up and left into the corner, then a snake down and up the columns, one along the
// rows, from each bottom button up a few steps along each row, and from the top and from the
// bottom to each row in turn, then both ways along it: every button and slider of a screen's
// layout lies on it (a slider takes Left and Right for its value, so only Up and Down leave it).
inline std::vector<std::string> focusWalkKeys(std::size_t length = 0) {
  std::vector<std::string> keys(6, "Up");
  keys.insert(keys.end(), 8, "Left");
  for (int i = 0; i < 9; ++i) {
    keys.insert(keys.end(), 7, "Down");
    keys.push_back("Right");
    keys.insert(keys.end(), 7, "Up");
    keys.push_back("Right");
  }
  keys.insert(keys.end(), 8, "Left");
  for (int i = 0; i < 9; ++i) {
    keys.insert(keys.end(), 8, "Right");
    keys.push_back("Down");
    keys.insert(keys.end(), 8, "Left");
    keys.push_back("Down");
  }
  // From each button of the bottom row, up one row at a time, a few steps each way along it.
  for (int column = 0; column < 4; ++column) {
    keys.insert(keys.end(), 7, "Down");
    keys.insert(keys.end(), 8, "Left");
    keys.insert(keys.end(), static_cast<std::size_t>(column), "Right");
    for (int row = 0; row < 5; ++row) {
      keys.push_back("Up");
      keys.insert(keys.end(), 3, "Right");
      keys.insert(keys.end(), 3, "Left");
    }
  }
  struct Rows {
    const char *end, *back, *first, *then;
  };
  for (const Rows& r : {Rows{"Up", "Down", "Right", "Left"}, Rows{"Down", "Up", "Left", "Right"}}) {
    for (int row = 0; row < 9; ++row) {
      keys.insert(keys.end(), 9, r.end);
      keys.insert(keys.end(), static_cast<std::size_t>(row), r.back);
      keys.insert(keys.end(), 8, r.first);
      keys.insert(keys.end(), 8, r.then);
    }
  }
  if (length > 0 && length < keys.size()) keys.resize(length);
  return keys;
}

// A key pressed at `frame` and let go a frame later, as input script lines.
inline std::string keyLines(int frame, const std::string& key) {
  return std::to_string(frame) + " key " + key + " down\n" + std::to_string(frame + 1) + " key " + key +
         " up\n";
}

// The same press on a gamepad: the d-pad for the arrows, A for Enter, B for Escape.
inline std::string padLines(int frame, const std::string& key) {
  const std::string button = key == "Enter"    ? "A"
                             : key == "Escape" ? "B"
                             : key == "Up"     ? "DpadUp"
                             : key == "Down"   ? "DpadDown"
                             : key == "Left"   ? "DpadLeft"
                             : key == "Right"  ? "DpadRight"
                                               : key;
  return std::to_string(frame) + " pad " + button + " down\n" + std::to_string(frame + 1) + " pad " + button +
         " up\n";
}

}  // namespace brak::test
