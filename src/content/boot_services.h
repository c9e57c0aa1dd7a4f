// The persistent sound manager and scene fader as the boot scene holds them: the objects, their
// outputs and layers, and the editor values the behaviours expect.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/world.h"
#include "services/scene_fader.h"
#include "services/sound_manager.h"

namespace brak::content {

// The sound manager's clips (editor values).
struct SoundManagerClips {
  const AudioClip* crashClip = nullptr;
  std::vector<const AudioClip*> carEngineClips;  // by EngineType
  std::vector<const AudioClip*> carEngineLoop;   // by EngineType
  std::vector<const AudioClip*> exhaust;
  std::vector<const AudioClip*> gooseCackles;
};

// "SoundManager" with its four outputs as children, named after the fields that hold them.
SoundManager& createSoundManager(World& w, const SoundManagerClips& clips);

// "SceneFader" with its full-screen "fadeCanvas" layer (drawn over every scene) as a child, so
// that the layer survives scene loads with the fader.
SceneFader& createSceneFader(World& w);

// "SaveNotice": a line along the bottom of the screen, over every scene, that hides itself after
// a few seconds. For a session whose save file cannot be written.
void showSaveNotice(World& w);

}  // namespace brak::content
