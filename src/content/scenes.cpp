// Scene builders.
//
// Sections: the boot scene, the main menu.
#include "content/scenes.h"

#include "content/boot_services.h"
#include "content/cars.h"
#include "content/fade_panels.h"
#include "content/garage_scenes.h"
#include "content/levels.h"
#include "content/meshes.h"
#include "content/sounds.h"
#include "content/track.h"
#include "core/first_launch_script.h"
#include "platform/widgets.h"
#include "platform/world.h"
#include "run/sound_manager.h"
#include "services/admob_controller.h"
#include "services/ads_manager_info.h"
#include "shell/boot_loader.h"
#include "shell/gps_login.h"
#include "shell/main_menu_controller.h"
#include "shell/scene_fader.h"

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
  w.create("Boot").add<BootLoader>().firstScene = firstScene;
}

// ---- the main menu --------------------------------------------------------------------------

Label& addLabel(World& w, GameObject& parent, std::string name, std::string text, Vec2 anchor, int size) {
  GameObject& o = w.create(std::move(name), &parent);
  auto& l = o.add<Label>();
  l.text = std::move(text);
  l.fontSize = size;
  l.anchorMin = l.anchorMax = anchor;
  l.sizeDelta = {600, static_cast<float>(size) * 1.5f};
  return l;
}

void buildMainMenu(World& w, const GameData& data) {
  GameObject& canvas = w.create("Canvas");
  canvas.add<Canvas>();
  addLabel(w, canvas, "Title", "BRAKKALOR", {0.5f, 0.8f}, 72);
  Label& coinText = addLabel(w, canvas, "coinText", "0", {0.9f, 0.92f}, 40);

  buildMenuBackdrop(w, data);

  auto& reset = w.create("FirstLaunchScript").add<FirstLaunchScript>();
  reset.carsLength = data.catalogue.size();
  reset.quests = data.quests;
  reset.cars = data.catalogue.cars;

  auto& menu = w.create("MainMenuController").add<MainMenuController>();
  menu.coinText = &coinText;
  menu.soLevelSettings = &data.catalogue;
}

}  // namespace

void registerAll(SceneRegistry& scenes, TemplateLibrary& templates, const GameData& data,
                 const std::string& firstScene) {
  scenes.add(kBootScene, [firstScene](World& w) { buildBoot(w, firstScene); });
  scenes.add("MainMenu", [&data](World& w) { buildMainMenu(w, data); });
  registerGarageScenes(scenes, data);
  registerCarTemplates(scenes, templates, data);
  registerTrackTemplates(scenes, templates, data);
  registerFadePanels(scenes, templates, data);
  registerLevelScenes(scenes, templates, data);
  attachVisuals(templates, data);  // last: dresses what the registrations above left bare
}

}  // namespace brak::content
