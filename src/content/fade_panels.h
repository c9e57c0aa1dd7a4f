// Each car's fade panel: a full-screen panel in the car's colour, with an animator whose states
// "FadeIn" (covers the screen, 1 s) and "FadeOut" (uncovers it, 0.5 s) run in real seconds so
// that a paused game does not hold them. Registered as the car record's `fadePanel` template
// ("fade/<carName>"). The panel starts hidden; the fader shows it when a fade begins.
#pragma once

#include "core/catalogue.h"
#include "platform/behaviour.h"
#include "platform/scene.h"

namespace brak::content {

inline constexpr float kFadeInLength = 1.0f;   // seconds
inline constexpr float kFadeOutLength = 0.5f;  // seconds

// Turns the animator's state and progress into the panel's group alpha: the fade curve that a
// scene editor would hold in the animation clips.
class FadePanelCurve : public BehaviourOf<FadePanelCurve> {
 public:
  void OnAfterFrame() override;
};

void registerFadePanels(SceneRegistry& scenes, TemplateLibrary& templates, const GameData& data);

}  // namespace brak::content
