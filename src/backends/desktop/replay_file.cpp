// Sections: key and pointer names, writing, reading (field checks, then the lines in order).
#include "backends/desktop/replay_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/data_file.h"

namespace brak {
namespace {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;

// Goes into the header's "replay" field; readHeader refuses a file whose field differs, before it
// looks at any other field.
constexpr std::string_view kReplayMagic = "brakkalor";
constexpr std::size_t kMaxReplayKeyBytes = 128;
constexpr std::size_t kMaxReplayTextBytes = 256;
constexpr std::uint32_t kMinFrameMicros = 100;        // --dt's own bounds: 0.0001 s
constexpr std::uint32_t kMaxFrameMicros = 1'000'000;  // to 1 s
// readEvent refuses a larger step before it adds the step to the running frame number.
constexpr std::uint64_t kMaxFrameStep = 1u << 30;
// A dictionary entry is named by one of these letters, or by two when there are more entries.
constexpr std::string_view kReplayLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The number of two-letter names, 52 x 52 = 2704. writeReplay gives up beyond it and
// readDictionary refuses a longer list.
constexpr std::size_t kMaxReplayDictionary = std::size_t{52} * 52;
// A soft limit: the writer looks at the length only after a whole frame's group, so a line can run
// past it by one group. The reader accepts up to four times as much.
constexpr std::size_t kSeqCharsPerLine = 2000;
constexpr double kMaxPointerCoordinate = 100000;  // virtual pixels

// The first letter of each name is also the letter that inputToken writes, so the names must start
// with different letters, and the switch in parseInputToken must know the same ones.
constexpr std::pair<std::string_view, PointerAction::Kind> kReplayPointerKinds[] = {
    {"down", PointerAction::Kind::Down},
    {"up", PointerAction::Kind::Up},
    {"move", PointerAction::Kind::Move},
    {"click", PointerAction::Kind::Click}};

// The keys a file of format `format` can name: format 1 had no names for a gamepad's steering.
std::optional<Key> replayKey(std::string_view name, int format) {
  const std::optional<Key> k = keyFromName(name);
  // Refused here, a steering name in a format 1 file looks to the callers just like an unknown key
  // name.
  if (k && format < 2 && (*k == Key::PadLeft || *k == Key::PadRight)) return std::nullopt;
  return k;
}

std::string_view replayPointerName(PointerAction::Kind k) {
  for (const auto& [name, kind] : kReplayPointerKinds)
    if (kind == k) return name;
  return "down";
}

// Tabs, line ends and the bytes of non-ASCII UTF-8 fail whether char is signed (they are below
// 0x20) or unsigned (above 0x7e). An empty text passes, so callers that need one with content must
// check that themselves.
bool printableAscii(std::string_view s) {
  for (const char c : s)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

// ---- writing --------------------------------------------------------------------------------

std::string dumpLine(const OJson& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n'; }

// One input as a short token: "KLeft+" (key down), "KLeft-" (up); a pointer action is its kind
// (d, u, m, c), its pointer id, "!" when a key stands in for the touch, then ":WIDGET" or "@X,Y".
std::string inputToken(const ReplayInput& in) {
  if (in.isKey) return "K" + std::string(keyName(in.key)) + (in.down ? "+" : "-");
  const PointerAction& p = in.pointer;
  std::string t(1, replayPointerName(p.kind)[0]);
  t += std::to_string(p.pointerId);
  if (p.fromKey) t += '!';
  // A named widget takes the place of the coordinates: the position is not written, and reading
  // the token back leaves it unset.
  if (!p.widget.empty()) return t + ':' + p.widget;
  char xy[64];
  // Nine significant digits are enough to bring a float back to exactly the same value, so the
  // replayed pointer lands where the recorded one did.
  std::snprintf(xy, sizeof xy, "@%.9g,%.9g", static_cast<double>(p.position.x),
                static_cast<double>(p.position.y));
  return t + xy;
}

}  // namespace

// Writes one JSON object a line: header, state, dictionary, runs of inputs, frame lengths, end.
// parseReplay knows the first three by their line number and takes nothing after the end line, so
// the order is part of the format. An empty result means that the replay has too many distinct
// inputs to be written.
std::string writeReplay(const Replay& r) {
  std::string out;
  OJson head;
  head["replay"] = kReplayMagic;
  head["format"] = kReplayFormatVersion;
  head["rules"] = r.rules;
  head["game"] = r.game;
  head["level"] = r.level;
  head["car"] = r.car;
  head["seed"] = r.seed;
  head["startFrame"] = r.startFrame;
  head["width"] = r.width;
  head["height"] = r.height;
  head["dt"] = r.dt;
  head["clock"] = r.clock;
  head["random"] = r.random;
  OJson t;
  t["time"] = r.time.time;
  t["realTime"] = r.time.realtimeSinceStartup;
  t["frameCount"] = r.time.frameCount;
  t["deltaTime"] = r.time.deltaTime;
  t["unscaledDeltaTime"] = r.time.unscaledDeltaTime;
  t["timeScale"] = r.timeScale;
  t["accumulator"] = r.accumulator;
  head["time"] = std::move(t);
  OJson held = OJson::array();
  // Held keys are written by name, so the file does not depend on the numbers of the Key values.
  for (std::size_t i = 0; i < r.held.keys.size(); ++i)
    if (r.held.keys[i]) held.push_back(keyName(static_cast<Key>(i)));
  head["held"] = std::move(held);
  head["axis"] = r.held.axis;
  out += dumpLine(head);

  OJson state = OJson::object();
  for (const auto& [key, value] : r.state) {
    // A state value is either a 32-bit whole number or a text, and its JSON type alone tells
    // readState which one to restore.
    if (const auto* n = std::get_if<std::int32_t>(&value))
      state[key] = *n;
    else
      state[key] = std::get<std::string>(value);
  }
  OJson stateLine;
  stateLine["state"] = std::move(state);
  out += dumpLine(stateLine);

  // The inputs: a dictionary of the distinct ones, then runs of frames that name them.
  std::vector<std::string> dictionary;
  std::vector<std::size_t> index(r.inputs.size());
  for (std::size_t i = 0; i < r.inputs.size(); ++i) {
    const std::string t = inputToken(r.inputs[i]);
    const auto it = std::find(dictionary.begin(), dictionary.end(), t);
    // For an input not seen before, `it` is the end, so this gives the old size, which is the
    // place the next line's push_back fills. The index must be taken first, as push_back can
    // invalidate `it`.
    index[i] = static_cast<std::size_t>(it - dictionary.begin());
    if (it == dictionary.end()) dictionary.push_back(t);
  }
  // Two letters cannot name more entries than this, so nothing is returned rather than a file
  // whose names are ambiguous.
  if (dictionary.size() > kMaxReplayDictionary) return {};
  OJson dictLine;
  dictLine["inputs"] = dictionary;
  out += dumpLine(dictLine);
  // The file does not state the width: readEvent works it out again from the dictionary's size by
  // the same rule. 52 entries use one letter, 53 use two for every entry.
  const std::size_t width = dictionary.size() <= kReplayLetters.size() ? 1 : 2;
  std::string seq;
  std::uint64_t lineFrame = 0, lastFrame = 0;
  // Writes the line gathered so far and leaves `seq` empty, which makes the loop below start a new
  // line with its own "f". With nothing gathered it does nothing, so the call after the loop never
  // adds an empty line.
  const auto flush = [&] {
    if (seq.empty()) return;
    OJson line;
    line["f"] = lineFrame;
    line["seq"] = seq;
    out += dumpLine(line);
    seq.clear();
  };
  // Each pass takes one frame with all its inputs. Entries 0 and 1 at frame 10, then 2 and 3 at
  // frame 17, become "f": 10 and "seq": "0ab 7cd". The inputs must be in frame order, because the
  // steps are unsigned differences.
  for (std::size_t i = 0; i < r.inputs.size();) {
    const std::uint64_t frame = r.inputs[i].frame;
    if (seq.empty())
      lineFrame = lastFrame = frame;
    else
      seq += ' ';
    // A line's first group always has step 0, since lastFrame was just set to this frame; "f"
    // carries the frame number itself.
    seq += std::to_string(frame - lastFrame);
    lastFrame = frame;
    // One frame's inputs stay in one group and so on one line. The reader relies on it: it refuses
    // a line that starts at the frame where the last one ended.
    for (; i < r.inputs.size() && r.inputs[i].frame == frame; ++i) {
      // The high letter comes first: entry 60 is 60 / 52 = 1, "b", then 60 % 52 = 8, "i", giving
      // "bi".
      if (width == 2) seq += kReplayLetters[index[i] / kReplayLetters.size()];
      seq += kReplayLetters[index[i] % kReplayLetters.size()];
    }
    if (seq.size() >= kSeqCharsPerLine) flush();
  }
  flush();

  // A window run's frame lengths.
  for (std::size_t from = 0; from < r.frameMicros.size(); from += kFrameMicrosPerLine) {
    OJson line;
    // The index of the line's first length, equal to the number of lengths written before it;
    // readEvent checks this to notice a lost or repeated line.
    line["f"] = from;
    const std::size_t n = std::min(kFrameMicrosPerLine, r.frameMicros.size() - from);
    line["frameMicros"] =
        std::vector<std::uint32_t>(r.frameMicros.begin() + static_cast<std::ptrdiff_t>(from),
                                   r.frameMicros.begin() + static_cast<std::ptrdiff_t>(from + n));
    out += dumpLine(line);
  }

  // Written last, this line also tells the reader that the file is whole.
  OJson end;
  end["end"] = r.endFrame;
  end["score"] = r.score;
  end["digest"] = digestText(r.digest);
  out += dumpLine(end);
  return out;
}

// ---- reading --------------------------------------------------------------------------------

namespace {

// Field readers: each returns false and fills `why` when the field is missing or wrong.
struct Fields {
  // References only: the JSON object and the error text must outlive this reader. An object inside
  // a line gets a reader of its own with the same line number and error text.
  const Json& j;
  int line;
  std::string& why;

  // The pointer leads into `j` and is null when the field is missing, with the error already
  // filled in.
  const Json* get(std::string_view name) {
    const auto it = j.find(name);
    if (it == j.end()) {
      why = "line " + std::to_string(line) + ": \"" + std::string(name) + "\" is missing";
      return nullptr;
    }
    return &*it;
  }
  // Returns false in every case, so a check can end with `return f.fail(...)`. `want` completes
  // the sentence "must be ...".
  bool fail(std::string_view name, std::string_view want) {
    why = "line " + std::to_string(line) + ": \"" + std::string(name) + "\" must be " + std::string(want);
    return false;
  }
  bool whole(std::string_view name, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    const Json* v = get(name);
    if (!v) return false;
    // The JSON parser keeps whole numbers without a minus as unsigned and negative ones as signed,
    // hence two branches. The upper limit is compared before the cast, so a value above the int64
    // range cannot wrap to a negative one. `hi` must not be negative, since it is cast to unsigned
    // here. A number written as 10.0 is a real number and is refused.
    if (v->is_number_unsigned() && v->get<std::uint64_t>() <= static_cast<std::uint64_t>(hi) &&
        static_cast<std::int64_t>(v->get<std::uint64_t>()) >= lo) {
      out = static_cast<std::int64_t>(v->get<std::uint64_t>());
      return true;
    }
    if (v->is_number_integer() && !v->is_number_unsigned() && v->get<std::int64_t>() >= lo &&
        v->get<std::int64_t>() <= hi) {
      out = v->get<std::int64_t>();
      return true;
    }
    return fail(name, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  }
  bool unsignedWhole(std::string_view name, std::uint64_t hi, std::uint64_t& out) {
    const Json* v = get(name);
    if (!v) return false;
    // Negative and fractional numbers fail the type test; `hi` can be the whole 64-bit range, as
    // it is for the seed.
    if (v->is_number_unsigned() && v->get<std::uint64_t>() <= hi) {
      out = v->get<std::uint64_t>();
      return true;
    }
    return fail(name, "a whole number from 0 to " + std::to_string(hi));
  }
  bool real(std::string_view name, double lo, double hi, double& out) {
    const Json* v = get(name);
    if (!v) return false;
    // Whole numbers count as well, so a file can say 1 instead of 1.0. Both limits are included.
    if (v->is_number() && std::isfinite(v->get<double>()) && v->get<double>() >= lo &&
        v->get<double>() <= hi) {
      out = v->get<double>();
      return true;
    }
    return fail(name, "a number from " + std::to_string(lo) + " to " + std::to_string(hi));
  }
  // An empty text is accepted; readHeader checks the level's name for that separately.
  bool text(std::string_view name, std::size_t maxBytes, std::string& out) {
    const Json* v = get(name);
    if (!v) return false;
    if (v->is_string() && v->get_ref<const std::string&>().size() <= maxBytes &&
        printableAscii(v->get_ref<const std::string&>())) {
      out = v->get<std::string>();
      return true;
    }
    return fail(name, "a text of printable ASCII, at most " + std::to_string(maxBytes) + " bytes");
  }
};

// Bad: not an input; OldPad: a gamepad's steering in a format 1 file, which wrote its keys as
// Escape and so cannot be played as it was.
enum class TokenRead : std::uint8_t { Ok, Bad, OldPad };

// The reverse of inputToken. `in` should come in fresh: only the fields that the token names are
// set, and a token that turns out bad can leave some of them filled.
TokenRead parseInputToken(std::string_view t, int format, ReplayInput& in) {
  const TokenRead bad = TokenRead::Bad;
  if (t.size() < 3 || !printableAscii(t)) return bad;
  if (t[0] == 'K') {
    const char sign = t.back();
    if (sign != '+' && sign != '-') return bad;
    // Drops the leading K and the sign: "KLeft+" leaves "Left".
    const std::optional<Key> key = replayKey(t.substr(1, t.size() - 2), format);
    if (!key) return bad;
    in.isKey = true;
    in.key = *key;
    in.down = sign == '+';
    return TokenRead::Ok;
  }
  in.isKey = false;
  PointerAction& p = in.pointer;
  switch (t[0]) {
    case 'd':
      p.kind = PointerAction::Kind::Down;
      break;
    case 'u':
      p.kind = PointerAction::Kind::Up;
      break;
    case 'm':
      p.kind = PointerAction::Kind::Move;
      break;
    case 'c':
      p.kind = PointerAction::Kind::Click;
      break;
    default:
      return bad;
  }
  std::size_t at = 1;
  int id = 0;
  // Parsing stops at the first character that is not part of the number, and idEnd then shows
  // where "!", ":" or "@" should be. A minus sign parses too, so it is pointerSource that decides
  // which ids exist.
  const auto [idEnd, idErr] = std::from_chars(t.data() + at, t.data() + t.size(), id);
  if (idErr != std::errc() || idEnd == t.data() + at) return bad;
  const std::optional<PointerSource> source = pointerSource(id);
  if (!source) return bad;
  // Tested before the "!" rule below, so an old gamepad token gets its own explanation and not the
  // general one for a bad token.
  if (*source == PointerSource::Pad && format < 2) return TokenRead::OldPad;
  at = static_cast<std::size_t>(idEnd - t.data());
  if (at < t.size() && t[at] == '!') {
    p.fromKey = true;
    ++at;
  }
  // A key's or a gamepad's pointer is always a stand-in.
  if (*source != PointerSource::Touch && !p.fromKey) return bad;
  if (at >= t.size()) return bad;
  p.pointerId = id;
  if (t[at] == ':') {
    // Everything after the first colon is the name, so a widget's name can itself contain ":" or
    // ",".
    const std::string_view widget = t.substr(at + 1);
    if (widget.empty() || widget.size() > Input::kNameRoom) return bad;
    p.widget.assign(widget);
    return TokenRead::Ok;
  }
  if (t[at] != '@') return bad;
  const std::string_view xy = t.substr(at + 1);
  const std::size_t comma = xy.find(',');
  if (comma == std::string_view::npos) return bad;
  float x = 0, y = 0;
  const auto [xe, xErr] = std::from_chars(xy.data(), xy.data() + comma, x);
  const auto [ye, yErr] = std::from_chars(xy.data() + comma + 1, xy.data() + xy.size(), y);
  // Each number must use up all of its part: "640,360x" and "640 ,360" are both refused.
  if (xErr != std::errc() || xe != xy.data() + comma || yErr != std::errc() || ye != xy.data() + xy.size())
    return bad;
  // from_chars also reads "inf" and "nan". NaN would pass the two size comparisons, as every
  // comparison with it is false, so it needs the isfinite test.
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kMaxPointerCoordinate ||
      std::fabs(y) > kMaxPointerCoordinate)
    return bad;
  p.position = {x, y};
  return TokenRead::Ok;
}

// Stops at the first wrong field and leaves `why` describing it; `r` then holds the fields read so
// far and must not be used. `format` is set early because the held keys further down are read by
// that format's rules.
bool readHeader(const Json& j, Replay& r, int& format, std::string& why) {
  Fields f{j, 1, why};
  std::string magic;
  if (!f.text("replay", 32, magic)) return false;
  if (magic != kReplayMagic) return f.fail("replay", "\"brakkalor\"");
  std::int64_t n = 0;
  // The range is wider than the supported formats, so that a file from a newer version reaches the
  // next check and its message, which names the file's format.
  if (!f.whole("format", 0, 1'000'000, n)) return false;
  if (n < kOldestReplayFormat || n > kReplayFormatVersion)
    return f.fail("format", "format version " + std::to_string(kOldestReplayFormat) + " to " +
                                std::to_string(kReplayFormatVersion) + " (this file has " +
                                std::to_string(n) + ")");
  format = static_cast<int>(n);
  if (!f.whole("rules", 0, 1'000'000, n)) return false;
  r.rules = static_cast<int>(n);
  if (!f.text("game", 64, r.game)) return false;
  if (!f.text("level", 64, r.level)) return false;
  if (r.level.empty()) return f.fail("level", "a level's name");
  if (!f.whole("car", 0, 100'000, n)) return false;
  r.car = static_cast<int>(n);
  if (!f.unsignedWhole("seed", std::numeric_limits<std::uint64_t>::max(), r.seed)) return false;
  constexpr std::uint64_t kMaxFrame = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (!f.unsignedWhole("startFrame", kMaxFrame, r.startFrame)) return false;
  if (!f.whole("width", 64, 8192, n)) return false;
  r.width = static_cast<int>(n);
  if (!f.whole("height", 64, 8192, n)) return false;
  r.height = static_cast<int>(n);
  double d = 0;
  if (!f.real("dt", 0.0001, 1.0, d)) return false;
  r.dt = static_cast<float>(d);
  if (!f.whole("clock", 0, 3'155'378'975'999'999'999, n)) return false;
  r.clock = n;
  const Json* random = f.get("random");
  if (!random) return false;
  if (!random->is_array() || random->size() != 4) return f.fail("random", "a list of 4 whole numbers");
  bool anyBit = false;
  for (std::size_t i = 0; i < 4; ++i) {
    const Json& v = (*random)[i];
    if (!v.is_number_unsigned() || v.get<std::uint64_t>() > 0xffffffffu)
      return f.fail("random", "a list of 4 whole numbers from 0 to 4294967295");
    r.random[i] = static_cast<std::uint32_t>(v.get<std::uint64_t>());
    anyBit = anyBit || r.random[i] != 0;
  }
  if (!anyBit) return f.fail("random", "a generator state that is not all zero");
  const Json* time = f.get("time");
  if (!time) return false;
  if (!time->is_object()) return f.fail("time", "an object");
  Fields t{*time, 1, why};
  constexpr double kMaxSeconds = 1e12;
  if (!t.real("time", 0, kMaxSeconds, r.time.time)) return false;
  if (!t.real("realTime", 0, kMaxSeconds, r.time.realtimeSinceStartup)) return false;
  if (!t.unsignedWhole("frameCount", kMaxFrame, r.time.frameCount)) return false;
  if (!t.real("deltaTime", 0, 100, d)) return false;
  r.time.deltaTime = static_cast<float>(d);
  if (!t.real("unscaledDeltaTime", 0, 1, d)) return false;
  r.time.unscaledDeltaTime = static_cast<float>(d);
  if (!t.real("timeScale", 0, 100, d)) return false;
  r.timeScale = static_cast<float>(d);
  if (!t.real("accumulator", 0, 1, r.accumulator)) return false;
  const Json* held = f.get("held");
  if (!held) return false;
  // A key listed twice only sets the same flag again.
  if (!held->is_array() || held->size() > r.held.keys.size()) return f.fail("held", "a list of key names");
  for (const Json& k : *held) {
    const std::optional<Key> key =
        k.is_string() ? replayKey(k.get_ref<const std::string&>(), format) : std::nullopt;
    if (!key) return f.fail("held", "a list of key names");
    r.held.keys[static_cast<std::size_t>(*key)] = true;
  }
  if (!f.real("axis", -1, 1, d)) return false;
  r.held.axis = static_cast<float>(d);
  return true;
}

bool readState(const Json& j, int line, Replay& r, std::string& why) {
  Fields f{j, line, why};
  const Json* state = f.get("state");
  if (!state) return false;
  if (!state->is_object()) return f.fail("state", "an object of saved keys");
  // The parsed object keeps its keys sorted, so r.state comes back in key order whatever the order
  // in the file, and a key can appear in it only once.
  for (const auto& [key, value] : state->items()) {
    if (key.empty() || key.size() > kMaxReplayKeyBytes || !printableAscii(key))
      return f.fail("state", "keyed by texts of printable ASCII, at most 128 bytes");
    // Takes exactly the int32 range: 2147483647 and -2147483648 pass, 2147483648 does not.
    // Booleans and numbers such as 1.0 are not whole numbers to the parser and are refused.
    if (value.is_number_integer() &&
        ((value.is_number_unsigned() && value.get<std::uint64_t>() <= 0x7fffffffu) ||
         (!value.is_number_unsigned() &&
          value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
          value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max())))
      r.state.emplace_back(key, static_cast<std::int32_t>(value.get<std::int64_t>()));
    else if (value.is_string() && value.get_ref<const std::string&>().size() <= kMaxReplayTextBytes)
      r.state.emplace_back(key, value.get<std::string>());
    else
      return f.fail("state", "of 32-bit whole numbers and texts (\"" + key + "\" is neither)");
  }
  return true;
}

// Reads either kind of line between the dictionary and the end: frame lengths when "frameMicros"
// is there, otherwise a run of inputs. Both append to `r`, and each kind is checked only against
// what was read of the same kind, so the two can alternate.
bool readEvent(const Json& j, int line, const std::vector<ReplayInput>& dictionary, Replay& r,
               std::string& why) {
  Fields f{j, line, why};
  std::uint64_t frame = 0;
  if (!f.unsignedWhole("f", static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()), frame))
    return false;
  if (j.contains("frameMicros")) {
    const Json& list = j["frameMicros"];
    // Lengths have no numbers of their own, only their place in the list, so each line must begin
    // exactly where the previous one stopped, the first at 0.
    if (frame != r.frameMicros.size())
      return f.fail("f", "the first frame without a length (" + std::to_string(r.frameMicros.size()) + ")");
    if (!list.is_array() || list.empty() || list.size() > kFrameMicrosPerLine)
      return f.fail("frameMicros",
                    "a list of 1 to " + std::to_string(kFrameMicrosPerLine) + " frame lengths");
    for (const Json& v : list) {
      if (!v.is_number_unsigned() || v.get<std::uint64_t>() < kMinFrameMicros ||
          v.get<std::uint64_t>() > kMaxFrameMicros)
        return f.fail("frameMicros", "frame lengths from 100 to 1000000 microseconds");
      r.frameMicros.push_back(static_cast<std::uint32_t>(v.get<std::uint64_t>()));
    }
    return true;
  }
  // Together with the steps above 0 inside a line, this keeps r.inputs in frame order, with all
  // inputs of a frame in one group.
  if (!r.inputs.empty() && frame <= r.inputs.back().frame)
    return f.fail("f", "later than the last input's frame (" + std::to_string(r.inputs.back().frame) + ")");
  std::string seq;
  if (!f.text("seq", 4 * kSeqCharsPerLine, seq)) return false;
  const std::size_t width = dictionary.size() <= kReplayLetters.size() ? 1 : 2;
  // With "f": 100, the text "0ab 7cd" gives entries 0 and 1 at frame 100, then entries 2 and 3 at
  // frame 107.
  std::uint64_t at = frame;
  bool first = true;
  std::size_t i = 0;
  const auto bad = [&] {
    return f.fail("seq", "groups of a frame step and dictionary letters, such as \"0ab 7cd\"");
  };
  while (i < seq.size()) {
    if (!first) {
      if (seq[i] != ' ') return bad();
      ++i;
    }
    std::uint64_t step = 0;
    // The digits end at the first dictionary letter. As the type is unsigned, a minus sign is an
    // error, and so is a number too large for 64 bits.
    const auto [end, err] = std::from_chars(seq.data() + i, seq.data() + seq.size(), step);
    if (err != std::errc() || end == seq.data() + i) return bad();
    i = static_cast<std::size_t>(end - seq.data());
    // A second group with step 0 would split one frame in two; only the first group can stay on
    // the line's own frame.
    if (!first && step == 0) return f.fail("seq", "frame steps above 0 after a line's first group");
    if (step > kMaxFrameStep) return f.fail("seq", "frame steps of at most " + std::to_string(kMaxFrameStep));
    at += step;
    first = false;
    std::size_t count = 0;
    while (i < seq.size() && seq[i] != ' ') {
      std::size_t n = 0;
      for (std::size_t w = 0; w < width; ++w, ++i) {
        // Past the end this gives npos, so with two-letter names a text that stops after the first
        // letter is refused. A space in place of the second letter fails the same way, as it is
        // not in the alphabet.
        const std::size_t letter = i < seq.size() ? kReplayLetters.find(seq[i]) : std::string_view::npos;
        if (letter == std::string_view::npos) return bad();
        // Undoes the writer's split: "bi" is 1 x 52 + 8 = entry 60.
        n = n * kReplayLetters.size() + letter;
      }
      if (n >= dictionary.size())
        return f.fail("seq", "letters of the dictionary's " + std::to_string(dictionary.size()) + " inputs");
      // A copy, because many frames can name the same entry; only the frame number differs.
      ReplayInput in = dictionary[n];
      in.frame = at;
      r.inputs.push_back(std::move(in));
      ++count;
    }
    // A step without letters, such as the first group of "0 7cd", holds no input and is refused.
    if (count == 0) return bad();
  }
  // Still true only when the loop never ran, which means an empty "seq".
  if (first) return bad();
  return true;
}

bool readDictionary(const Json& j, int line, int format, std::vector<ReplayInput>& dictionary,
                    std::string& why) {
  Fields f{j, line, why};
  const Json* list = f.get("inputs");
  if (!list) return false;
  if (!list->is_array() || list->size() > kMaxReplayDictionary)
    return f.fail("inputs", "a list of at most " + std::to_string(kMaxReplayDictionary) + " inputs");
  for (const Json& token : *list) {
    ReplayInput in;
    const TokenRead got =
        token.is_string() ? parseInputToken(token.get_ref<const std::string&>(), format, in) : TokenRead::Bad;
    if (got == TokenRead::OldPad)
      return f.fail("inputs",
                    "free of a gamepad's steering in a format 1 file (that format wrote it as the "
                    "Escape key: the run cannot be played as it was)");
    if (got != TokenRead::Ok)
      return f.fail("inputs", "a list of inputs such as \"KLeft+\", \"d0:LeftButton\" or \"c0@640,360\"");
    // An entry's place in the list is the number that the letters stand for, so nothing can be
    // skipped or reordered here.
    dictionary.push_back(std::move(in));
  }
  return true;
}

// Checks the totals against all the inputs and lengths read before, which is why this line has to
// come last.
bool readEnd(const Json& j, int line, Replay& r, std::string& why) {
  Fields f{j, line, why};
  if (!f.unsignedWhole("end", kMaxReplayEndFrame, r.endFrame)) return false;
  std::int64_t n = 0;
  if (!f.whole("score", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
               n))
    return false;
  r.score = static_cast<std::int32_t>(n);
  std::string digest;
  if (!f.text("digest", 16, digest)) return false;
  // Exactly 16 hexadecimal digits fill 64 bits, so stoull below can neither fail nor overflow.
  // Capital letters are refused; digestText writes small ones.
  if (digest.size() != 16 || digest.find_first_not_of("0123456789abcdef") != std::string::npos)
    return f.fail("digest", "16 hexadecimal digits");
  r.digest = std::stoull(digest, nullptr, 16);
  if (!r.inputs.empty() && r.inputs.back().frame > r.endFrame)
    return f.fail("end",
                  "no earlier than the last input's frame (" + std::to_string(r.inputs.back().frame) + ")");
  // Frames count from 0, so a run that ends at frame 600 needs 601 lengths. A replay without any
  // lengths is accepted.
  if (!r.frameMicros.empty() && r.frameMicros.size() != r.endFrame + 1)
    return f.fail("end", "the last frame with a length (" + std::to_string(r.frameMicros.size() - 1) + ")");
  return true;
}

}  // namespace

// Reads the text line by line and stops at the first fault. Every failure leaves a message in
// `error`, and the replay beside it may then be half filled. The helpers write into that same text
// through `why`.
ReplayRead parseReplay(std::string_view text) {
  ReplayRead out;
  std::string& why = out.error;
  if (text.size() > kMaxReplayBytes) {
    why = "larger than " + std::to_string(kMaxReplayBytes >> 10) + " KiB";
    return out;
  }
  if (text.empty()) {
    why = "empty";
    return out;
  }
  Replay& r = out.replay;
  std::vector<ReplayInput> dictionary;
  int line = 0, format = kReplayFormatVersion;
  bool ended = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t nl = text.find('\n', at);
    const std::string_view raw =
        text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
    at = nl == std::string_view::npos ? text.size() : nl + 1;
    ++line;
    // Comes before the other checks, so even a blank line after the end line is refused. The end
    // line's own line break is fine, as the loop stops there.
    if (ended) {
      why = "line " + std::to_string(line) + ": text after the end line";
      return out;
    }
    // The writer closes every line, so a last line without its line break was cut, even if what
    // remains happens to be valid JSON.
    if (nl == std::string_view::npos) {
      why = "line " + std::to_string(line) + ": cut short (no end of line; the file was truncated?)";
      return out;
    }
    // Measured on the raw text, so deep nesting is turned away before the parser builds anything
    // from it.
    if (!jsonDepthWithin(raw, kMaxReplayDepth)) {
      why = "line " + std::to_string(line) + ": nested deeper than " + std::to_string(kMaxReplayDepth);
      return out;
    }
    // With exceptions off, bad JSON comes back as a discarded value, which the next test catches.
    const Json j = Json::parse(raw, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) {
      why = "line " + std::to_string(line) + ": not a JSON object";
      return out;
    }
    bool ok = false;
    if (line == 1)
      ok = readHeader(j, r, format, why);
    else if (line == 2)
      ok = readState(j, line, r, why);
    else if (line == 3)
      ok = readDictionary(j, line, format, dictionary, why);
    else if (j.contains("end")) {
      ok = readEnd(j, line, r, why);
      ended = true;
    } else
      ok = readEvent(j, line, dictionary, r, why);
    if (!ok) return out;
  }
  if (line < 3)
    why = "line " + std::to_string(line + 1) + ": missing (the file was truncated?)";
  else if (!ended)
    why = "the end line is missing (the file was truncated?)";
  return out;
}

ReplayRead readReplay(const std::filesystem::path& path) {
  const FileText file = readDataFile(path, kMaxReplayBytes);
  if (!file) {
    ReplayRead out;
    out.error = file.error;
    return out;
  }
  ReplayRead out = parseReplay(file.text);
  // parseReplay knows only line numbers, so the path is put in front here; an error from reading
  // the file is passed on above as it stands.
  if (!out) out.error = path.string() + ": " + out.error;
  return out;
}

// `h` is both the start value and the running state: hashing "ab" gives the same as hashing "a"
// and passing that result in with "b", so data can be digested in pieces. Bytes are taken as
// unsigned, so those above 0x7f do not spread a sign into the upper bits, and the product wraps at
// 64 bits.
std::uint64_t replayDigest(std::string_view bytes, std::uint64_t h) {
  for (const unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string digestText(std::uint64_t digest) {
  // Sixteen digits and the closing zero byte. The padding keeps the length that readEnd demands:
  // 255 becomes "00000000000000ff".
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(digest));
  return buf;
}

}  // namespace brak
