// A file of synthesised clips, so that a window synthesises its sounds once per synthesiser
// version rather than at every start. The file holds each clip's name and its samples on the
// 16-bit grid they were made on, so the clips read back bit for bit. It is checked whole
// before any of it is used: its size, header, version, every clip's name and length, and a
// checksum of all of it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/audio.h"

namespace brak::content {

// A clip the bank expects, with its name and the number of samples it has.
struct ExpectedClip {
  const char* name;
  int samples;
  AudioClip* clip;  // filled from the file
};

// The cache file for a synthesiser version, in `dir`.
std::filesystem::path soundCacheFile(const std::filesystem::path& dir, std::uint32_t version);

enum class CacheRead {
  Loaded,   // every clip was filled
  Missing,  // there is no such file
  Broken,   // it is there but is not a whole file of these clips: `why` says what is wrong
};

// Fills `clips` from the file. Nothing is filled unless the whole file checks out.
CacheRead readSoundCache(const std::filesystem::path& file, std::uint32_t version, int sampleRate,
                         std::span<const ExpectedClip> clips, std::string& why);

// Writes the clips (whose samples lie on the 16-bit grid) to the file, through a temporary file
// renamed into place, and removes the cache files of other versions beside it. False, with
// `why`, when it cannot be written.
bool writeSoundCache(const std::filesystem::path& file, std::uint32_t version, int sampleRate,
                     std::span<const ExpectedClip> clips, std::string& why);

}  // namespace brak::content
