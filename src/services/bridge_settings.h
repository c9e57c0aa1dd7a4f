// What data/settings.json holds for the publisher bridge and the web back end: the game's ids
// at the publisher, the switch-state endpoint, the connectivity probe's address and time-outs.
//
//   {"GAME_ID": 1, "PLAT_ID": 1, "VERSION_CODE": 1, "SERVER_URL": "https://...",
//    "PROBE_URL": "https://...", "PROBE_TIMEOUT_SECONDS": 3, "REQUEST_TIMEOUT_SECONDS": 10,
//    "LEADERBOARD_SERVER": ""}
//
// LEADERBOARD_SERVER names the online leaderboards' server (docs/server.md), empty for none. With
// a server the connectivity probe asks its health path; without one the probe is answered without
// a request unless PROBE_URL names a host on this machine (CurlWeb::Config::sendProbe).
// An empty PROBE_URL or SERVER_URL turns that request off (the probe reports offline at once).
// A missing or broken file, or a member of the wrong type or out of range, gives one log line
// naming the file and the defaults for what could not be read; the game goes on.
#pragma once

#include <filesystem>
#include <string>

namespace brak {

struct BridgeSettings {
  int gameId = 0;
  int platId = 0;
  int versionCode = 0;
  std::string serverUrl;  // empty: RequestServer logs and sends nothing
  std::string probeUrl = "https://www.gstatic.com/generate_204";
  std::string leaderboardServer;     // empty: no online leaderboards
  float probeTimeoutSeconds = 3;     // whole probe, real seconds
  float requestTimeoutSeconds = 10;  // whole form post, real seconds
  // Not empty when the file is there but was refused (a device, a FIFO, a folder, too large):
  // "PATH: why". The game stops on it as on any broken data file.
  std::string refusal;
};

BridgeSettings loadBridgeSettings(const std::filesystem::path& file);
// Parses the text of a settings file; `name` is used in the log line.
BridgeSettings parseBridgeSettings(const std::string& text, const std::string& name);

// Copies the publisher ids and the server address into Const.
void applyBridgeSettings(const BridgeSettings& s);

}  // namespace brak
