// The run controller's calls into the persistent services of other subsystems: the sound manager,
// the scene fader, the publisher bridge and the connectivity probe's web service. Each is one
// function here so that the run's code reads as the operations it asks for, and each copes with
// the service being absent (a test world, a scene entered without the boot scene).
#pragma once

#include <string>
#include <string_view>

#include "platform/owned_callback.h"
#include "platform/sequence.h"

namespace brak {

class World;
struct AudioClip;

namespace runlink {

// Sound manager.
void PlayButtonSound(const AudioClip* clip);  // one-shot source
void PlayCarSound(const AudioClip* clip);     // level music
void CarAccelerateSound();                    // engine sound loop
void PauseCarSound();
void ResumeCarSound();
void PauseEngineSound();
void ResumeEngineSound();
void StopEngineSound();
void PlayCrashSound();
void PlayExhaustSound();
void PlayGooseCackle();
// The player's mute setting ("Mute", the Settings page's switch): flips it, saved at once; and
// whether every sound is muted now (false without a sound manager).
void ToggleMute();
bool IsMute();

// Scene fader: hands it a car's fade panel template, then fades out, loads `levelName` and fades
// back in (a restart takes 1 s, an accepted lent car 2 s). Without a fader the level is loaded
// at once.
void FadeIntoLevel(World& world, std::string_view fadePanel, std::string_view levelName,
                   bool lentCar = false);

// Publisher bridge: asks the native layer for an interstitial named `name`; its completion does
// nothing for the run.
void AddInsertScreenAds(std::string_view name);
// Asks for a rewarded video; `onWatched` runs only when it was watched to the end, and only while
// the behaviour that owns it is still there (the answer may come after a restart).
void PlayAdsVideo(OwnedAction onWatched);

// Connectivity probe: true when the probe address answered without an error; false with no web
// service, offline, or on any failure. Runs across frames.
Sequence ProbeInternet(World& world, bool& result, bool& done);

}  // namespace runlink
}  // namespace brak
