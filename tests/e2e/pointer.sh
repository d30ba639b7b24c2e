#!/usr/bin/env bash
# The game cursor under an absolutely placed system pointer, in a real X
# server (Xvfb): `xdotool mousemove` to window points (what a remote desktop
# or a tablet does too) puts the game cursor on the frame pixel under the
# pointer, at scale 1 in a window with black bars around the picture and at
# scale 2, where relative motion then goes on from the pointer's place inside
# that pixel. Each session's recording, replayed headless, gives the same
# frames bit for bit. The recording (written frame by frame) is how the test
# sees where the game's cursor is.
# Arguments: the game, its data folder.
set -u
vorn="$(readlink -f "$1")"
data="$(cd "$2" && pwd)"
missing=""
for tool in Xvfb xdotool xdpyinfo; do command -v "$tool" >/dev/null || missing="$missing $tool"; done
[ -z "$missing" ] || { echo "missing:$missing (packages xvfb xdotool x11-utils): skipped"; exit 77; }

work="$(mktemp -d)"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
xvfb_session 161 190 1600x1200x24
fail() {
  echo "FAIL (scale $scale): $*"
  echo "--- stderr"; grep -v "was not written: the run ended before that frame$" "$dir/stderr" 2>/dev/null
  echo "--- end of the recording"; tail -n 15 "$rec" 2>/dev/null
  exit 1
}
find_window() { win="$(xdotool search --name '^Vorn demo$' 2>/dev/null | head -n 1)"; [ -n "$win" ] || game_gone; }
geometry_is() { [ "$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')" = "$1" ]; }
# lands XDO_ARGS... at X Y: the xdotool command puts the game cursor on (X, Y).
lands() {
  local args=() mark
  while [ "$1" != "at" ]; do args+=("$1"); shift; done
  mark=$(lines)
  xdotool "${args[@]}"
  wait_until 5 "xdotool ${args[*]} did not bring the game cursor to $2 $3" recorded_after "$mark" "^[0-9]+ move $2 $3\$"
}

frames="$(seq 0 10 3000)"
for scale in 1 2; do
  dir="$work/scale$scale"
  mkdir -p "$dir/desk" "$dir/replay"
  for d in desk replay; do for f in vornmain.res demo.res test.map; do ln -s "$data/$f" "$dir/$d/$f"; done; done
  rec="$dir/session.txt" desk="$dir/desk"
  shots=()
  for f in $frames; do shots+=(--screenshot "$f:$dir/desk-$f.bmp"); done
  timeout 60 "$vorn" -C "$dir/desk" --play --window --scale "$scale" --fps 60 --record "$rec" "${shots[@]}" \
    2>"$dir/stderr" &
  gpid=$!
  wait_until 20 "the window did not appear" find_window
  [ -n "$win" ] || fail "the game ended before its window appeared"
  wait_until 20 "the game did not reach its loop" in_loop
  xdotool windowfocus --sync "$win"
  wait_until 10 "the game never read pointer motion" moved

  if [ "$scale" = 1 ]; then
    # 800 x 600 shows the picture at scale 1 with bars of 80 and 60 pixels.
    xdotool windowsize "$win" 800 600
    wait_until 5 "the window did not become 800x600" geometry_is 800x600
    sleep 0.3
    lands mousemove --window "$win" 180 110 at 100 50
    lands mousemove --window "$win" 700 490 at 620 430
    lands mousemove --window "$win" 10 590 at 0 479  # on a bar: the picture's nearest pixel
    lands mousemove_relative -- 5 -5 at 5 474        # relative motion from there
  else
    # Window pixel 301 is the right half of game pixel 150: one more pixel of
    # relative motion reaches 151 (from its left half it would not).
    lands mousemove --window "$win" 301 241 at 150 120
    lands mousemove_relative -- 1 2 at 151 121
    lands mousemove --window "$win" 1000 600 at 500 300
  fi

  # A second of frames after the last move, for the replay to draw.
  wait_until 10 "the game's clock stopped" clock_past $(( $(last_tick) + 1000 ))
  escape_ends() { xdotool key Escape; sleep 0.2; game_gone; }
  wait_until 20 "Escape did not end the game" escape_ends
  wait "$gpid"; rc=$?
  gpid=""
  # The shots run to frame 3000, beyond any real-time run: the frames never
  # reached are named on stderr and make the status 1, and nothing else may.
  if [ $rc -eq 1 ] && ! grep -v "was not written: the run ended before that frame$" "$dir/stderr" | grep -q .; then
    rc=0
  fi
  [ $rc -eq 0 ] || fail "the game ended with status $rc"

  replay_shots=()
  for f in $frames; do [ -e "$dir/desk-$f.bmp" ] && replay_shots+=(--screenshot "$f:$dir/replay-$f.bmp"); done
  "$vorn" -C "$dir/replay" --headless --input "$rec" "${replay_shots[@]}" 2>>"$dir/stderr" || fail "the replay failed"
  compared=0
  for f in $frames; do
    [ -e "$dir/desk-$f.bmp" ] || continue
    cmp -s "$dir/desk-$f.bmp" "$dir/replay-$f.bmp" || fail "frame $f of the replay differs from the desktop's"
    compared=$((compared + 1))
  done
  [ $compared -ge 5 ] || fail "only $compared desktop frames to compare"
  echo "scale $scale: the cursor followed the pointer; $compared frames of the replay equal the desktop's"
done
echo "pointer: passed"
