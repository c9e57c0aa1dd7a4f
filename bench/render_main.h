// The main of the render benchmarks: the budget is set for llvmpipe on two threads, drawn
// offscreen, unless the caller's environment says otherwise.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace brak::bench {

inline int renderBenchmarkMain(int argc, char** argv) {
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace brak::bench
