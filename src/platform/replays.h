// The kept replays as game code sees them: whether a level's best run was kept, and playing it
// back. The app provides the service (World::provide) where it keeps replays; game code asks for
// it with world().service<Replays>() and offers nothing when there is none.
#pragma once

#include <cstdint>
#include <string_view>

namespace brak {

class Replays {
 public:
  virtual ~Replays() = default;
  // `level` is the level's scene name, such as "City".
  virtual bool hasBest(std::string_view level) const = 0;
  enum class Watch : std::uint8_t {
    Started,         // the run plays in a window of its own
    AlreadyPlaying,  // one replay plays at a time: the one playing goes on, nothing new starts
    Unplayable,      // the kept file cannot be read or played by this game
  };
  // Starts playing the level's best run.
  virtual Watch watchBest(std::string_view level) = 0;
  // Deletes every kept replay, the bests and the last runs (the player reset their progress).
  virtual void forgetAll() = 0;
};

}  // namespace brak
