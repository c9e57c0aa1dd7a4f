// The test programs' main. They draw offscreen and open the null sound device (unless the caller
// says otherwise), and so do the game processes they start. The sound clips are made with their
// names and lengths only, as in a headless run, unless a test asks for the samples themselves
// (the sound tests, with content::makeSounds): synthesising every clip would cost each process
// that loads a level a few tens of milliseconds, and most of a second under the sanitizers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/sounds.h"

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  brak::content::setSoundSamplesWanted(false);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
