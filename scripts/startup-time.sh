#!/usr/bin/env bash
# Whole-process start-up time: the median wall time of N runs (default 20)
# of `vorn -C DIR --headless --frames 0` (start-up, no frame, shut-down),
# with any further arguments passed on (as --level dungeon:1:120:2).
#   scripts/startup-time.sh VORN DIR [N [ARGS...]]
set -euo pipefail
vorn="$1" dir="$2" runs="${3:-20}"
shift $(($# < 3 ? $# : 3))
times=()
for ((k = 0; k < runs; k++)); do
  start=$EPOCHREALTIME
  "$vorn" -C "$dir" --headless --frames 0 "$@" >/dev/null 2>&1
  end=$EPOCHREALTIME
  times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", (e - s) * 1000 }')")
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END {
  m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
  printf "median %.1f ms of %d runs (min %.1f, max %.1f)\n", m, NR, t[1], t[NR] }'
