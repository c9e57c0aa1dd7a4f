#include "allocation_counter.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <link.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {
std::atomic<long> g_all{0};
thread_local long t_mine = 0;

// The trap: a fixed array, so that recording the stack allocates nothing itself.
constexpr int kTrapDepth = 48;
thread_local bool t_armed = false;
thread_local void* t_trap[kTrapDepth];
thread_local int t_trapDepth = 0;
thread_local std::size_t t_trapBytes = 0;

// Telling the GL driver's allocations apart: llvmpipe compiles a shader variant with LLVM the
// first time it meets a combination of state, and LLVM allocates with operator new.
std::atomic<bool> g_sorting{false};
thread_local long t_driver = 0;
thread_local bool t_inside = false;

bool inDriver(const char* file) {
  return std::strstr(file, "/dri/") || std::strstr(file, "libLLVM") || std::strstr(file, "libgallium") ||
         std::strstr(file, "libGLX") || std::strstr(file, "libEGL") || std::strstr(file, "libglapi");
}

// The driver libraries' loaded segments, found when sorting is switched on.
struct Range {
  std::uintptr_t from, to;
};
constexpr int kMaxRanges = 64;
Range g_ranges[kMaxRanges];
int g_rangeCount = 0;

int noteDriver(dl_phdr_info* info, std::size_t, void*) {
  if (!info->dlpi_name || !inDriver(info->dlpi_name)) return 0;
  for (int i = 0; i < info->dlpi_phnum && g_rangeCount < kMaxRanges; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    const std::uintptr_t from = info->dlpi_addr + ph.p_vaddr;
    g_ranges[g_rangeCount++] = {from, from + ph.p_memsz};
  }
  return 0;
}

bool fromDriver() {
  void* frames[kTrapDepth];
  const int depth = backtrace(frames, kTrapDepth);
  for (int i = 1; i < depth; ++i) {
    const auto at = reinterpret_cast<std::uintptr_t>(frames[i]);
    for (int r = 0; r < g_rangeCount; ++r)
      if (at >= g_ranges[r].from && at < g_ranges[r].to) return true;
  }
  return false;
}

void* counted(std::size_t n) noexcept {
  ++t_mine;
  g_all.fetch_add(1, std::memory_order_relaxed);
  if (!t_inside && (t_armed || g_sorting.load(std::memory_order_relaxed))) {
    t_inside = true;  // backtrace and dladdr must not count themselves
    if (g_sorting.load(std::memory_order_relaxed) && fromDriver()) {
      ++t_driver;
    } else if (t_armed) {
      t_armed = false;
      t_trapDepth = backtrace(t_trap, kTrapDepth);
      t_trapBytes = n;
    }
    t_inside = false;
  }
  return std::malloc(n ? n : 1);
}

// "prog(_ZN4brak3fooEv+0x12) [0x...]" with the mangled name made readable.
std::string readable(const char* line) {
  std::string s(line);
  const auto open = s.find('('), plus = s.find('+', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return s;
  const std::string mangled = s.substr(open + 1, plus - open - 1);
  int status = 0;
  char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  if (status != 0 || !name) return s;
  std::string out = s.substr(0, open + 1) + name + s.substr(plus);
  std::free(name);
  return out;
}
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = counted(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace brak::test {
long threadAllocations() { return t_mine; }
long allAllocations() { return g_all.load(std::memory_order_relaxed); }

void sortDriverAllocations(bool on) {
  if (on) {
    void* warm[2];
    backtrace(warm, 2);  // loads the unwinder now
    g_rangeCount = 0;
    dl_iterate_phdr(noteDriver, nullptr);
  }
  g_sorting.store(on, std::memory_order_relaxed);
}
long threadDriverAllocations() { return t_driver; }
long threadGameAllocations() { return t_mine - t_driver; }

void armAllocationTrap() {
  // The first backtrace loads the unwinder, which allocates: done here, outside what is watched.
  static thread_local bool warmed = false;
  if (!warmed) {
    void* warm[2];
    backtrace(warm, 2);
    warmed = true;
  }
  t_trapDepth = 0;
  t_armed = true;
}

void disarmAllocationTrap() { t_armed = false; }

std::string takeAllocationTrap() {
  const int depth = t_trapDepth;
  t_trapDepth = 0;
  if (depth <= 0) return {};
  std::string out = "  (" + std::to_string(t_trapBytes) + " bytes)\n";
  char** lines = backtrace_symbols(t_trap, depth);
  for (int i = 1; i < depth; ++i) {  // frame 0 is counted() itself
    out += "  ";
    out += lines ? readable(lines[i]) : "?";
    out += '\n';
  }
  std::free(lines);
  return out;
}
}  // namespace brak::test
