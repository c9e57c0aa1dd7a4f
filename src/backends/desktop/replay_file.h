// A replay: the state a finished run started from, every input it was given with its frame, and
// how it ended, so that the run can be played again exactly and its score checked.
//
// The file is JSON Lines, one object per line, in this order:
//   {"replay":"brakkalor","format":2,"rules":R,"game":"1.0.0","level":"City","car":C,"seed":S,
//    "startFrame":F,"width":W,"height":H,"dt":DT,"clock":TICKS,"random":[a,b,c,d],
//    "time":{"time","realTime","frameCount","deltaTime","unscaledDeltaTime","timeScale",
//            "accumulator"},"held":["Left",...],"axis":X}
//   {"state":{"Coins":250,"locale":"en",...}}         the saved keys the run read, as they were
//   {"inputs":["KLeft+","d0:LeftButton",...]}        every distinct input the run was given:
//        "K", a key's name (kKeyNames), "+" (down) or "-" (up); or a pointer action's kind (d down,
//        u up, m move, c click), its pointer id (kPointerIds), "!" when a key or a gamepad stands
//        in for the touch, then ":WIDGET" or "@X,Y" (virtual pixels)
//   {"f":N,"seq":"0ab 7cd 12a"}                       runs of frames that had inputs: groups of a
//        frame step (from N for the first group, then from the group before) and the letters of
//        that frame's inputs in the order queued, a-z A-Z naming the dictionary's first 52
//        entries, two letters each when it holds more
//   {"f":N,"frameMicros":[16667,...]}                 in a window: each frame's length from N on
//   {"end":E,"score":P,"digest":"0123456789abcdef"}  the run frame the finish panel came up on
// Run frames count from 0 at the first frame after the level was built. Numbers that the game
// keeps as floats are written with enough digits to read back to the same bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/time.h"

namespace brak {

// Format 2 names a gamepad's steering (the keys PadLeft and PadRight, pointers 2000 and 2001).
// Format 1 is still read: its touch and keyboard runs play as recorded, but it wrote a gamepad's
// steering as the Escape key, so a format 1 file holding the gamepad's pointers is refused.
inline constexpr int kReplayFormatVersion = 2;
inline constexpr int kOldestReplayFormat = 1;
// One replay file at most: the keep rule's cap of 2 MiB holds the best run of each level within
// it. A window run of about seven minutes fills it.
inline constexpr std::size_t kMaxReplayBytes = 144u << 10;
// Nesting of one line: the header's "time" object and its lists.
inline constexpr int kMaxReplayDepth = 3;
// The latest end frame: a day of play at 60 frames a second, so that checking a replay ends.
inline constexpr std::uint64_t kMaxReplayEndFrame = 60ull * 60 * 60 * 24;
// Frames of a window run's lengths written on one line.
inline constexpr std::size_t kFrameMicrosPerLine = 240;

struct ReplayInput {
  std::uint64_t frame = 0;  // run frame it was queued before
  bool isKey = true;
  Key key = Key::Escape;
  bool down = false;
  PointerAction pointer;  // when not a key
};

struct Replay {
  int rules = 0;
  std::string game;  // the release that recorded it
  std::string level;
  int car = 0;
  std::uint64_t seed = 0;        // the session's seed, for the record
  std::uint64_t startFrame = 0;  // the session frame the run began on, as its trace counts it
  int width = 1280, height = 720;
  float dt = 1.0f / 60.0f;  // every frame's length, unless frameMicros says otherwise
  Ticks clock = 0;          // the local date when the level was built
  Random::State random{};
  Time time;
  float timeScale = 1;
  double accumulator = 0;
  Input::Held held;
  using Value = std::variant<std::int32_t, std::string>;
  std::vector<std::pair<std::string, Value>> state;  // sorted by key
  std::vector<ReplayInput> inputs;                   // in frame order
  std::vector<std::uint32_t> frameMicros;            // a window run's frame lengths, one per frame
  std::uint64_t endFrame = 0;
  std::int32_t score = 0;
  std::uint64_t digest = 0;

  // The length of run frame `frame`, in seconds.
  float frameSeconds(std::uint64_t frame) const {
    return frame < frameMicros.size() ? static_cast<float>(frameMicros[frame]) / 1e6f : dt;
  }
};

// Empty when the run had more distinct inputs than the dictionary can name (2704).
std::string writeReplay(const Replay& replay);

struct ReplayRead {
  Replay replay;
  // Empty when read; else what is wrong, naming the line and the field.
  std::string error;
  explicit operator bool() const { return error.empty(); }
};

// Checks every field: a broken or hostile text gives an error, never a crash.
ReplayRead parseReplay(std::string_view text);
// The file must be a regular file of at most kMaxReplayBytes.
ReplayRead readReplay(const std::filesystem::path& path);

// 64-bit FNV-1a, the digest of a run's end state.
std::uint64_t replayDigest(std::string_view bytes, std::uint64_t seed = 0xcbf29ce484222325ull);
std::string digestText(std::uint64_t digest);

}  // namespace brak
