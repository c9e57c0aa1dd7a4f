/*
 * Turns the settings file into a BridgeSettings whose members hold either a checked value or their
 * default. loadBridgeSettings reads the file and hands its text to parseBridgeSettings, which
 * starts from the defaults and overwrites only what passes its check. applyBridgeSettings then
 * copies the publisher's ids and the server address into Const, where the bridge's RequestServer
 * reads them, so it has to run before that request for the file to count.
 */
#include "services/bridge_settings.h"

#include <cstdint>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/data_file.h"
#include "platform/log.h"
#include "services/const.h"

namespace brak {
namespace {

constexpr float kMaxTimeoutSeconds = 120;

bool isWebAddress(const std::string& s) { return s.rfind("https://", 0) == 0 || s.rfind("http://", 0) == 0; }

}  // namespace

BridgeSettings parseBridgeSettings(const std::string& text, const std::string& name) {
  BridgeSettings s;
  if (!jsonDepthWithin(text)) {
    logLine("settings: " + name + " nests lists and objects deeper than " + std::to_string(kMaxJsonDepth) +
            " levels; using the default settings");
    return s;
  }
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    logLine("settings: " + name + " is not a JSON object; using the default settings");
    return s;
  }
  std::vector<std::string> bad;
  // An absent key keeps its default silently; only a present but unusable one is reported.
  // 2147483647 is the largest value taken, and 2147483648, 1.0 and "1" are all refused.
  auto readInt = [&](const char* key, int& out) {
    const auto it = j.find(key);
    if (it == j.end()) return;
    // An unsigned JSON number above the signed 64-bit range must not wrap into range.
    const bool fits =
        it->is_number_unsigned()
            ? it->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
            : it->is_number_integer() && it->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                  it->get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (fits)
      out = it->get<int>();
    else
      bad.emplace_back(key);
  };
  auto readUrl = [&](const char* key, std::string& out) {
    const auto it = j.find(key);
    if (it == j.end()) return;
    // Empty turns the request off: the probe then reports offline at once (deterministic runs).
    if (it->is_string() &&
        (it->get_ref<const std::string&>().empty() || isWebAddress(it->get<std::string>())))
      out = it->get<std::string>();
    else
      bad.emplace_back(key);
  };
  auto readSeconds = [&](const char* key, float& out) {
    const auto it = j.find(key);
    if (it == j.end()) return;
    // The upper limit is inclusive and zero is not allowed: 120 passes, 0 and 120.5 keep the
    // default.
    if (it->is_number() && it->get<double>() > 0 && it->get<double>() <= kMaxTimeoutSeconds)
      out = it->get<float>();
    else
      bad.emplace_back(key);
  };
  readInt("GAME_ID", s.gameId);
  readInt("PLAT_ID", s.platId);
  readInt("VERSION_CODE", s.versionCode);
  readUrl("SERVER_URL", s.serverUrl);
  readUrl("PROBE_URL", s.probeUrl);
  readUrl("LEADERBOARD_SERVER", s.leaderboardServer);
  readSeconds("PROBE_TIMEOUT_SECONDS", s.probeTimeoutSeconds);
  readSeconds("REQUEST_TIMEOUT_SECONDS", s.requestTimeoutSeconds);
  if (!bad.empty()) {
    std::string list;
    for (const auto& k : bad) list += (list.empty() ? "" : ", ") + k;
    logLine("settings: " + name + " has bad values for " + list + "; using their defaults");
  }
  return s;
}

BridgeSettings loadBridgeSettings(const std::filesystem::path& file) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is gone counts as present and
  // is refused below rather than treated as a missing file. The error-code form keeps a failed
  // lookup from throwing.
  const bool present = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
  FileText text = readDataFile(file);
  if (!text) {
    BridgeSettings s;
    // A missing file is allowed (the defaults serve); one that is there but cannot be taken is
    // a broken installation, refused like the other data files.
    if (present) s.refusal = text.error;
    logLine("settings: " + text.error + "; using the default settings");
    return s;
  }
  return parseBridgeSettings(text.text, file.string());
}

void applyBridgeSettings(const BridgeSettings& s) {
  Const::GAME_ID = s.gameId;
  Const::PLAT_ID = s.platId;
  Const::VERSION_CODE = s.versionCode;
  Const::SERVER_URL = s.serverUrl;
}

}  // namespace brak
