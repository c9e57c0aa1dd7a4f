// The scene fader and the scene-change table.
//
// Sections: SceneFader, the scene-change table.
#include "services/scene_fader.h"

#include <cmath>
#include <string>

#include "core/types.h"
#include "platform/log.h"
#include "platform/widgets.h"
#include "platform/world.h"

namespace brak {

// ---- SceneFader -----------------------------------------------------------------------------

void SceneFader::OnCreate() { claimPersistentInstance(instance, this); }

void SceneFader::OnRemap(const RefMap& map) { map(fadeCanvas); }

void SceneFader::SetUpAnimator(const Template* fadePanel) {
  if (!fadeCanvas) {
    logLine("SceneFader: no fade canvas");
    return;
  }
  // The old panel goes at the end of the frame; until then it is still a child, already hidden
  // to the game, so a second call in the same frame looks past it.
  for (std::size_t i = 0; i < fadeCanvas->childCount(); ++i) {
    GameObject& old = fadeCanvas->childAt(i);
    if (old.isDestroyed()) continue;
    old.destroy();
    break;
  }
  fadeAnim.reset();
  if (!fadePanel) {
    logLine("SceneFader: no fade panel template");
    return;
  }
  GameObject& copy = world().instantiate(*fadePanel, transform().position(), Quat{}, fadeCanvas);
  // Stretch over the layer exactly as the template does.
  const Widget* from = fadePanel->root().get<Widget>();
  if (Widget* to = copy.get<Widget>(); from && to) {
    to->anchorMin = from->anchorMin;
    to->anchorMax = from->anchorMax;
    to->pivot = from->pivot;
    to->anchoredPosition = from->anchoredPosition;
    to->sizeDelta = from->sizeDelta;
  }
  if (Animator* a = copy.getInChildren<Animator>(true))
    fadeAnim = Ref<Animator>(a);
  else
    logLine("SceneFader: fade panel " + fadePanel->name() + " has no animator");
}

void SceneFader::SetUpAnimator(std::string_view fadePanelTemplate) {
  const Template* t = world().findTemplate(fadePanelTemplate);
  if (!t) logLine("SceneFader: unknown fade panel " + std::string(fadePanelTemplate));
  SetUpAnimator(t);
}

void SceneFader::FadeIn(std::string levelName, float time) {
  start(FadeInAnimation(std::move(levelName), time));
}

void SceneFader::FadeOut(float time) { start(FadeOutAnimation(time)); }

namespace {
// Fade times come from code, but a NaN wait would never end and a negative one means nothing.
float fadeTime(float time) {
  if (std::isfinite(time) && time >= 0) return time;
  logLine("SceneFader: bad fade time, fading at once");
  return 0;
}
}  // namespace

Sequence SceneFader::FadeInAnimation(std::string levelName, float time) {
  time = fadeTime(time);
  if (Animator* a = fadeAnim.get()) {
    a->gameObject().setActive(true);
    a->Play(kFadeInState);
  } else {
    logLine("SceneFader: fading into " + levelName + " without a fade panel");
  }
  co_await Wait::RealSeconds(time);
  world().loadScene(levelName);
  start(FadeOutAnimation(time * 0.5f));
}

Sequence SceneFader::FadeOutAnimation(float time) {
  time = fadeTime(time);
  // The panel this fade uncovers; a panel handed over meanwhile is kept for the next fade.
  Ref<Animator> panel = fadeAnim;
  if (Animator* a = panel.get()) a->Play(kFadeOutState);
  co_await Wait::RealSeconds(time);
  if (Animator* a = panel.get()) a->gameObject().destroy();
  if (fadeAnim.get() == panel.get()) fadeAnim.reset();
}

// ---- the scene-change table -----------------------------------------------------------------

const SceneChangeRule& sceneChangeRule(SceneChange change) {
  for (const auto& r : kSceneChanges)
    if (r.change == change) return r;
  // Every enumerator has a row (checked by the tests); this is only reached on a bad cast.
  return kSceneChanges.front();
}

std::string_view sceneChangeTarget(SceneChange change, std::string_view scene) {
  const SceneChangeRule& r = sceneChangeRule(change);
  const auto isMenu = [&](Menus m) { return scene == menuName(m); };
  switch (r.target) {
    case SceneTarget::Fixed:
      return scene.empty() || scene == r.to ? r.to : std::string_view{};
    case SceneTarget::Level:
      return levelFromName(scene) ? scene : std::string_view{};
    case SceneTarget::MenuPage:
      return isMenu(Menus::Cars) || isMenu(Menus::Roulette) || isMenu(Menus::Settings) ? scene
                                                                                       : std::string_view{};
    case SceneTarget::LevelPage:
      return isMenu(Menus::Cars) || isMenu(Menus::Settings) ? scene : std::string_view{};
  }
  return {};
}

bool ChangeScene(World& world, SceneChange change, std::string_view scene, GameObject* loadingPanel) {
  const SceneChangeRule& r = sceneChangeRule(change);
  const std::string_view to = sceneChangeTarget(change, scene);
  if (to.empty()) {
    logLine("scene change to \"" + std::string(scene) + "\" is not one this screen makes");
    return false;
  }
  switch (r.way) {
    case SceneChangeWay::Direct:
      world.loadScene(to);
      return true;
    case SceneChangeWay::Background:
      if (loadingPanel) loadingPanel->setActive(true);
      world.loadSceneInBackground(to);
      return true;
    case SceneChangeWay::Fade:
      if (SceneFader* f = SceneFader::instance.get()) {
        f->FadeIn(std::string(to), r.seconds);
      } else {
        logLine("no scene fader: loading " + std::string(to) + " directly");
        world.loadScene(to);
      }
      return true;
  }
  return false;
}

Sequence ChangeSceneAfterDelay(World& world, SceneChange change, std::string scene,
                               GameObject* loadingPanel) {
  Ref<GameObject> panel(loadingPanel);
  co_await Wait::RealSeconds(sceneChangeRule(change).seconds);
  ChangeScene(world, change, scene, panel.get());
}

}  // namespace brak
