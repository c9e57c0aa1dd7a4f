// Where the game keeps its files when no path is given. The saved state: the user's XDG data
// folder, $XDG_DATA_HOME/brakkalor/saved_state.db, else $HOME/.local/share/brakkalor/saved_state.db.
#pragma once

#include <string>

namespace brak {

// Reads XDG_DATA_HOME and HOME from the environment.
std::string defaultSavePath();

// The same rule with the two variables passed in, nullptr meaning unset. A value that is empty
// or not an absolute path counts as unset (XDG asks for relative paths to be ignored, and a
// relative HOME would make the save move with the working folder). With neither usable the
// save sits in the working folder as "./saved_state.db".
std::string savePathFor(const char* xdgDataHome, const char* home);

// The folder for files the game can make again (the synthesised sounds):
// $XDG_CACHE_HOME/brakkalor, else $HOME/.cache/brakkalor, by the same rule for unusable values;
// with neither, "./brakkalor-cache".
std::string defaultCacheDir();
std::string cacheDirFor(const char* xdgCacheHome, const char* home);

}  // namespace brak
