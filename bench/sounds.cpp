// Making every synthesised clip, as the first scene does once at start. Budget: 100 ms. And
// uploading them all to the OpenAL device (null driver), as a windowed run does before its boot
// scene.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "backends/sdl/openal_audio.h"
#include "content/sounds.h"

namespace {

void BM_MakeSounds(benchmark::State& state) {
  for (auto _ : state) {
    const brak::content::SoundBank bank = brak::content::makeSounds();
    benchmark::DoNotOptimize(bank.levelSound.samples.data());
  }
}
BENCHMARK(BM_MakeSounds)->Unit(benchmark::kMillisecond);

void BM_UploadSounds(benchmark::State& state) {
  setenv("ALSOFT_DRIVERS", "null", 0);
  const auto clips = brak::content::sounds().all();
  for (auto _ : state) {
    auto speakers = brak::openSpeakers(clips);
    if (!speakers) {
      state.SkipWithError("no OpenAL device");
      return;
    }
    benchmark::DoNotOptimize(speakers.get());
  }
}
BENCHMARK(BM_UploadSounds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
