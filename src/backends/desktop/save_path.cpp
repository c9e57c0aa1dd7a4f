/*
 * Builds the save and cache paths by trying the XDG folder, then HOME, then the working folder.
 * The default functions only read the environment and pass it on, so the rule itself depends on
 * its arguments alone and creates no folders.
 */
#include "backends/desktop/save_path.h"

#include <cstdlib>
#include <filesystem>

namespace brak {
namespace {

// getenv gives null for an unset variable, so that is tested before the first character is read.
bool usable(const char* dir) { return dir != nullptr && dir[0] == '/'; }

}  // namespace

std::string savePathFor(const char* xdgDataHome, const char* home) {
  namespace fs = std::filesystem;
  if (usable(xdgDataHome)) return (fs::path(xdgDataHome) / "brakkalor" / "saved_state.db").string();
  if (usable(home)) return (fs::path(home) / ".local" / "share" / "brakkalor" / "saved_state.db").string();
  return "./saved_state.db";
}

std::string cacheDirFor(const char* xdgCacheHome, const char* home) {
  namespace fs = std::filesystem;
  if (usable(xdgCacheHome)) return (fs::path(xdgCacheHome) / "brakkalor").string();
  if (usable(home)) return (fs::path(home) / ".cache" / "brakkalor").string();
  return "./brakkalor-cache";
}

std::string defaultCacheDir() { return cacheDirFor(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME")); }

std::string defaultSavePath() { return savePathFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

}  // namespace brak
