#include "content/boot_services.h"

#include "platform/widgets.h"
#include "shell/save_notice.h"

namespace brak::content {

namespace {
constexpr int kFadeCanvasOrder = 1000;  // above every scene's interface

AudioOutput& addOutput(World& w, GameObject& parent, const char* name, bool loop) {
  auto& out = w.create(name, &parent).add<AudioOutput>();
  out.setLoop(loop);
  return out;
}
}  // namespace

SoundManager& createSoundManager(World& w, const SoundManagerClips& clips) {
  GameObject& o = w.create("SoundManager");
  // The outputs first, so that the manager finds them when it is created (and mutes them).
  AudioOutput& crash = addOutput(w, o, "crashSound", false);
  AudioOutput& music = addOutput(w, o, "carSound", true);
  AudioOutput& buttons = addOutput(w, o, "buttonSource", false);
  AudioOutput& engine = addOutput(w, o, "carEngine", true);
  // Filled before it joins the world, so that its creation sees every editor value even when
  // it is created outside a scene build.
  SoundManager proto;
  proto.crashSound = &crash;
  proto.carSound = &music;
  proto.buttonSource = &buttons;
  proto.carEngine = &engine;
  proto.crashClip = clips.crashClip;
  proto.carEngineClips = clips.carEngineClips;
  proto.carEngineLoop = clips.carEngineLoop;
  proto.exhaust = clips.exhaust;
  proto.gooseCackles = clips.gooseCackles;
  auto& m = o.add<SoundManager>(proto);
  return m;
}

SceneFader& createSceneFader(World& w) {
  GameObject& o = w.create("SceneFader");
  GameObject& canvas = w.create("fadeCanvas", &o);
  canvas.add<Canvas>().sortingOrder = kFadeCanvasOrder;
  SceneFader proto;
  proto.fadeCanvas = &canvas;
  return o.add<SceneFader>(proto);
}

void showSaveNotice(World& w) {
  GameObject& o = w.create("SaveNotice");
  o.add<Canvas>().sortingOrder = kFadeCanvasOrder + 1;
  GameObject& panel = w.create("noticePanel", &o);
  auto& back = panel.add<Image>();
  back.color = Color{0, 0, 0, 0.7f};
  back.anchorMin = {0, 0};  // along the bottom edge, clear of the menus' and the run's counters
  back.anchorMax = {1, 0};
  back.pivot = {0.5f, 0};
  back.sizeDelta = {0, 56};
  auto& text = w.create("noticeText", &panel).add<Label>();
  text.fill();
  text.text = SaveNotice::kText;
  text.fontSize = 28;
  SaveNotice proto;
  proto.noticePanel = &panel;
  o.add<SaveNotice>(proto);
}

}  // namespace brak::content
