// The switch-state reply and the settings file: what each reply does to the switches, and how
// bad files fall back to the defaults.

#include "services/request_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "services/bridge_settings.h"
#include "services/const.h"
#include "support/log_capture.h"

namespace brak {
namespace {

// Feeds replies to ApplyServerReply and settings text or files to the settings loader, then checks
// what each leaves behind. Replies act on static switches in Const, so their outcome is read back
// as a snapshot of four flags compared as one value. Settings come back as a plain struct, and
// Const takes them over only through applyBridgeSettings. In nearly every test a log capture
// opened before the call shows whether bad input was reported, and in how many lines.
struct Switches {
  bool adShow, permanent_banner, forceToExit, autoVedio;
  friend bool operator==(const Switches&, const Switches&) = default;
};
// The values are matched to the fields by position. All four are bool, so a swapped pair would
// still compile and spoil the comparisons.
Switches now() { return {Const::adShow, Const::permanent_banner, Const::forceToExit, Const::autoVedio}; }
// Lets a failed comparison print the flags in field order, for example 1010 for adShow and
// forceToExit on.
std::ostream& operator<<(std::ostream& os, const Switches& s) {
  return os << s.adShow << s.permanent_banner << s.forceToExit << s.autoVedio;
}

// A top status of "1" turns adShow on before the data is looked at. The ids then set one switch
// each: 1002 permanent_banner, 1011 forceToExit and 1014 autoVedio. An unknown id such as 9999 is
// passed over and the reply still counts as well formed.
TEST(ServerReply, SetsTheSwitchesItNames) {
  struct Case {
    const char* reply;
    // Independent of whether a switch changed: a "0" status is well formed and changes nothing,
    // while a numeric status under 1002 is malformed yet leaves adShow on.
    bool wellFormed;
    Switches after;
  };
  const Case cases[] = {
      {R"({"gameid":"1","status":"1","data":{"1002":{"status":"1"},"1011":{"status":"1"},"1014":{"status":"1"}}})",
       true,
       {true, true, true, true}},
      {R"({"status":"1","data":{"1011":{"status":"1"}}})", true, {true, false, true, false}},
      {R"({"status":"1"})", true, {true, false, false, false}},
      {R"({"status":"1","data":{"9999":{"status":"1"}}})", true, {true, false, false, false}},
      // Status 0, or no status: nothing changes, not even from the data.
      {R"({"status":"0","data":{"1011":{"status":"1"}}})", true, {false, false, false, false}},
      {R"({"data":{"1011":{"status":"1"}}})", true, {false, false, false, false}},
      // Processing stops at the first status that is not a decimal string; earlier ones stay.
      {R"({"status":"1","data":{"1002":{"status":"1"},"1011":{"status":"yes"},"1014":{"status":"1"}}})",
       false,
       {true, true, false, false}},
      {R"({"status":"1","data":{"1002":{"status":1}}})", false, {true, false, false, false}},
      {R"({"status":"1","data":{"1002":{}}})", false, {true, false, false, false}},
      {R"({"status":"1","data":[1,2]})", false, {true, false, false, false}},
      {R"({"status":1})", false, {false, false, false, false}},
      {R"({"status":"1x"})", false, {false, false, false, false}},
      {R"({"status":"99999999999"})", false, {false, false, false, false}},
      {"<html>busy</html>", false, {false, false, false, false}},
      {R"(["status","1"])", false, {false, false, false, false}},
      {"", false, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    // The switches are static, so without this the first case, which turns all four on, would leak
    // into the next.
    Const::ResetSwitches();
    test::LogCapture log;
    EXPECT_EQ(ApplyServerReply(c.reply), c.wellFormed) << c.reply;
    EXPECT_EQ(now(), c.after) << c.reply;
    // Checked both ways: a malformed reply must be logged, and a well-formed one must not be.
    EXPECT_EQ(log.contains("RequestServer: malformed reply"), !c.wellFormed) << c.reply;
  }
}

// The switch starts on, so this tells writing "off" apart from leaving the switch alone, which the
// table above cannot do because its cases start with everything off.
TEST(ServerReply, AnOffStatusTurnsASwitchOff) {
  Const::ResetSwitches();
  Const::forceToExit = true;
  EXPECT_TRUE(ApplyServerReply(R"({"status":"1","data":{"1011":{"status":"0"}}})"));
  EXPECT_FALSE(Const::forceToExit);
}

TEST(BridgeSettingsFile, ReadsEveryMember) {
  test::LogCapture log;
  const BridgeSettings s = parseBridgeSettings(
      R"({"GAME_ID":7,"PLAT_ID":8,"VERSION_CODE":9,"SERVER_URL":"https://s.test/x",)"
      R"("PROBE_URL":"http://p.test/","PROBE_TIMEOUT_SECONDS":1.5,"REQUEST_TIMEOUT_SECONDS":4})",
      "settings.json");
  EXPECT_EQ(s.gameId, 7);
  EXPECT_EQ(s.platId, 8);
  EXPECT_EQ(s.versionCode, 9);
  EXPECT_EQ(s.serverUrl, "https://s.test/x");
  EXPECT_EQ(s.probeUrl, "http://p.test/");
  EXPECT_FLOAT_EQ(s.probeTimeoutSeconds, 1.5f);
  EXPECT_FLOAT_EQ(s.requestTimeoutSeconds, 4);
  EXPECT_TRUE(log.lines.empty());
  // Const keeps these values after the test ends. The other settings tests look only at the
  // returned struct, so they do not depend on the order in which tests run.
  applyBridgeSettings(s);
  EXPECT_EQ(Const::GAME_ID, 7);
  EXPECT_EQ(Const::PLAT_ID, 8);
  EXPECT_EQ(Const::VERSION_CODE, 9);
  EXPECT_EQ(Const::SERVER_URL, "https://s.test/x");
}

// Each member is judged alone: PLAT_ID keeps its 3 while the six bad members around it take their
// defaults. All six share one log line, checked here by the first and the last name.
TEST(BridgeSettingsFile, BadValuesFallBackOneByOneWithOneLine) {
  test::LogCapture log;
  const BridgeSettings defaults;
  const BridgeSettings s = parseBridgeSettings(
      R"({"GAME_ID":"7","PLAT_ID":3,"VERSION_CODE":1e12,"SERVER_URL":"file:///etc/passwd",)"
      R"("PROBE_URL":42,"PROBE_TIMEOUT_SECONDS":-1,"REQUEST_TIMEOUT_SECONDS":1000})",
      "settings.json");
  EXPECT_EQ(s.gameId, defaults.gameId);
  EXPECT_EQ(s.platId, 3);
  EXPECT_EQ(s.versionCode, defaults.versionCode);
  EXPECT_EQ(s.serverUrl, defaults.serverUrl);
  EXPECT_EQ(s.probeUrl, defaults.probeUrl);
  EXPECT_EQ(s.probeTimeoutSeconds, defaults.probeTimeoutSeconds);
  EXPECT_EQ(s.requestTimeoutSeconds, defaults.requestTimeoutSeconds);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("settings.json"), std::string::npos);
  EXPECT_NE(log.lines[0].find("GAME_ID"), std::string::npos);
  EXPECT_NE(log.lines[0].find("REQUEST_TIMEOUT_SECONDS"), std::string::npos);
}

// Every integer member is range-checked: a number past 64 bits must not wrap into a valid id.
TEST(BridgeSettingsFile, IntegersOutsideTheirRangeAreLoggedAndDefaulted) {
  const BridgeSettings defaults;
  // The values sit just past a limit or would wrap to a plausible number: 18446744073709551615
  // becomes -1 in a signed 64-bit integer, and 4294967295 becomes -1 when cut to 32 bits.
  // 2147483648 and -2147483649 miss the int range by one.
  for (const char* value :
       {"18446744073709551615", "9223372036854775808", "2147483648", "-2147483649", "4294967295"}) {
    test::LogCapture log;
    const BridgeSettings s =
        parseBridgeSettings(std::string(R"({"GAME_ID":)") + value + "}", "settings.json");
    EXPECT_EQ(s.gameId, defaults.gameId) << value;
    ASSERT_EQ(log.lines.size(), 1u) << value;
    EXPECT_NE(log.lines[0].find("GAME_ID"), std::string::npos) << log.lines[0];
  }
  test::LogCapture log;
  const BridgeSettings edge =
      parseBridgeSettings(R"({"GAME_ID":2147483647,"PLAT_ID":-2147483648})", "settings.json");
  EXPECT_EQ(edge.gameId, 2147483647);
  // 2147483648 does not fit an int, so the literal has a wider type before the minus applies. The
  // comparison is still by value.
  EXPECT_EQ(edge.platId, -2147483648);
  EXPECT_TRUE(log.lines.empty());
}

// The nesting is 100000 deep against a limit of 64. The whole text is given up, so even the
// GAME_ID of 5 that stands before the nested part is not kept.
TEST(BridgeSettingsFile, DeepNestingGivesTheDefaultsAndOneLine) {
  test::LogCapture log;
  const BridgeSettings s = parseBridgeSettings(
      R"({"GAME_ID":5,"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}", "settings.json");
  EXPECT_EQ(s.gameId, BridgeSettings{}.gameId);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("deeper than 64"), std::string::npos) << log.lines[0];
}

TEST(BridgeSettingsFile, EmptyAddressesTurnRequestsOff) {
  test::LogCapture log;
  const BridgeSettings s = parseBridgeSettings(R"({"SERVER_URL":"","PROBE_URL":""})", "settings.json");
  EXPECT_TRUE(s.serverUrl.empty());
  EXPECT_TRUE(s.probeUrl.empty());
  EXPECT_TRUE(log.lines.empty());
}

TEST(BridgeSettingsFile, BrokenOrMissingFileGivesDefaultsAndOneLineNamingIt) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("brakkalor-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto broken = dir / "settings.json";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is loaded.
  std::ofstream(broken) << "{\"GAME_ID\": 3,";
  for (const auto& file : {broken, dir / "absent.json"}) {
    test::LogCapture log;
    const BridgeSettings s = loadBridgeSettings(file);
    // The broken file does contain a readable GAME_ID of 3. Getting 0 shows that nothing is kept
    // from a file that fails to parse.
    EXPECT_EQ(s.gameId, 0);
    EXPECT_EQ(s.probeUrl, BridgeSettings{}.probeUrl);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(file.filename().string()), std::string::npos) << log.lines[0];
  }
  std::filesystem::remove_all(dir);
}

TEST(BridgeSettingsFile, TheShippedFileIsValid) {
  test::LogCapture log;
  const BridgeSettings s = loadBridgeSettings(std::filesystem::path(BRAKKALOR_DATA) / "settings.json");
  // The message is evaluated only when the check fails, and then there is at least one line to
  // index.
  EXPECT_TRUE(log.lines.empty()) << log.lines[0];
  EXPECT_EQ(s.serverUrl.rfind("https://", 0), 0u);
  EXPECT_EQ(s.probeUrl.rfind("https://", 0), 0u);
}

}  // namespace
}  // namespace brak
