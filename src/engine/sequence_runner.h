// Keeps the started timed sequences and resumes them once a frame, in the order they were
// started. A sequence ends when it returns, when it is stopped, when its owner object is hidden
// or destroyed, or when the object of the behaviour it belongs to (its subject) is gone.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/object.h"
#include "platform/sequence.h"

namespace brak {

class SequenceRunner {
 public:
  SequenceRunner() { entries_.reserve(256); }
  ~SequenceRunner();
  SequenceRunner(const SequenceRunner&) = delete;
  SequenceRunner& operator=(const SequenceRunner&) = delete;

  SequenceTime& time() { return time_; }

  SequenceId start(GameObject& owner, Sequence s);
  // Registers a nested sequence under the entry of the sequence that awaits it, before it runs.
  void adoptChild(Sequence::Handle child, Sequence::Handle parent);
  // Drops the entry of a nested sequence that ended on its first run; the caller frees it.
  void forgetChild(Sequence::Handle child);
  void stop(SequenceId id);
  void stopOwnedBy(const GameObject& owner);
  // Ends the sequences whose owner is no longer shown, or whose subject is gone.
  void stopHidden();
  void resumeAll();
  std::size_t running() const;

 private:
  struct Entry {
    Sequence::Handle handle;
    GameObject* owner;
    Life life;
    std::uint64_t id;
    bool dead;
  };
  bool ready(const Sequence::promise_type& p) const;
  // Whether the entry's sequence must end: its owner is gone or hidden, or its subject is gone.
  static bool over(const Entry& e);
  void kill(std::size_t i);
  void finish(std::size_t i);
  void compact();
  Entry* entryOf(Sequence::Handle h);

  std::vector<Entry> entries_;
  SequenceTime time_;
  std::uint64_t lastId_ = 0;
  int resuming_ = 0;
};

// Fills the pool of coroutine frames up to a few spare frames of every size (sequence_frames.cpp),
// so that a sequence a running level starts for the first time allocates nothing. The world
// calls it at each scene start.
void keepSpareSequenceFrames();

}  // namespace brak
