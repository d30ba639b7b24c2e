#!/usr/bin/env bash
# The desktop window as a player meets it, in a real X server (Xvfb), at an
# uncapped and at a capped frame rate: a click quicker than a frame counts,
# the game cursor follows the system pointer at scale 2, F12 writes numbered
# screenshots, the window shows the frame's very pixels (letterboxed after a
# resize), the system pointer shows over the unfocused window, and closing
# the window as a window manager does shuts the game down in order. With a
# window manager (openbox) also Alt+Enter and the smallest window size.
# Arguments: the game, its data folder, the xwin helper (or "none").
set -u
vorn="$(readlink -f "$1")"
data="$(cd "$2" && pwd)"
xwin="$3"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xdpyinfo >/dev/null || {
  echo "Xvfb, xdotool or xdpyinfo missing: skipped"; exit 77; }
[ -x "$xwin" ] || { echo "the xwin helper was not built (no X11/Xfixes headers): skipped"; exit 77; }
work="$(mktemp -d)"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
start_xvfb 121 160 1600x1200x24
# The game goes before its X server, so that it can end in order.
stop_game() {
  local game
  game="$(pgrep -P "$gpid" 2>/dev/null)"
  kill "$gpid" ${game:+"$game"} 2>/dev/null
  for _ in $(seq 30); do kill -0 "${game:-$gpid}" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 ${game:+"$game"} "$gpid" 2>/dev/null
}
cleanup() {
  [ -n "${gpid:-}" ] && stop_game
  [ -n "${awaypid:-}" ] && kill "$awaypid" 2>/dev/null
  [ -n "${wmpid:-}" ] && kill "$wmpid" 2>/dev/null
  kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
[ -n "$display" ] || { echo "no Xvfb display could be started here: skipped"; exit 77; }
export DISPLAY="$display"
fail() { echo "FAIL (--fps $fps): $*"; exit 1; }
wm=""
# The window manager now and then fails to come up on a busy machine: it is
# started again, up to three times, and the test goes on without it after that.
if command -v openbox >/dev/null && command -v wmctrl >/dev/null; then
  for _ in 1 2 3; do
    openbox --sm-disable >/dev/null 2>&1 &
    wmpid=$!
    for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && wm=openbox && break 2; sleep 0.1; done
    kill "$wmpid" 2>/dev/null
    wmpid=""
  done
fi
[ -n "$wm" ] || echo "no window manager (openbox, wmctrl): Alt+Enter and the smallest size are not tried"

geometry() { xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p'; }
# F12 held for a moment (the quick click below is the quick input), then
# waits for the numbered file, and a little more: a key let go and pressed
# again between two reads of the keyboard reads as held, so the next F12
# must not follow before the game has seen this one go up.
shot() {
  local name="$1"
  xdotool keydown --window "$win" F12
  sleep 0.1
  xdotool keyup --window "$win" F12
  for _ in $(seq 200); do [ -s "$dir/$name" ] && { sleep 0.2; return 0; }; sleep 0.05; done
  fail "F12 wrote no $name"
}
# The window against the frame just written: the panels (pictures that never
# change) exactly, and black around the picture.
matches() {
  local shot="$1" r
  for r in "0 0 10 480" "630 0 10 480" "10 0 620 10" "10 470 620 10"; do
    set -- $("$xwin" match "$win" "$dir/$shot" $r)
    [ "$1" = 0 ] || fail "the window differs from $shot in $1 pixels of the panel at $r ($(geometry))"
    [ "$2" = 0 ] || fail "$2 pixels around the picture are not black ($(geometry))"
  done
}
wait_geometry() {
  for _ in $(seq 40); do [ "$(geometry)" = "$1" ] && return 0; sleep 0.05; done
  fail "the window is $(geometry), not $1"
}

for fps in 0 20; do
  dir="$work/fps$fps"; mkdir "$dir"
  for f in vornmain.res demo.res test.map; do ln -s "$data/$f" "$dir/$f"; done
  timeout 120 "$vorn" -C "$dir" --play --window --scale 2 --fps "$fps" 2>"$dir/stderr" &
  gpid=$!
  win=""
  for _ in $(seq 300); do
    win="$(xdotool search --name 'Vorn demo' 2>/dev/null | head -n 1)"
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || fail "the window 'Vorn demo' did not appear: $(cat "$dir/stderr")"
  for _ in $(seq 300); do grep -q "Entering game loop" "$dir/messages.txt" 2>/dev/null && break; sleep 0.1; done
  wait_geometry 1280x960
  # Keys and clicks go to the focused window, as a player's do.
  if [ -n "$wm" ]; then xdotool windowactivate --sync "$win" 2>/dev/null; else xdotool windowfocus --sync "$win"; fi
  sleep 0.5

  # 480 pointer pixels at scale 2 are 240 game pixels: from the centre (320)
  # onto the status window (x 490..629), where a click switches the walls to
  # see-through (most of the map window changes). Undivided, the pointer
  # would rest on the right-hand panel, where a click does nothing.
  xdotool mousemove_relative -- 480 0
  sleep 0.3
  shot shot0001.bmp
  shot shot0002.bmp
  xdotool click 1
  sleep 0.3
  shot shot0003.bmp
  calm=$("$xwin" diff "$dir/shot0001.bmp" "$dir/shot0002.bmp")
  clicked=$("$xwin" diff "$dir/shot0002.bmp" "$dir/shot0003.bmp")
  [ "$clicked" -gt 40000 ] && [ "$clicked" -gt $((2 * calm)) ] ||
    fail "the quick click on the status window changed $clicked pixels (between two frames: $calm)"
  grep -q "^Screenshot shot0003.bmp$" "$dir/messages.txt" || fail "the screenshot is not in messages.txt"

  shot shot0004.bmp
  matches shot0004.bmp
  xdotool windowsize "$win" 1000 900
  wait_geometry 1000x900
  sleep 0.3
  shot shot0005.bmp
  matches shot0005.bmp

  if [ -n "$wm" ]; then
    xdotool windowsize "$win" 300 200
    sleep 0.5
    read -r gw gh <<<"$(geometry | tr x ' ')"
    [ "$gw" -ge 640 ] && [ "$gh" -ge 480 ] || fail "the window became $(geometry), smaller than 640x480"
    xdotool key --window "$win" alt+Return
    wait_geometry 1600x1200
    sleep 0.3
    shot shot0006.bmp
    matches shot0006.bmp
    xdotool key --window "$win" alt+Return
    wait_geometry "${gw}x${gh}"
  else
    xprop -id "$win" WM_NORMAL_HINTS 2>/dev/null | grep -q "minimum size: 640 by 480" ||
      fail "the window does not ask for a smallest size of 640x480"
  fi

  # Away from the window the system pointer shows over it; back, the game's own cursor only.
  "$xwin" away &
  awaypid=$!
  sleep 0.5
  xdotool mousemove --window "$win" 300 300
  sleep 0.3
  [ "$("$xwin" pointer)" = shown ] || fail "no system pointer over the unfocused window"
  kill "$awaypid"
  awaypid=""
  xdotool windowfocus "$win"
  [ -n "$wm" ] && xdotool windowactivate "$win" 2>/dev/null
  sleep 0.5
  [ "$("$xwin" pointer)" = hidden ] || fail "the system pointer shows over the focused window"

  "$xwin" close "$win" || fail "cannot send the close request"
  wait "$gpid"; rc=$?
  gpid=""
  [ $rc -eq 0 ] || fail "closing the window ended with status $rc: $(cat "$dir/stderr")"
  grep -q "^AVG FPS = " "$dir/messages.txt" || fail "closing the window lost the statistics"
  [ "$(tail -n 1 "$dir/messages.txt")" = "Exiting" ] || fail "no orderly shut-down: $(tail -n 3 "$dir/messages.txt")"
done
echo "window: passed"
