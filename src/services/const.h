// The publisher's command numbers and flags for native messages, its remote switches (which the
// server's reply may turn on) and the game's identifiers at the publisher. The identifiers and
// the server address are read from data/settings.json at start-up (loadBridgeSettings).
#pragma once

#include <string>
#include <string_view>

namespace brak {

struct Const {
  // Command numbers, the "cmd" member of a native message.
  static constexpr int NATIVE_CMD_INIT = 1;
  static constexpr int NATIVE_CMD_INIT_AD = 2;  // to native: initialise ads
  static constexpr int NATIVE_CMD_HIDE_COVER = 3;
  static constexpr int NATIVE_CMD_VIBRATE = 4;
  static constexpr int NATIVE_CMD_SHOW_MORE = 5;
  static constexpr int CMD_SHOW_VIEDO = 6;          // to native: show a rewarded video
  static constexpr int CMD_SHOW_VIEDO_FAIL = -6;    // to native: a failure callback is waiting
  static constexpr int CMD_SHOW_INTERSTITIAL = 7;   // to native: show an interstitial
  static constexpr int CMD_CLOSE_VIEDO = 8;         // from native: a rewarded video was closed
  static constexpr int CMD_CLOSE_INTERSTITIAL = 9;  // from native: an interstitial was closed
  static constexpr int CMD_SHOW_BANNER = 10;
  static constexpr int CMD_HIDE_BANNER = 11;

  // The member that carries an outcome, and its two values.
  static constexpr std::string_view FLAG = "flag";
  static constexpr std::string_view FLAG_TRUE = "1";
  static constexpr std::string_view FLAG_FALSE = "0";

  // Remote switches. Only forceToExit is read by the game (the init message's "exit").
  static inline bool adShow = false;
  static inline bool permanent_banner = false;
  static inline bool inference_status = false;
  static inline bool little_native_ad = false;
  static inline bool box_status = false;
  static inline bool table_screen = false;
  static inline int table_screen_rate = 50;
  static inline int interstitialRate = 0;
  static inline int notchHeight = 0;
  static inline bool forceToExit = false;
  static inline bool excludeForce = true;
  static inline bool autoVedio = false;

  // The game's identifiers at the publisher and its switch-state endpoint (data/settings.json).
  static inline int GAME_ID = 0;
  static inline int PLAT_ID = 0;
  static inline int VERSION_CODE = 0;
  static inline std::string SERVER_URL;

  // Puts every switch back to its initial value (a fresh start, and tests).
  static void ResetSwitches();
};

}  // namespace brak
