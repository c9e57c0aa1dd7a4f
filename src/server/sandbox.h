// Verifying a submitted run by replaying it with the game's own rules, in a child process that
// can waste only its own budget: CPU seconds and memory capped by setrlimit, no network (a
// network namespace of its own where the kernel lets us make one, and in any case a seccomp
// filter that refuses every socket but a Unix one, and exec), no descriptor of the worker's but
// its own input and output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace brak {
class PreparedGame;
}

namespace brak::server {

struct SandboxLimits {
  int cpuSeconds = 10;                   // the child's CPU time; SIGXCPU past it
  std::size_t memoryBytes = 1ull << 30;  // address space (not applied under AddressSanitizer)
  int wallSeconds = 30;                  // killed past this, however it spends its time
};

// What a run claims: the signed fields the replay must bear out.
struct Claim {
  std::string level;
  std::int64_t score = 0;
  std::int64_t endFrame = 0;
  std::string replay;  // the file's bytes
};

struct Verdict {
  bool verified = false;
  std::int64_t score = 0;  // when verified
  std::string reason;      // when refused: for the player to read
  std::string isolation;   // how the child was kept off the network
};

// Replays the claim in a sandboxed child with the game data in `dataDir`, which the child reads
// itself. The calling process must not hold a lock another thread needs (the worker is
// single-threaded).
Verdict verifyInSandbox(const Claim& claim, const std::string& dataDir, const SandboxLimits& limits);

// The same verdicts at a fraction of the cost: the game data is read, checked and built into the
// game's templates and scenes once, here, before any replay is seen; each claim's child is forked
// from there and plays on its own copy, which it alone changes, and nothing of a child comes
// back but its verdict. The replay's bytes are still read only in the child, in its sandbox.
class Verifier {
 public:
  explicit Verifier(std::string dataDir);
  ~Verifier();
  Verifier(const Verifier&) = delete;
  Verifier& operator=(const Verifier&) = delete;

  // As verifyInSandbox. A data folder that could not be prepared leaves each child to read it,
  // and to refuse the replay as verifyInSandbox's child does.
  Verdict verify(const Claim& claim, const SandboxLimits& limits) const;
  // Empty when the data is prepared; else why not.
  const std::string& error() const;

 private:
  std::string dataDir_;
  std::unique_ptr<PreparedGame> prepared_;
};

}  // namespace brak::server
