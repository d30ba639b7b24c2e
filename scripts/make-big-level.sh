#!/usr/bin/env bash
# Makes a data folder with an N x N level (default 1000) for measuring:
# open floor everywhere, the five units where the game puts them, three
# lamps, and the build's archives beside it.
#   scripts/make-big-level.sh BUILD_DIR OUT_DIR [N]
set -euo pipefail
build="$1" out="$2" n="${3:-1000}"
mkdir -p "$out"
awk -v n="$n" 'BEGIN {
  printf "size %d %d\nambient 40\n", n, n
  printf "light 20.5 20.5 120 8\nlight %d.5 %d.5 120 8\nlight %d.5 100.5 120 8\n", n / 2, n / 2, n - 100
  print "floor .  \"Floor Flagstone\" \"Floor Flagstone 2\" \"Floor Flagstone 3\""
  print "grid"
  unit["30,10"] = 1; unit["28,16"] = 2; unit["30,16"] = 3; unit["33,6"] = 4; unit["26,6"] = 5
  blank = sprintf("%" (2 * n + 1) "s", "")
  for (j = 0; j < n; j++) {
    print blank
    row = " "
    for (i = 0; i < n; i++) row = row (((i "," j) in unit) ? unit[i "," j] : ".") " "
    print row
  }
  print blank
  print "end"
}' >"$out/level.txt"
"$build/tools/levelc/levelc" "$out/level.txt" "$build/data/vornmain.res" "$out/test.map"
cp "$build/data/vornmain.res" "$build/data/demo.res" "$out/"
