// brakkalor: parses the command line and runs the game.
#include <cstdio>

#include "app/game.h"
#include "app/options.h"

int main(int argc, char** argv) {
  const auto parsed = brak::parseOptions(argc, argv);
  if (parsed.exitCode >= 0) {
    std::fprintf(parsed.exitCode == 0 ? stdout : stderr, "%s\n", parsed.message.c_str());
    return parsed.exitCode;
  }
  return brak::runGame(parsed.options);
}
