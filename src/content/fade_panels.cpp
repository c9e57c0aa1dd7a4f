/*
 * Builds a hidden full-screen panel template for each car that names one, and drives its opacity
 * from an animator. registerFadePanels picks the title and colour, and buildPanel assembles the
 * object. The widget group, the animator and FadePanelCurve must share that object, because the
 * curve looks the other two up on its own object each frame before it sets the alpha.
 */
#include "content/fade_panels.h"

#include <algorithm>
#include <string>

#include "platform/animator.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/widgets.h"
#include "services/scene_fader.h"

namespace brak::content {

void FadePanelCurve::OnAfterFrame() {
  auto* anim = gameObject().get<Animator>();
  auto* group = gameObject().get<WidgetGroup>();
  if (!anim || !group) return;
  // The clamp keeps alpha within 0 to 1. At 0.125 s of the 0.5 s fade-out, t is 0.25 and alpha
  // 0.75.
  const float t = std::clamp(anim->normalizedTime(), 0.0f, 1.0f);
  if (anim->isPlaying(SceneFader::kFadeInState))
    group->alpha = t;
  else if (anim->isPlaying(SceneFader::kFadeOutState))
    group->alpha = 1 - t;
}

namespace {

Color paint(std::uint32_t rgb) {
  // Darkened, so that the car's name stands out on it.
  const auto channel = [rgb](int shift) {
    // A full 0xff becomes 0.35, so 0xff8000 gives about 0.35, 0.18 and 0.
    return static_cast<float>((rgb >> shift) & 0xff) / 255.0f * 0.35f;
  };
  return {channel(16), channel(8), channel(0), 1};
}

void buildPanel(Template& t, const std::string& title, std::uint32_t colour) {
  GameObject& root = t.root();
  root.setActive(false);
  auto& image = root.add<Image>();
  image.fill();
  image.color = paint(colour);
  image.raycastTarget = true;  // while it covers the screen, it takes the taps
  auto& group = root.add<WidgetGroup>();
  group.alpha = 0;
  auto& anim = root.add<Animator>();
  anim.states = {{std::string(SceneFader::kFadeInState), kFadeInLength, false},
                 {std::string(SceneFader::kFadeOutState), kFadeOutLength, false}};
  anim.unscaledTime = true;
  root.add<FadePanelCurve>();

  GameObject& name = root.createChild("carName");
  auto& label = name.add<Label>();
  label.text = title;
  label.fontSize = 64;
  label.sizeDelta = {900, 96};
}

}  // namespace

void registerFadePanels(SceneRegistry& /*scenes*/, TemplateLibrary& templates, const GameData& data) {
  const Catalogue& cat = data.catalogue;
  for (std::size_t i = 0; i < cat.cars.size(); ++i) {
    const LevelSettings& car = cat.cars[i];
    if (car.fadePanel.empty()) {
      logLine("car " + car.carName + " has no fade panel name");
      continue;
    }
    const std::string& title = i < cat.displayNames.size() ? cat.displayNames[i] : car.carName;
    // A car beyond the end of extras gets white, which paint turns into a dark grey.
    const std::uint32_t colour = i < cat.extras.size() ? cat.extras[i].colour : 0xffffffu;
    buildPanel(templates.add(car.fadePanel), title, colour);
  }
}

}  // namespace brak::content
