// Scene builders.
//
// Sections: the boot scene, registration.
#include "content/scenes.h"

#include "car/car_controller.h"
#include "content/boot_services.h"
#include "content/cars.h"
#include "content/fade_panels.h"
#include "content/garage_scenes.h"
#include "content/levels.h"
#include "content/main_menu.h"
#include "content/meshes.h"
#include "content/settings_scenes.h"
#include "content/sounds.h"
#include "content/track.h"
#include "core/accessibility.h"
#include "core/first_launch_script.h"
#include "platform/widgets.h"
#include "platform/world.h"
#include "services/admob_controller.h"
#include "services/ads_manager_info.h"
#include "services/key_bindings.h"
#include "services/scene_fader.h"
#include "services/sound_manager.h"
#include "shell/boot_loader.h"
#include "shell/gps_login.h"
#include "shell/window_mode.h"

namespace brak::content {
namespace {

// ---- the boot scene -------------------------------------------------------------------------

void buildBoot(World& w, const std::string& firstScene) {
  const SoundBank& bank = sounds();
  createSoundManager(
      w, {&bank.crashClip, bank.engineClips(), bank.engineLoops(), bank.exhaustPops(), bank.cackles()});
  createSceneFader(w);
  w.create("GPSLogin").add<GPSLogin>();
  w.create("AdsManagerInfo").add<AdsManagerInfo>();
  w.create("AdmobController").add<AdmobController>();
  w.create("FullscreenKey").add<FullscreenKey>();
  w.create("Boot").add<BootLoader>().firstScene = firstScene;
  // The keyboard answers the player's bindings from the first scene on, and its steering keys
  // (a gamepad's too) hold the car's steering buttons.
  loadKeyBindings(w.store(), w.input().bindings());
  nameCarSteering(w.input());
}

}  // namespace

namespace {
// Larger text reaches every label, those kept across scenes too: the scale is read from the save
// as each scene is built.
SceneBuilder withTextSize(SceneBuilder build) {
  return [build = std::move(build)](World& w) {
    applyTextSize(w.store());
    build(w);
  };
}
}  // namespace

void registerScenes(SceneRegistry& scenes, TemplateLibrary& templates, const GameData& data) {
  registerMenuScenes(scenes, data);
  registerGarageScenes(scenes, data);
  registerCarTemplates(scenes, templates, data);
  registerTrackTemplates(scenes, templates, data);
  registerFadePanels(scenes, templates, data);
  registerLevelScenes(scenes, templates, data);
  registerSettingsScenes(scenes, data);
  attachVisuals(templates, data);  // last: dresses what the registrations above left bare
  for (const std::string& name : scenes.names()) scenes.add(name, withTextSize(*scenes.find(name)));
}

void registerBootScene(SceneRegistry& scenes, const std::string& firstScene) {
  scenes.add(kBootScene, withTextSize([firstScene](World& w) { buildBoot(w, firstScene); }));
}

void registerAll(SceneRegistry& scenes, TemplateLibrary& templates, const GameData& data,
                 const std::string& firstScene) {
  registerScenes(scenes, templates, data);
  registerBootScene(scenes, firstScene);
}

}  // namespace brak::content
