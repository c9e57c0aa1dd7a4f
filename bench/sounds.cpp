// Making every synthesised clip, as the first scene does once at start. Budget: 100 ms. Reading
// them from the cache file instead, as a window does at every start after its first. And
// uploading them all to the OpenAL device (null driver), as a windowed run does before its boot
// scene.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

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

void BM_SoundsFromTheCache(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("brakkalor-bench-sounds-" + std::to_string(::getpid()));
  brak::content::makeSoundsCached(dir);  // writes the file
  for (auto _ : state) {
    brak::content::SoundCacheUse use{};
    const brak::content::SoundBank bank = brak::content::makeSoundsCached(dir, &use);
    if (use != brak::content::SoundCacheUse::Read) state.SkipWithError("the cache file was not read");
    benchmark::DoNotOptimize(bank.levelSound.samples.data());
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_SoundsFromTheCache)->Unit(benchmark::kMillisecond);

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
