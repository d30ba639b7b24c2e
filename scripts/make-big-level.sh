#!/usr/bin/env bash
# Makes a data folder with an N x N level (default 1000) for measuring:
# open floor everywhere, two sides of five units near the start view, three
# lamps, and the build's archives beside it.
#   scripts/make-big-level.sh BUILD_DIR OUT_DIR [N]
set -euo pipefail
build="$1" out="$2" n="${3:-1000}"
mkdir -p "$out"
awk -v n="$n" 'BEGIN {
  printf "size %d %d\nambient 40\n", n, n
  printf "light 20.5 20.5 120 8\nlight %d.5 %d.5 120 8\nlight %d.5 100.5 120 8\n", n / 2, n / 2, n - 100
  print "floor .  \"Floor Flagstone\" \"Floor Flagstone 2\" \"Floor Flagstone 3\""
  print "side \"Side 1\"\nside \"Side 2\""
  print "unit 1 30 10 \"Olaf\" \"Foto 2\" \"Hero 1\" side=1 dir=S"
  print "unit 2 28 16 \"Warrior\" \"Foto 1\" \"Hero 2\" side=1 dir=E"
  print "unit 3 30 16 \"Knight\" \"Foto 2\" \"Hero 3\" side=1 dir=N"
  print "unit 4 33 6 \"Bad Olaf1\" \"Foto 2\" \"Hero 1\" side=2 dir=S"
  print "unit 5 26 6 \"Bad Olaf2\" \"Foto 2\" \"Hero 1\" side=2 dir=S"
  print "view 700 800"
  print "grid"
  blank = sprintf("%" (2 * n + 1) "s", "")
  for (j = 0; j < n; j++) {
    print blank
    row = " "
    for (i = 0; i < n; i++) row = row ". "
    print row
  }
  print blank
  print "end"
}' >"$out/level.txt"
"$build/tools/levelc/levelc" "$out/level.txt" "$build/data/vornmain.res" "$out/test.map"
cp "$build/data/vornmain.res" "$build/data/demo.res" "$out/"
