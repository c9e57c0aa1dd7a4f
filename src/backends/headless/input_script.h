// Scripted input for headless runs: one command per line, "FRAME VERB ARGS", FRAME counting from
// 0 at boot, '#' starting a comment. Verbs: click NAME, down NAME, up NAME (pointer actions on the
// widget named NAME; NAME may be @X,Y instead, a place in virtual pixels from the bottom left, as a
// mouse presses it), move @X,Y (the pointer dragged there), key NAME down|up (a key of the game),
// keyboard NAME down|up (a keyboard key by its KeyCode name, through the key bindings, as a real
// keyboard presses it), pad BUTTON down|up and stick X (a gamepad's button, and its left stick's
// x from -1 to 1), pad unplug (the gamepad pulled out, as a window reports it), focus lost|gained
// (the window's focus went to another window or came back; a minimised window is one that lost
// it), resize W H (the screen becomes W x H pixels from that frame on, as a window resized
// mid-run: headless, the virtual screen itself, whole numbers from 16 to 8192; the screens lay
// themselves out again), quit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

namespace brak {

struct ScriptCommand {
  enum class Verb : std::uint8_t {
    Click,
    Down,
    Up,
    Move,
    Key,
    Keyboard,
    Pad,
    Stick,
    PadUnplug,
    Focus,
    Resize,
    Quit
  };
  std::uint64_t frame = 0;
  Verb verb = Verb::Quit;
  std::string widget;  // for Click, Down and Up; empty when the action is at `position`
  Vec2 position;       // virtual pixels, for an action at a place (and Move)
  Key key = Key::Escape;
  KeyCode keyCode = KeyCode::None;     // for Keyboard
  PadButton padButton = PadButton::A;  // for Pad
  float stick = 0;                     // for Stick
  Vec2 size;                           // for Resize, pixels
  bool keyDown = false;                // for Key, Keyboard and Pad; for Focus: lost
  int line = 0;
};

struct InputScript {
  std::vector<ScriptCommand> commands;  // in frame order; commands of one frame keep file order
  std::string error;                    // "FILE:LINE: what is wrong", empty when parsed
};

InputScript parseInputScript(std::string_view text, std::string_view source);
InputScript loadInputScript(const std::string& path);

// Feeds the commands of `frame` into `input`. Returns true when a quit command was among them.
// `next` is the index of the first command not yet fed. A resize is handed to `resize` (a window
// resizes itself); without one it sets the virtual screen (Canvas::screenSize).
bool feedInputScript(const InputScript& script, std::size_t& next, std::uint64_t frame, Input& input,
                     const std::function<void(Vec2)>& resize = {});

}  // namespace brak
