// Reading a file that came from outside the game (data files, input scripts, settings): only a
// regular file of bounded size is read, so that a device, a FIFO or a folder named by mistake is
// refused at once instead of blocking, reading forever or passing as empty. JSON from outside is
// checked for nesting depth before it is parsed, since code that walks a parsed value recurses.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace brak {

inline constexpr std::size_t kMaxDataFileBytes = 16u << 20;  // 16 MiB
inline constexpr int kMaxJsonDepth = 64;                     // nested lists and objects

struct FileText {
  std::string text;
  // Empty when read; else "PATH: why", for example "PATH: no such file" or
  // "PATH: is a device, FIFO or socket, not a regular file".
  std::string error;
  explicit operator bool() const { return error.empty(); }
};

// Reads the whole of `path`, which must be a regular file (a symbolic link to one is fine) of at
// most `maxBytes`. Never blocks on a FIFO and never reads past `maxBytes` + 1.
FileText readDataFile(const std::filesystem::path& path, std::size_t maxBytes = kMaxDataFileBytes);

// The deepest nesting of lists and objects in `json`, counted outside strings, is at most
// `maxDepth`. Cheap (one pass, no allocation) and correct for any bytes, valid JSON or not.
bool jsonDepthWithin(std::string_view json, int maxDepth = kMaxJsonDepth);

}  // namespace brak
