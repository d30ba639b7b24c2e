#!/usr/bin/env bash
# The long run of the level tests: every shipped level and 200 random
# dungeons (sizes 30..120, 2..4 sides) played by computers to a winner under
# both rule sets, and the checks of 1000 dungeons; then the most turns any
# game took (the README's bound is tests/support/level_play.h's TurnBound).
#   scripts/level-games.sh [BUILD_DIR]    (default build)
set -euo pipefail
build=${1:-build}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
VORN_DUNGEON_GAMES=${VORN_DUNGEON_GAMES:-200} VORN_DUNGEON_SEEDS=${VORN_DUNGEON_SEEDS:-1000} VORN_LEVEL_REPORT=1 \
  "$build/tests/vorn_tests" --gtest_filter='LevelGames.*:Dungeons.*' | tee "$log" | grep -E '^\[  |FAILED|Failure' || true
grep -E '^/.*\.map, ' "$log" || true
games=$(grep -c ' wins after ' "$log" || true)
for rules in free tactics; do
  grep "^dungeon:.*, $rules rules: .* wins after " "$log" | grep -o 'after [0-9]*' | awk '{print $2}' | sort -n |
    awk -v r="$rules" '{t[NR] = $1} END {if (NR) printf "%d dungeon games, %s rules: median %d turns, the longest %d\n",
      NR, r, t[int((NR + 1) / 2)], t[NR]}'
done
most=$(grep -o 'wins after [0-9]*' "$log" | awk '{print $3}' | sort -n | tail -1)
echo "$games games, the longest $most turns"
grep -q '^\[  PASSED  \]' "$log" && ! grep -q FAILED "$log"
