/*
 * Judges a claimed run by playing its replay in a forked child and comparing the outcome with the
 * claim. verifyInChild writes the replay to a memory file and forks. The child sheds the worker's
 * descriptors, caps its resources, cuts itself off the network and only then calls judge, which
 * parses the replay. The verdict travels back as JSON in another memory file, which the parent
 * reads once waitFor has reaped the child. A child that is killed, fails or runs out of time
 * leaves no usable verdict, so the parent then writes the reason itself from the exit status.
 */
#include "server/sandbox.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game.h"
#include "app/options.h"
#include "app/replay_session.h"
#include "backends/desktop/replay_file.h"
#include "core/accessibility.h"
#include "core/types.h"
#include "core/version.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro and Clang through __has_feature. The second test is
// nested because a compiler without __has_feature could not parse the call in the same condition.
#define BRK_SANDBOX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRK_SANDBOX_ASAN 1
#endif
#endif

namespace brak::server {

namespace {
// The child's descriptors: its replay file, where it writes its verdict, the game's stdout.
constexpr int kReplayFd = 3;
// This is the highest descriptor the child keeps: child closes everything from the next number up,
// so a further file for the child needs a number below this one or a change there.
constexpr int kVerdictFd = 4;
// What the child may write to its memory files in all: the game's output and the verdict.
constexpr rlim_t kMaxOutputBytes = 4u << 20;

// Rewinds first, because the offset stands wherever the last write left it, and a descriptor
// inherited over fork shares its offset with the other process. It therefore needs a seekable
// file, which the memory files are. A read error ends the text just as the end of the file does.
std::string readAll(int fd) {
  std::string out;
  ::lseek(fd, 0, SEEK_SET);
  char buffer[8192];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

// Repeats until everything is written, since write may take only part of the bytes. A result of
// zero counts as failure, so the loop cannot spin without progress.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Refuses, with EACCES, every socket but a Unix one, and exec: the replay has no business with
// either. Everything else is allowed: the game needs its ordinary system calls.
bool installSeccomp() {
#if defined(__x86_64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
  // On any other architecture there is no filter, and child then goes on only if it obtained a
  // network namespace.
  return false;
#endif
  // A seccomp result carries its action in the high bits and the errno in the low 16, hence the
  // mask.
  constexpr std::uint32_t kRefuse = SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA);
  // Jump offsets count from the following instruction, so inserting or removing a line means
  // recounting them. A foreign architecture is killed first, because call numbers mean something
  // else there. For socket the first argument is loaded and compared with AF_UNIX. The two exec
  // jumps land on that same comparison with the call number still loaded; neither number equals
  // AF_UNIX, so they fall through to the refusal.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execve, 4, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execveat, 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_UNIX, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, kRefuse),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // The kernel lets an unprivileged process install a filter only after it has given up gaining
  // privileges, so this has to come first.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

// A network namespace of its own holds only a loopback device that is down: nothing can be
// reached. Root may make one; another user may where unprivileged user namespaces are allowed.
std::string leaveTheNetwork() {
  // The plain call needs privilege; the second gains it by making a user namespace along with the
  // network one. The kernel refuses a new user namespace to a multithreaded process, but a forked
  // child has a single thread. An empty result means that neither worked.
  if (::unshare(CLONE_NEWNET) == 0) return "network namespace";
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0) return "user and network namespace";
  return "";
}

std::string withoutPath(std::string text, const std::string& path) {
  for (std::size_t at; (at = text.find(path)) != std::string::npos;)
    text.replace(at, path.size(), "the replay");
  return text;
}

// The replay and the comparison with the claim, as the child runs it.
nlohmann::json judge(const Claim& claim, const std::string& replayPath, const std::string& dataDir,
                     PreparedGame* prepared) {
  // A refusal carries no score, and child adds the isolation to either kind of verdict afterwards.
  const auto refuse = [](std::string reason) {
    return nlohmann::json{{"verified", false}, {"reason", reason}};
  };
  // The cheap checks come before the game is played: the format, the rules version, the level, the
  // claimed numbers and the options. A replay that fails one costs no playing time, and the player
  // gets the most specific reason.
  ReplayRead read = parseReplay(claim.replay);
  if (!read) return refuse("the replay is malformed: " + read.error);
  const Replay& r = read.replay;
  if (r.rules != kGameRulesVersion)
    return refuse("the replay was recorded under game rules version " + std::to_string(r.rules) +
                  " (release " + r.game + "); the leaderboard ranks rules version " +
                  std::to_string(kGameRulesVersion));
  if (!levelFromName(r.level)) return refuse("the replay is malformed: it names no level of the game");
  if (r.level != claim.level)
    return refuse("the replay is of the level " + r.level + ", not of " + claim.level + " as the run claims");
  if (r.score != claim.score || static_cast<std::int64_t>(r.endFrame) != claim.endFrame)
    return refuse("the replay records score " + std::to_string(r.score) + " at end frame " +
                  std::to_string(r.endFrame) + ", not the claimed score " + std::to_string(claim.score) +
                  " at end frame " + std::to_string(claim.endFrame));
  std::string shaped;
  for (const AccessOption option : playShapingOptions(r))
    shaped += (shaped.empty() ? "" : " and ") + std::string(accessKey(option));
  if (!shaped.empty())
    return refuse("the run was played with " + shaped + " on, which changes play: such runs are not ranked");

  Options o;
  o.verifyReplay = replayPath;
  o.data = dataDir;
  // A prepared start plays the replay as read above: the same bytes, read once.
  const int status = prepared ? runGame(o, *prepared, std::move(read.replay)) : runGame(o);
  std::fflush(stdout);
  // Standard output is a memory file in the child, so what the game printed can be read back here.
  // The flush before it matters, as text still in the stdio buffer would be missing.
  const std::string out = readAll(STDOUT_FILENO);
  nlohmann::json line;
  // Takes the last line that starts with the verify key, so earlier output does not matter.
  // Without a closing newline the length wraps to a huge count, which substr cuts at the end of
  // the text. Malformed JSON yields a discarded value instead of an exception and fails the
  // is_object test below.
  for (std::size_t at = out.rfind("{\"verify\""); at != std::string::npos;) {
    line = nlohmann::json::parse(out.substr(at, out.find('\n', at) - at), nullptr, false);
    break;
  }
  if (status == 2 || !line.is_object()) {
    std::string err = readAll(STDERR_FILENO);
    // The prefix is 11 characters long, which is the 11 skipped below; the reason runs from there
    // to the end of its line.
    const auto at = err.rfind("brakkalor: ");
    err = at == std::string::npos ? "no reason given" : err.substr(at + 11, err.find('\n', at) - at - 11);
    return refuse("the game refused the replay: " + withoutPath(err, replayPath));
  }
  if (status == 0 && line.value("verify", "") == "match")
    return {{"verified", true}, {"score", line.value("score", 0)}};
  // An absent key is inserted here as null, which is not a number and so reads as a run that never
  // finished. The message takes the recorded score and end frame from the claim: they were checked
  // equal above, and the replay may have been moved from by now.
  const auto& end = line["endFrame"];
  return refuse("the replay does not reach what it records: played back it scores " +
                std::to_string(line.value("score", 0)) + " and " +
                (end.is_number() ? "ends at frame " + std::to_string(end.get<std::int64_t>())
                                 : std::string("never reaches its finish panel")) +
                " with digest " + line.value("digest", "") + ", where it records score " +
                std::to_string(claim.score) + ", end frame " + std::to_string(claim.endFrame) +
                " and digest " + line.value("recordedDigest", ""));
}

[[noreturn]] void child(const Claim& claim, const std::string& dataDir, PreparedGame* prepared,
                        const SandboxLimits& limits, int replayFd, int verdictFd, int outFd, int errFd) {
  // Handlers and the signal mask are inherited over fork. With the defaults restored, SIGXCPU ends
  // the child instead of running a handler of the worker's or staying blocked.
  for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Only the child's own files stay open: the worker's database connection among the rest closes.
  const int devNull = ::open("/dev/null", O_RDONLY);
  // Exit codes 120 to 123 tell the parent which step failed: descriptors, resource limits,
  // isolation, or writing the verdict.
  if (devNull < 0 || ::dup2(devNull, STDIN_FILENO) < 0 || ::dup2(outFd, STDOUT_FILENO) < 0 ||
      ::dup2(errFd, STDERR_FILENO) < 0 || ::dup2(replayFd, kReplayFd) < 0 ||
      ::dup2(verdictFd, kVerdictFd) < 0)
    ::_exit(120);
  if (::syscall(SYS_close_range, kVerdictFd + 1, ~0u, 0) != 0)
    for (int fd = kVerdictFd + 1; fd < 4096; ++fd) ::close(fd);

  // With a limit of 10 the kernel sends SIGXCPU at 10 seconds and SIGKILL at 11, should the first
  // not end the child.
  const rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds) + 1};
  const rlimit output{kMaxOutputBytes, kMaxOutputBytes};
  const rlimit noCore{0, 0};
  if (::setrlimit(RLIMIT_CPU, &cpu) != 0 || ::setrlimit(RLIMIT_FSIZE, &output) != 0 ||
      ::setrlimit(RLIMIT_CORE, &noCore) != 0)
    ::_exit(121);
#ifndef BRK_SANDBOX_ASAN
  // The sanitizers reserve terabytes of shadow address space: a cap on it would stop them at once.
  const rlimit memory{limits.memoryBytes, limits.memoryBytes};
  // The cap counts all address space, including what was mapped at the fork, so a prepared game's
  // data uses up part of it.
  if (::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(121);
#endif
  std::string isolation = leaveTheNetwork();
  // Either barrier is enough to go on, and the text records which ones hold: with both it reads,
  // for example, "network namespace and seccomp".
  if (!installSeccomp()) {
    if (isolation.empty()) ::_exit(122);  // no way off the network: the replay is not played
  } else {
    isolation += isolation.empty() ? "seccomp (no sockets but Unix ones, no exec)" : " and seccomp";
  }

  nlohmann::json verdict;
  try {
    // Opening this path gives the memory file a fresh offset at its start, though the parent's
    // write left the inherited descriptor at the end.
    verdict = judge(claim, "/proc/self/fd/" + std::to_string(kReplayFd), dataDir, prepared);
  } catch (const std::exception& e) {
    verdict = {{"verified", false}, {"reason", std::string("the replay stopped the game: ") + e.what()}};
  }
  // The child leaves through _exit, so the exit handlers and static destructors it inherited from
  // the worker do not run a second time.
  verdict["isolation"] = isolation;
  ::_exit(writeAll(kVerdictFd, verdict.dump()) ? 0 : 123);
}

// Waits for the child until the wall-clock limit, then kills it. The exit status as waitpid
// gives it, and whether the limit was reached.
int waitFor(pid_t pid, int wallSeconds, bool& timedOut) {
  timedOut = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wallSeconds);
  // A pidfd becomes readable when the child exits, so poll wakes at once. Where the call fails,
  // the loop checks every millisecond instead.
  const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  int raw = 0;
  for (;;) {
    const pid_t got = ::waitpid(pid, &raw, WNOHANG);
    if (got == pid) break;
    if (got < 0 && errno != EINTR) {
      // The child cannot be waited for, so no status exists; verifyInChild tests for -1 before it
      // applies the status macros.
      raw = -1;
      break;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      // The second waitpid blocks until the killed child is reaped, so no zombie stays behind.
      timedOut = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &raw, 0);
      break;
    }
    if (pidFd >= 0) {
      pollfd p{pidFd, POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    } else {
      ::usleep(1000);
    }
  }
  if (pidFd >= 0) ::close(pidFd);
  return raw;
}
// The child's copy of `prepared` is the child's own: whatever it spends or changes stays there.
Verdict verifyInChild(const Claim& claim, const std::string& dataDir, PreparedGame* prepared,
                      const SandboxLimits& limits) {
  Verdict v;
  // Memory files rather than pipes: the child can write without the parent reading along, so
  // neither waits on a full buffer.
  const int replayFd = ::memfd_create("replay", MFD_CLOEXEC);
  const int verdictFd = ::memfd_create("verdict", MFD_CLOEXEC);
  const int outFd = ::memfd_create("stdout", MFD_CLOEXEC);
  const int errFd = ::memfd_create("stderr", MFD_CLOEXEC);
  const auto closeAll = [&] {
    for (const int fd : {replayFd, verdictFd, outFd, errFd})
      if (fd >= 0) ::close(fd);
  };
  if (replayFd < 0 || verdictFd < 0 || outFd < 0 || errFd < 0 || !writeAll(replayFd, claim.replay)) {
    closeAll();
    v.reason = "the verifier could not make its files: " + std::string(std::strerror(errno));
    return v;
  }
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t pid = ::fork();
  if (pid < 0) {
    closeAll();
    v.reason = "the verifier could not start: " + std::string(std::strerror(errno));
    return v;
  }
  if (pid == 0) child(claim, dataDir, prepared, limits, replayFd, verdictFd, outFd, errFd);
  bool timedOut = false;
  const int raw = waitFor(pid, limits.wallSeconds, timedOut);
  const std::string text = readAll(verdictFd);
  closeAll();
  // The timeout is tested first, since its kill is a SIGKILL too and would otherwise be reported
  // as spent CPU time.
  if (timedOut) {
    v.reason = "the replay took more than " + std::to_string(limits.wallSeconds) + " s to check";
  } else if (raw != -1 && WIFSIGNALED(raw)) {
    const int s = WTERMSIG(raw);
    v.reason = s == SIGXCPU || s == SIGKILL
                   ? "the replay used more than its " + std::to_string(limits.cpuSeconds) + " s of CPU time"
                   : "the replay stopped the game (signal " + std::to_string(s) + ", " + strsignal(s) + ")";
  } else if (raw == -1 || !WIFEXITED(raw) || WEXITSTATUS(raw) != 0) {
    v.reason = "the verifier failed (status " + std::to_string(raw == -1 ? -1 : WEXITSTATUS(raw)) + ")";
  } else {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
      v.reason = "the verifier gave no verdict";
    } else {
      // The defaults fill what a verdict leaves out: a refusal has no score and a success has no
      // reason.
      v.verified = j.value("verified", false);
      v.score = j.value("score", 0);
      v.reason = j.value("reason", "");
      v.isolation = j.value("isolation", "");
    }
  }
  return v;
}

}  // namespace

Verdict verifyInSandbox(const Claim& claim, const std::string& dataDir, const SandboxLimits& limits) {
  return verifyInChild(claim, dataDir, nullptr, limits);
}

// dataDir_ is declared before prepared_ and so is initialised first, which lets prepare read the
// member after the argument was moved from.
Verifier::Verifier(std::string dataDir)
    : dataDir_(std::move(dataDir)), prepared_(PreparedGame::prepare(dataDir_)) {}

// Defined here because the header only declares PreparedGame, and unique_ptr needs the complete
// type to delete it.
Verifier::~Verifier() = default;

Verdict Verifier::verify(const Claim& claim, const SandboxLimits& limits) const {
  // After a failed preparation the child gets a null pointer and takes judge's other path, reading
  // the data folder itself.
  return verifyInChild(claim, dataDir_, prepared_->error().empty() ? prepared_.get() : nullptr, limits);
}

const std::string& Verifier::error() const { return prepared_->error(); }

}  // namespace brak::server
