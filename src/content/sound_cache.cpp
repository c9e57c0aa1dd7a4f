/*
 * Turns a set of sound clips into one binary file and back, so that a later start can load them
 * instead of making them again. Writing builds the whole image in memory, ends it with a checksum,
 * and puts it in place by a rename. Reading demands the exact size worked out from the expected
 * clips, then checks the checksum, the header and each clip's name and length before it touches a
 * clip. Both sides must agree on the layout, so a change to one needs the same change in the other
 * and in the size calculation. Numbers are copied in the machine's own byte order.
 */
#include "content/sound_cache.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace brak::content {
namespace {

constexpr char kMagic[8] = {'B', 'R', 'K', 'S', 'N', 'D', '\n', '\0'};
// The prefix and suffix both build the file's name and pick out stale files after a write, so
// caches made under an earlier spelling would no longer be swept.
constexpr const char* kPrefix = "sounds-v";
constexpr const char* kSuffix = ".bin";

// Four interleaved multiply-xor lanes over 8-byte words, folded at the end: quick on the
// megabytes of a cache file, and any changed byte changes it.
std::uint64_t checksum(const unsigned char* data, std::size_t size) {
  constexpr std::uint64_t kPrime = 0x100000001b3ull;
  std::uint64_t lane[4] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull, 0x9e3779b97f4a7c15ull,
                           0x7f4a7c159e3779b9ull};
  std::size_t i = 0;
  // Only whole 32-byte blocks go through the lanes and the byte loop below takes the rest: of 100
  // bytes, 96 go through the lanes and 4 singly.
  for (; i + 32 <= size; i += 32)
    for (int k = 0; k < 4; ++k) {
      std::uint64_t w;
      std::memcpy(&w, data + i + 8 * static_cast<std::size_t>(k), 8);
      lane[k] = (lane[k] ^ w) * kPrime;
      lane[k] ^= lane[k] >> 29;
    }
  std::uint64_t h = lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7);
  for (; i < size; ++i) h = (h ^ data[i]) * kPrime;
  return (h ^ size) * kPrime;
}

std::size_t expectedSize(std::span<const ExpectedClip> clips) {
  // The fixed part is 20 bytes of header and 8 of checksum. A clip named "coin" with 100 samples
  // adds 4 + 4 + 4 + 200 = 212, giving a file of 240 bytes.
  std::size_t n = sizeof kMagic + std::size_t{3} * 4;
  for (const ExpectedClip& c : clips)
    n += 4 + std::strlen(c.name) + 4 + 2 * static_cast<std::size_t>(c.samples);
  return n + 8;
}

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
  const std::size_t at = out.size();
  out.resize(at + 4);
  std::memcpy(out.data() + at, &v, 4);
}

// Reads the file's bytes when it is exactly `size` long.
CacheRead readBytes(const std::filesystem::path& file, std::size_t size, std::vector<unsigned char>& bytes,
                    std::string& why) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) return CacheRead::Missing;
  if (!std::filesystem::is_regular_file(status)) {
    why = "not a regular file";
    return CacheRead::Broken;
  }
  const auto actual = std::filesystem::file_size(file, ec);
  if (ec || actual != size) {
    why = ec ? ec.message() : "its size is " + std::to_string(actual) + " bytes, not " + std::to_string(size);
    return CacheRead::Broken;
  }
  std::ifstream in(file, std::ios::binary);
  bytes.resize(size);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    why = "it cannot be read";
    return CacheRead::Broken;
  }
  return CacheRead::Loaded;
}

}  // namespace

std::filesystem::path soundCacheFile(const std::filesystem::path& dir, std::uint32_t version) {
  return dir / (kPrefix + std::to_string(version) + kSuffix);
}

CacheRead readSoundCache(const std::filesystem::path& file, std::uint32_t version, int sampleRate,
                         std::span<const ExpectedClip> clips, std::string& why) {
  const std::size_t size = expectedSize(clips);
  std::vector<unsigned char> bytes;
  if (const CacheRead r = readBytes(file, size, bytes, why); r != CacheRead::Loaded) return r;
  const unsigned char* p = bytes.data();
  auto get32 = [&p] {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    p += 4;
    return v;
  };
  std::uint64_t stored;
  std::memcpy(&stored, bytes.data() + size - 8, 8);
  // The sum covers everything before itself. The subtraction cannot wrap, since even a file with
  // no clips is 28 bytes long.
  if (checksum(bytes.data(), size - 8) != stored) {
    why = "its checksum does not match";
    return CacheRead::Broken;
  }
  if (std::memcmp(p, kMagic, sizeof kMagic) != 0) {
    why = "its header is not a sound cache's";
    return CacheRead::Broken;
  }
  p += sizeof kMagic;
  // The three reads happen left to right, in the order the writer put them.
  const std::uint32_t v = get32(), rate = get32(), count = get32();
  if (v != version || rate != static_cast<std::uint32_t>(sampleRate) || count != clips.size()) {
    why = "it is of another version, rate or clip count";
    return CacheRead::Broken;
  }
  // The layout first, then the samples, so that a bad file fills nothing.
  std::vector<const unsigned char*> starts;
  starts.reserve(clips.size());
  for (const ExpectedClip& c : clips) {
    const std::size_t len = std::strlen(c.name);
    // The length is compared first, so the name comparison and the step past it stay inside the
    // buffer, whose size was computed from these same names and sample counts.
    if (get32() != len || std::memcmp(p, c.name, len) != 0) {
      why = std::string("it does not hold ") + c.name + " where expected";
      return CacheRead::Broken;
    }
    p += len;
    if (get32() != static_cast<std::uint32_t>(c.samples)) {
      why = std::string("its ") + c.name + " has another length";
      return CacheRead::Broken;
    }
    // These pointers stay valid because `bytes` is not resized after this.
    starts.push_back(p);
    p += 2 * static_cast<std::size_t>(c.samples);
  }
  for (std::size_t k = 0; k < clips.size(); ++k) {
    AudioClip& clip = *clips[k].clip;
    clip.name = clips[k].name;
    clip.sampleRate = sampleRate;
    clip.length = static_cast<float>(clips[k].samples) / static_cast<float>(sampleRate);
    clip.samples.resize(static_cast<std::size_t>(clips[k].samples));
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
      std::int16_t s;
      // Names of odd length can leave samples at odd addresses, so they are copied out rather than
      // read through a cast pointer.
      std::memcpy(&s, starts[k] + 2 * i, 2);
      clip.samples[i] = static_cast<float>(s) / 32767.0f;
    }
  }
  return CacheRead::Loaded;
}

bool writeSoundCache(const std::filesystem::path& file, std::uint32_t version, int sampleRate,
                     std::span<const ExpectedClip> clips, std::string& why) {
  namespace fs = std::filesystem;
  std::vector<unsigned char> out;
  out.reserve(expectedSize(clips));
  out.insert(out.end(), kMagic, kMagic + sizeof kMagic);
  put32(out, version);
  put32(out, static_cast<std::uint32_t>(sampleRate));
  put32(out, static_cast<std::uint32_t>(clips.size()));
  for (const ExpectedClip& c : clips) {
    const std::size_t len = std::strlen(c.name);
    put32(out, static_cast<std::uint32_t>(len));
    out.insert(out.end(), c.name, c.name + len);
    // This count must equal the clip's `samples`, which is what the reader compares it with.
    put32(out, static_cast<std::uint32_t>(c.clip->samples.size()));
    for (float x : c.clip->samples) {
      // Clamping first keeps the result within -32767 to 32767. A sample of 0.5 becomes 16383.5,
      // rounds to 16384 in the default mode, and reads back as 16384 / 32767, which would be
      // written as 16384 again.
      const auto s = static_cast<std::int16_t>(std::lrint(std::fmax(-1.0f, std::fmin(1.0f, x)) * 32767.0f));
      const std::size_t at = out.size();
      out.resize(at + 2);
      std::memcpy(out.data() + at, &s, 2);
    }
  }
  const std::uint64_t sum = checksum(out.data(), out.size());
  const std::size_t at = out.size();
  out.resize(at + 8);
  std::memcpy(out.data() + at, &sum, 8);

  std::error_code ec;
  // An error here is not tested, because a missing directory shows up when the temporary file
  // fails to open.
  fs::create_directories(file.parent_path(), ec);
  // Being beside the target keeps the rename within one directory, and the process id keeps two
  // running games from writing the same temporary file.
  const fs::path temporary = file.string() + ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
    // The flush is tested here because the destructor, which closes the file before the rename,
    // could not report a failed write.
    if (!f || !f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size())) ||
        !f.flush()) {
      why = "it cannot be written";
      f.close();
      fs::remove(temporary, ec);
      return false;
    }
  }
  fs::rename(temporary, file, ec);
  if (ec) {
    // The message is taken before the removal reuses `ec`.
    why = ec.message();
    fs::remove(temporary, ec);
    return false;
  }
  // Files that older or newer builds made are of no use to this one.
  fs::directory_iterator it(file.parent_path(), ec), end;
  // An error ends the sweep but not the call's success, as the new file is already in place.
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The size test guards the subtraction below it. When writing version 4, "sounds-v3.bin" is
    // removed, while "sounds-v3.bin.tmp-71" stays because it lacks the suffix.
    if (name != file.filename().string() && name.rfind(kPrefix, 0) == 0 &&
        name.size() > std::strlen(kSuffix) &&
        name.compare(name.size() - std::strlen(kSuffix), std::strlen(kSuffix), kSuffix) == 0) {
      // A separate code lets the loop go on when one file cannot be removed.
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
  return true;
}

}  // namespace brak::content
