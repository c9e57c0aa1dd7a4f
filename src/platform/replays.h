// The kept replays as game code sees them: whether a level's best run was kept, and playing it
// back. The app provides the service (World::provide) where it keeps replays; game code asks for
// it with world().service<Replays>() and offers nothing when there is none.
#pragma once

#include <string_view>

namespace brak {

class Replays {
 public:
  virtual ~Replays() = default;
  // `level` is the level's scene name, such as "City".
  virtual bool hasBest(std::string_view level) const = 0;
  // Starts playing the level's best run (in a window of its own); false when it cannot.
  virtual bool watchBest(std::string_view level) = 0;
  // Deletes every kept replay, the bests and the last runs (the player reset their progress).
  virtual void forgetAll() = 0;
};

}  // namespace brak
