#!/usr/bin/env bash
# scripts/check-layers on a copy of the sources: the tree as it is passes, and each planted
# breach of the folder order fails with a line that names the file.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
expect() {  # what, wanted status (0 or 1), text the output must hold
  local what=$1 want=$2 text=$3 out got
  out=$(bash "$root/scripts/check-layers" "$work/src" 2>&1)
  got=$?
  if [ "$got" -ne "$want" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: $what: status $got (wanted $want), output:" >&2
    echo "$out" >&2
    fails=$((fails + 1))
  fi
}
fresh() { rm -rf "$work/src" && cp -r "$root/src" "$work/src"; }

fresh
expect "the tree as it is" 0 "check-layers: ok"
# A cycle: core/ is the bottom layer, run/ already includes it.
fresh
echo '#include "run/game_manager.h"' >>"$work/src/core/types.cpp"
expect "core including run" 1 "core/types.cpp"
# The other way round of a pair that once included each other.
fresh
echo '#include "shell/main_menu_controller.h"' >>"$work/src/services/sound_manager.cpp"
expect "services including shell" 1 "services/sound_manager.cpp"
fresh
echo '#include "garage/carousel.h"' >>"$work/src/autopilot/autopilot.cpp"
expect "autopilot including garage" 1 "autopilot/autopilot.cpp"
fresh
echo '#include "engine/world_impl.h"' >>"$work/src/track/spawn_manager.cpp"
expect "a game folder including the engine" 1 "track/spawn_manager.cpp"
# A new folder with no place in the order.
fresh
mkdir "$work/src/weather" && echo '#include "garage/carousel.h"' >"$work/src/weather/rain.cpp"
expect "a folder in no layer" 1 "src/weather is in no layer"
[ $fails -eq 0 ] && echo "check-layers test: ok"
exit $((fails > 0))
