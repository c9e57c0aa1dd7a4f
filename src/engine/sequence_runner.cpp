#include "engine/sequence_runner.h"

#include <cassert>

#include "platform/log.h"

namespace brak {

// ---- promise -------------------------------------------------------------------------------

void Sequence::promise_type::unhandled_exception() {
  failed = true;
  try {
    // Rethrown only to learn its type; both handlers keep it here, so a failing sequence is logged
    // and the error does not pass out of resume().
    throw;
  } catch (const std::exception& e) {
    logLine(std::string("sequence ended by an error: ") + e.what());
  } catch (...) {
    logLine("sequence ended by an unknown error");
  }
}

Sequence::promise_type::TimedWait Sequence::promise_type::arm(WaitKind k, float seconds) {
  assert(time && "a sequence waits only once it has been started");
  kind = k;
  sinceFrame = time->frame;
  // The deadline is fixed when the wait begins: 2 seconds armed at clock 10 are over once that
  // clock reads 12.
  until = (k == WaitKind::Real ? time->real : time->scaled) + static_cast<double>(seconds);
  return {};
}

bool Sequence::promise_type::ChildWait::await_suspend(Handle self) {
  auto& me = self.promise();
  auto& cp = child.promise();
  // The clock and runner must be in place before the first resume, since the child may arm a wait
  // or nest a sequence at once.
  cp.time = me.time;
  cp.runner = me.runner;
  cp.parent = self;
  me.kind = WaitKind::Child;
  me.child = child;
  // Registered before it runs, so that a sequence it nests in turn finds its parent's entry.
  me.runner->adoptChild(child, self);
  child.resume();
  if (child.done()) {
    me.runner->forgetChild(child);
    child.destroy();
    me.child = {};
    me.kind = WaitKind::None;
    return false;  // the nested sequence ended without waiting: go straight on
  }
  return true;
}

// ---- runner --------------------------------------------------------------------------------

SequenceRunner::~SequenceRunner() {
  for (auto& e : entries_)
    if (e.handle) e.handle.destroy();
}

SequenceId SequenceRunner::start(GameObject& owner, Sequence s) {
  auto h = s.release();
  if (!h) return {};
  if (!owner.activeInHierarchy()) {
    // A hidden object runs no sequences; the routine never begins.
    h.destroy();
    return {};
  }
  auto& p = h.promise();
  p.time = &time_;
  p.runner = this;
  const std::uint64_t id = ++lastId_;
  entries_.push_back({h, &owner, owner.lifetime(), id, false});
  // Kept as an index, not a reference: the first run may start or nest other sequences, and a
  // growing vector moves its entries.
  const std::size_t i = entries_.size() - 1;
  ++resuming_;
  h.resume();
  --resuming_;
  if (!entries_[i].dead && h.done()) finish(i);
  compact();
  return SequenceId{id};
}

void SequenceRunner::adoptChild(Sequence::Handle child, Sequence::Handle parent) {
  Entry* pe = entryOf(parent);
  assert(pe);
  entries_.push_back({child, pe->owner, pe->life, ++lastId_, false});
}

void SequenceRunner::forgetChild(Sequence::Handle child) {
  if (Entry* e = entryOf(child)) {
    e->dead = true;
    e->handle = {};  // its frame is freed by the caller, not by compact()
  }
}

SequenceRunner::Entry* SequenceRunner::entryOf(Sequence::Handle h) {
  for (auto& e : entries_)
    if (!e.dead && e.handle == h) return &e;
  return nullptr;
}

bool SequenceRunner::ready(const Sequence::promise_type& p) const {
  using K = Sequence::WaitKind;
  switch (p.kind) {
    case K::None:
      return true;
    case K::Child:
      return false;
    case K::NextFrame:
      return time_.frame > p.sinceFrame;
    case K::Scaled:
      // The frame test makes even a wait of 0 seconds last until a later frame: armed in frame 10,
      // it can end in frame 11 at the earliest.
      return time_.frame > p.sinceFrame && time_.scaled >= p.until;
    case K::Real:
      return time_.frame > p.sinceFrame && time_.real >= p.until;
  }
  return false;
}

// Stops a sequence together with what it awaits. If A awaits B and B awaits C, killing B also
// kills C and lets A go on next frame. C's kill writes into B's promise as well, which does no
// harm: B is already dead and its frame still exists until compact().
void SequenceRunner::kill(std::size_t i) {
  Entry& e = entries_[i];
  if (e.dead) return;
  e.dead = true;
  auto& p = e.handle.promise();
  if (p.child) {
    for (std::size_t j = 0; j < entries_.size(); ++j)
      if (!entries_[j].dead && entries_[j].handle == p.child) kill(j);
  }
  if (p.parent) {
    // The parent's nested sequence was stopped alone: the parent goes on next frame.
    auto& pp = p.parent.promise();
    pp.child = {};
    pp.kind = Sequence::WaitKind::NextFrame;
    pp.sinceFrame = time_.frame;
  }
  // A routine may be stopped while it runs (it hid its own object); its frame is freed once
  // nothing is running.
}

void SequenceRunner::finish(std::size_t i) {
  Entry& e = entries_[i];
  e.dead = true;
  auto parent = e.handle.promise().parent;
  if (!parent) return;
  auto& pp = parent.promise();
  pp.child = {};
  pp.kind = Sequence::WaitKind::None;
  for (std::size_t j = 0; j < entries_.size(); ++j) {
    if (!entries_[j].dead && entries_[j].handle == parent) {
      if (over(entries_[j])) {
        // The parent's own object went while its nested sequence ran: it goes no further.
        kill(j);
        return;
      }
      ++resuming_;
      parent.resume();
      --resuming_;
      if (!entries_[j].dead && parent.done()) finish(j);
      return;
    }
  }
}

void SequenceRunner::stop(SequenceId id) {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].id == id.value) kill(i);
  compact();
}

void SequenceRunner::stopOwnedBy(const GameObject& owner) {
  // Nested sequences carry their parent's owner, so this pass meets them too; kill() skips those
  // already dead.
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].owner == &owner) kill(i);
  compact();
}

bool SequenceRunner::over(const Entry& e) {
  if (e.life.expired() || !e.owner->activeInHierarchy()) return true;
  // A destroyed subject ends it at once, as a destroyed owner does; one that is only hidden does
  // not, since the routine may be what shows it again.
  const auto& p = e.handle.promise();
  return p.subjectObject && (p.subject.expired() || p.subjectObject->isDestroyed());
}

void SequenceRunner::stopHidden() {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (e.dead) continue;
    if (over(e)) kill(i);
  }
  compact();
}

void SequenceRunner::resumeAll() {
  ++resuming_;
  // Sequences started during this pass wait for the next frame.
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (entries_[i].dead) continue;
    if (over(entries_[i])) {
      kill(i);
      continue;
    }
    auto h = entries_[i].handle;
    auto& p = h.promise();
    if (!ready(p)) continue;
    p.kind = Sequence::WaitKind::None;
    h.resume();
    if (!entries_[i].dead && h.done()) finish(i);
  }
  --resuming_;
  compact();
}

void SequenceRunner::compact() {
  // Calls can come from inside a running sequence. The entries then stay as they are, and the
  // outermost call sweeps them when the count is back at 0.
  if (resuming_ > 0) return;
  std::erase_if(entries_, [](Entry& e) {
    if (!e.dead) return false;
    if (e.handle) e.handle.destroy();
    return true;
  });
}

std::size_t SequenceRunner::running() const {
  std::size_t n = 0;
  for (const auto& e : entries_) n += e.dead ? 0 : 1;
  return n;
}

}  // namespace brak
