// Verifying a submitted run by replaying it with the game's own rules, in a child process that
// can waste only its own budget: CPU seconds and memory capped by setrlimit, no network (a
// network namespace of its own where the kernel lets us make one, and in any case a seccomp
// filter that refuses every socket but a Unix one, and exec), no descriptor of the worker's but
// its own input and output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// Replays the claim in a sandboxed child with the game data in `dataDir`. The calling process
// must not hold a lock another thread needs (the worker is single-threaded).
Verdict verifyInSandbox(const Claim& claim, const std::string& dataDir, const SandboxLimits& limits);

}  // namespace brak::server
