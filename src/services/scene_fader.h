// The persistent scene fader, and every scene change of the game.
//
// SceneFader covers the screen with the driven car's fade panel, loads a level and uncovers the
// screen again, all in real seconds so that a paused game (time scale 0) does not stretch it.
// A persistent singleton: a later copy destroys itself at once, so the first one stays.
//
// The scene-change table names every change by what triggers it and says how it goes: loaded
// directly, loaded in the background behind the caller's loading panel, or through the fader.
// Screens call ChangeScene with their change and let the table decide.
//
// Sections: SceneFader, the scene-change table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/animator.h"
#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/singleton.h"

namespace brak {

class World;

// ---- SceneFader -----------------------------------------------------------------------------

class SceneFader : public BehaviourOf<SceneFader> {
 public:
  static inline Ref<SceneFader> instance;

  // Editor value: the full-screen interface layer whose first child is the current fade panel.
  GameObject* fadeCanvas = nullptr;
  // The animator of the fade panel copy under fadeCanvas; empty between fades.
  Ref<Animator> fadeAnim;

  // Animator states of every fade panel template: covering and uncovering the screen.
  static constexpr std::string_view kFadeInState = "FadeIn";
  static constexpr std::string_view kFadeOutState = "FadeOut";

  // Replaces the fade panel by a copy of `fadePanel` (a car's "fade/<carName>" template).
  // A null or unknown template logs one line and leaves no panel.
  void SetUpAnimator(const Template* fadePanel);
  void SetUpAnimator(std::string_view fadePanelTemplate);

  // Starts FadeInAnimation on the fader itself, so that it runs on through the scene load.
  void FadeIn(std::string levelName, float time);
  // Covers the screen, waits `time` real seconds, loads `levelName` directly, then starts
  // FadeOutAnimation(time * 0.5).
  Sequence FadeInAnimation(std::string levelName, float time);
  // Starts FadeOutAnimation on the fader.
  void FadeOut(float time);
  // Uncovers the screen, waits `time` real seconds and destroys the fade panel copy it
  // uncovered (a panel handed over by SetUpAnimator meanwhile stays for the next fade).
  Sequence FadeOutAnimation(float time);

  void OnCreate() override;
  void OnRemap(const RefMap& map) override;
};

// ---- the scene-change table -----------------------------------------------------------------

// How a scene change goes.
enum class SceneChangeWay : std::uint8_t {
  Direct,      // the scene is replaced at the end of the frame, no loading panel
  Background,  // loads while the old scene runs on, with the caller's loading panel shown
  Fade,        // through SceneFader: covered, loaded directly, uncovered
};

// Every scene change, by its trigger.
enum class SceneChange : std::uint8_t {
  MainMenuButton,             // main menu: cars, roulette or settings button -> that menu
  MainMenuDailyReward,        // main menu: end of the daily reward count-up -> "Roulette"
  MainMenuStart,              // main menu: start button -> a level of the current car
  CarsBack,                   // carousel: back button or key -> "MainMenu"
  CarsPlay,                   // carousel: play -> a level of the selected car
  RouletteBack,               // roulette: back button or key -> "MainMenu"
  RouletteWon,                // roulette: the strip reaches its target -> "RouletteNewCar"
  NewCarBack,                 // new-car reveal: back button or key -> "Roulette"
  NewCarPlay,                 // new-car reveal: play -> a level of the won car
  LevelBackKey,               // level: back key while paused -> "MainMenu"
  LevelMenuButton,            // level: menu button -> "MainMenu"
  LevelRestart,               // level: restart, or random car and level -> a level
  LevelWinNewCar,             // level: win-a-new-car button -> "Roulette"
  LevelFirstFreeGift,         // level: first free gift collected -> "Roulette"
  LevelMenuPage,              // level: cars or settings button -> "Cars" or "Settings"
  LevelTempCarAccepted,       // level: a temporary gift car accepted -> a level of that car
  LevelTempCarEndBackground,  // level: end of a temporary gift car, by its OK button -> "Cars"
  LevelTempCarEndDirect,      // level: end of a temporary gift car, by "later" -> "Cars"
  SettingsBack,               // settings: back -> "MainMenu"
  SettingsCredits,            // settings: credits button -> "Credits"
  CreditsBack,                // credits: back -> "Settings"
  SettingsControls,           // settings: controls button -> "Controls"
  ControlsBack,               // controls: back -> "Settings"
  SettingsAccessibility,      // settings: accessibility button -> "Accessibility"
  AccessibilityBack,          // accessibility: back -> "Settings"
};

// Which scenes a change may lead to when the caller names it.
enum class SceneTarget : std::uint8_t {
  Fixed,      // the rule's own scene
  Level,      // any Levels name
  MenuPage,   // "Cars", "Roulette" or "Settings"
  LevelPage,  // "Cars" or "Settings"
};

struct SceneChangeRule {
  SceneChange change;
  std::string_view to;  // the scene, for SceneTarget::Fixed
  SceneTarget target;
  SceneChangeWay way;
  float seconds;  // Fade: the fade time; Background: real seconds to wait before loading
};

inline constexpr std::array<SceneChangeRule, 25> kSceneChanges = {{
    {SceneChange::MainMenuButton, "", SceneTarget::MenuPage, SceneChangeWay::Background, 0.1f},
    {SceneChange::MainMenuDailyReward, "Roulette", SceneTarget::Fixed, SceneChangeWay::Background, 0.1f},
    {SceneChange::MainMenuStart, "", SceneTarget::Level, SceneChangeWay::Fade, 1},
    {SceneChange::CarsBack, "MainMenu", SceneTarget::Fixed, SceneChangeWay::Background, 0},
    {SceneChange::CarsPlay, "", SceneTarget::Level, SceneChangeWay::Fade, 1},
    {SceneChange::RouletteBack, "MainMenu", SceneTarget::Fixed, SceneChangeWay::Background, 0},
    {SceneChange::RouletteWon, "RouletteNewCar", SceneTarget::Fixed, SceneChangeWay::Direct, 0},
    {SceneChange::NewCarBack, "Roulette", SceneTarget::Fixed, SceneChangeWay::Direct, 0},
    {SceneChange::NewCarPlay, "", SceneTarget::Level, SceneChangeWay::Fade, 1},
    {SceneChange::LevelBackKey, "MainMenu", SceneTarget::Fixed, SceneChangeWay::Background, 0},
    {SceneChange::LevelMenuButton, "MainMenu", SceneTarget::Fixed, SceneChangeWay::Direct, 0},
    {SceneChange::LevelRestart, "", SceneTarget::Level, SceneChangeWay::Fade, 1},
    {SceneChange::LevelWinNewCar, "Roulette", SceneTarget::Fixed, SceneChangeWay::Direct, 0},
    {SceneChange::LevelFirstFreeGift, "Roulette", SceneTarget::Fixed, SceneChangeWay::Direct, 0},
    {SceneChange::LevelMenuPage, "", SceneTarget::LevelPage, SceneChangeWay::Background, 0},
    {SceneChange::LevelTempCarAccepted, "", SceneTarget::Level, SceneChangeWay::Fade, 2},
    {SceneChange::LevelTempCarEndBackground, "Cars", SceneTarget::Fixed, SceneChangeWay::Background, 0},
    {SceneChange::LevelTempCarEndDirect, "Cars", SceneTarget::Fixed, SceneChangeWay::Direct, 0},
    {SceneChange::SettingsBack, "MainMenu", SceneTarget::Fixed, SceneChangeWay::Background, 0},
    {SceneChange::SettingsCredits, "Credits", SceneTarget::Fixed, SceneChangeWay::Background, 0},
    {SceneChange::CreditsBack, "Settings", SceneTarget::Fixed, SceneChangeWay::Background, 0},
    {SceneChange::SettingsControls, "Controls", SceneTarget::Fixed, SceneChangeWay::Background, 0},
    {SceneChange::ControlsBack, "Settings", SceneTarget::Fixed, SceneChangeWay::Background, 0},
    {SceneChange::SettingsAccessibility, "Accessibility", SceneTarget::Fixed, SceneChangeWay::Background, 0},
    {SceneChange::AccessibilityBack, "Settings", SceneTarget::Fixed, SceneChangeWay::Background, 0},
}};

const SceneChangeRule& sceneChangeRule(SceneChange change);

// The scene a change leads to: the rule's own, or `scene` when the rule lets the caller name
// it and `scene` is one it allows. Empty when the change cannot go to `scene`.
std::string_view sceneChangeTarget(SceneChange change, std::string_view scene = {});

// Makes the change now, the way the table says. Direct: the scene is replaced at the end of the
// frame. Background: `loadingPanel` (may be null) is shown and the scene loads in the background
// (a rule's delay is the caller's to wait, see ChangeSceneAfterDelay). Fade: SceneFader::instance
// fades into the scene; the caller has handed it the car's fade panel with SetUpAnimator first.
// With no fader, the scene loads directly. A scene the change cannot lead to logs one line and
// changes nothing. Returns whether a change started.
bool ChangeScene(World& world, SceneChange change, std::string_view scene = {},
                 GameObject* loadingPanel = nullptr);

// Waits the rule's delay in real seconds, then ChangeScene. Start it on the calling screen.
Sequence ChangeSceneAfterDelay(World& world, SceneChange change, std::string scene = {},
                               GameObject* loadingPanel = nullptr);

}  // namespace brak
