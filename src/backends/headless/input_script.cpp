/*
 * Turns a text script of timed input into commands and feeds them to Input as their frames come
 * up. parseInputScript() makes one ScriptCommand of each line that isn't blank and sorts them by
 * frame; loadInputScript() does the same for a file's text. feedInputScript() walks that list with
 * a cursor the caller owns, so it needs the sorted order and the same cursor on each call. The
 * first bad line ends parsing with an error and an empty command list.
 */
#include "backends/headless/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/data_file.h"
#include "platform/widgets.h"

namespace brak {
namespace {
constexpr float kMaxScriptPixel = 100000;  // a place farther off than this is a typing slip

// "X,Y" in virtual pixels.
std::optional<Vec2> scriptPlace(std::string_view xy) {
  const std::size_t comma = xy.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  float x = 0, y = 0;
  const auto [xe, xErr] = std::from_chars(xy.data(), xy.data() + comma, x);
  const auto [ye, yErr] = std::from_chars(xy.data() + comma + 1, xy.data() + xy.size(), y);
  // from_chars stops without an error at the first character it can't use, so the end pointers are
  // checked too: "12px,5" stops at "p", short of the comma, and is refused.
  if (xErr != std::errc() || xe != xy.data() + comma || yErr != std::errc() || ye != xy.data() + xy.size())
    return std::nullopt;
  // Written as !(a <= b) rather than a > b so that NaN, which from_chars reads from "nan", is
  // refused along with infinity.
  if (!(std::fabs(x) <= kMaxScriptPixel) || !(std::fabs(y) <= kMaxScriptPixel)) return std::nullopt;
  return Vec2{x, y};
}

// Splits at blanks and gives views into `s`, so the text must outlive them. A carriage return
// counts as a blank, which lets files with CRLF line ends parse. No word returned is empty.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\r') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}
}  // namespace

InputScript parseInputScript(std::string_view text, std::string_view source) {
  InputScript script;
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    // The last line may have no newline: find() then gives npos, which min() turns into the end of
    // the text.
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // The cut comes before the split into words, so a '#' starts a comment even inside a word, and
    // a widget name holding one can't be written here.
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const auto w = words(line);
    if (w.empty()) {
      if (end == text.size()) break;
      continue;
    }
    // Drops the commands gathered so far, so that a caller never gets half a script. With source
    // "run.txt" and a fault on the third line, the error begins "run.txt:3: ".
    auto fail = [&](std::string_view why) {
      script.commands.clear();
      script.error = std::string(source) + ":" + std::to_string(lineNo) + ": " + std::string(why);
      return script;
    };
    ScriptCommand c;
    c.line = lineNo;
    const auto [p, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), c.frame);
    if (ec != std::errc() || p != w[0].data() + w[0].size())
      return fail("the frame must be a whole number >= 0");
    if (w.size() < 2) return fail("a verb must follow the frame");
    const std::string_view verb = w[1];
    if (verb == "click" || verb == "down" || verb == "up" || verb == "move") {
      if (w.size() != 3) return fail(std::string(verb) + " takes one widget name or @X,Y");
      c.verb = verb == "click"  ? ScriptCommand::Verb::Click
               : verb == "down" ? ScriptCommand::Verb::Down
               : verb == "up"   ? ScriptCommand::Verb::Up
                                : ScriptCommand::Verb::Move;
      // Indexing [0] is fine because words() yields no empty word. A lone "@" leaves an empty
      // place, which scriptPlace() refuses for want of a comma.
      if (w[2][0] == '@') {
        const auto place = scriptPlace(w[2].substr(1));
        if (!place) return fail("a place is @X,Y in virtual pixels, such as @320,360");
        c.position = *place;
      } else if (c.verb == ScriptCommand::Verb::Move) {
        return fail("move takes a place, @X,Y");
      } else {
        c.widget = w[2];
      }
    } else if (verb == "key") {
      if (w.size() != 4) return fail("key takes a key name and down or up");
      const auto k = keyFromName(w[2]);
      if (!k)
        return fail("unknown key " + std::string(w[2]) +
                    " (Escape, A, D, Left, Right, Up, Down, Space, Enter, Pause, ...)");
      if (w[3] != "down" && w[3] != "up") return fail("key state must be down or up");
      c.verb = ScriptCommand::Verb::Key;
      c.key = *k;
      c.keyDown = w[3] == "down";
    } else if (verb == "keyboard") {
      if (w.size() != 4) return fail("keyboard takes a key code name and down or up");
      const auto code = keyCodeFromName(w[2]);
      if (!code)
        return fail("unknown key code " + std::string(w[2]) +
                    " (A to Z, Num0 to Num9, F1 to F12, Left, ...)");
      if (w[3] != "down" && w[3] != "up") return fail("key state must be down or up");
      c.verb = ScriptCommand::Verb::Keyboard;
      c.keyCode = *code;
      c.keyDown = w[3] == "down";
    } else if (verb == "pad" && w.size() == 3 && w[2] == "unplug") {
      c.verb = ScriptCommand::Verb::PadUnplug;
    } else if (verb == "pad") {
      if (w.size() != 4) return fail("pad takes a button name and down or up, or unplug");
      const auto b = padButtonFromName(w[2]);
      if (!b)
        return fail("unknown pad button " + std::string(w[2]) +
                    " (A, B, Start, DpadLeft, DpadRight, DpadUp, DpadDown, LeftShoulder or RightShoulder)");
      if (w[3] != "down" && w[3] != "up") return fail("button state must be down or up");
      c.verb = ScriptCommand::Verb::Pad;
      c.padButton = *b;
      c.keyDown = w[3] == "down";
    } else if (verb == "stick") {
      if (w.size() != 3) return fail("stick takes the left stick's x, from -1 to 1");
      const auto [sp, sec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), c.stick);
      // The range test is negated as a whole so that NaN fails it as well.
      if (sec != std::errc() || sp != w[2].data() + w[2].size() || !(c.stick >= -1 && c.stick <= 1))
        return fail("the stick's x must be a number from -1 to 1");
      c.verb = ScriptCommand::Verb::Stick;
    } else if (verb == "resize") {
      if (w.size() != 4) return fail("resize takes a width and a height");
      int size[2] = {};
      for (int k = 0; k < 2; ++k) {
        const std::string_view n = w[2 + static_cast<std::size_t>(k)];
        const auto [rp, rec] = std::from_chars(n.data(), n.data() + n.size(), size[k]);
        // Parsing into int leaves the ".5" of "640.5" unread, so the end pointer check refuses a
        // fraction.
        if (rec != std::errc() || rp != n.data() + n.size() || size[k] < 16 || size[k] > 8192)
          return fail("resize's width and height must be whole numbers from 16 to 8192");
      }
      c.size = {static_cast<float>(size[0]), static_cast<float>(size[1])};
      c.verb = ScriptCommand::Verb::Resize;
    } else if (verb == "focus") {
      if (w.size() != 3 || (w[2] != "lost" && w[2] != "gained")) return fail("focus takes lost or gained");
      c.verb = ScriptCommand::Verb::Focus;
      // keyDown does double duty here: true means focus was lost, and feedInputScript() hands it
      // to queueAppPause() as it is.
      c.keyDown = w[2] == "lost";
    } else if (verb == "quit") {
      if (w.size() != 2) return fail("quit takes nothing");
      c.verb = ScriptCommand::Verb::Quit;
    } else {
      return fail("unknown verb " + std::string(verb));
    }
    script.commands.push_back(std::move(c));
    if (end == text.size()) break;
  }
  // The sort must be stable: lines for one frame keep their order in the script. Lines for frames
  // 10 (down), 5 (click) and 10 (up) become 5, 10 (down), 10 (up), so the press still precedes its
  // release.
  std::stable_sort(script.commands.begin(), script.commands.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
  return script;
}

InputScript loadInputScript(const std::string& path) {
  FileText file = readDataFile(path);
  if (!file) {
    InputScript s;
    s.error = std::move(file.error);
    return s;
  }
  return parseInputScript(file.text, path);
}

bool feedInputScript(const InputScript& script, std::size_t& next, std::uint64_t frame, Input& input,
                     const std::function<void(Vec2)>& resize) {
  bool quit = false;
  // The test is <= rather than ==, so commands whose frame was passed over are delivered late
  // instead of blocking the cursor: a command for frame 3 goes out on a call with frame 5.
  while (next < script.commands.size() && script.commands[next].frame <= frame) {
    const ScriptCommand& c = script.commands[next++];
    switch (c.verb) {
      case ScriptCommand::Verb::Click:
        // The parser filled in either the widget or the position, and both are passed on; the
        // other one keeps its default.
        input.queuePointer({PointerAction::Kind::Click, c.position, 0, c.widget});
        break;
      case ScriptCommand::Verb::Down:
        input.queuePointer({PointerAction::Kind::Down, c.position, 0, c.widget});
        break;
      case ScriptCommand::Verb::Up:
        input.queuePointer({PointerAction::Kind::Up, c.position, 0, c.widget});
        break;
      case ScriptCommand::Verb::Move:
        input.queuePointer({PointerAction::Kind::Move, c.position, 0, {}});
        break;
      case ScriptCommand::Verb::Key:
        input.queueKey(c.key, c.keyDown);
        break;
      case ScriptCommand::Verb::Keyboard:
        input.queueKeyCode(c.keyCode, c.keyDown);
        break;
      case ScriptCommand::Verb::Pad:
        input.queuePadButton(c.padButton, c.keyDown);
        break;
      case ScriptCommand::Verb::Stick:
        input.queuePadStick(c.stick);
        break;
      case ScriptCommand::Verb::Resize:
        // Without a callback the new size is written straight to the canvas's screen size.
        if (resize)
          resize(c.size);
        else
          Canvas::screenSize() = c.size;
        break;
      case ScriptCommand::Verb::PadUnplug:
        input.padUnplugged();
        break;
      case ScriptCommand::Verb::Focus:
        input.queueAppPause(c.keyDown);
        break;
      case ScriptCommand::Verb::Quit:
        // Quitting doesn't end the loop, so later commands that are already due still reach the
        // input. Only the call that consumes the quit command returns true for it.
        quit = true;
        break;
    }
  }
  return quit;
}

}  // namespace brak
