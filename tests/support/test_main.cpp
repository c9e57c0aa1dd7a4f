// The test programs' main. Test processes play no sound: the clips are made with their names and
// lengths only, as in a headless run, unless a test asks for the samples themselves (the sound
// tests, with content::makeSounds). Synthesising every clip would otherwise cost each process
// that loads a level a few tens of milliseconds, and most of a second under the sanitizers.
#include <gtest/gtest.h>

#include "content/sounds.h"

int main(int argc, char** argv) {
  brak::content::setSoundSamplesWanted(false);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
