#!/usr/bin/env bash
# The desktop back end in a real X server (Xvfb): the window opens with its
# title, takes the keyboard, and Escape ends the game in order with status 0.
set -u
vorn="$(readlink -f "$1")"
data="$(cd "$2" && pwd)"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xdpyinfo >/dev/null || {
  echo "Xvfb, xdotool or xdpyinfo missing: skipped"; exit 77; }
work="$(mktemp -d)"
for f in vornmain.res demo.res test.map; do ln -s "$data/$f" "$work/$f"; done
display=""
for n in $(seq 90 120); do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 50); do xdpyinfo -display ":$n" >/dev/null 2>&1 && { display=":$n"; break; }; sleep 0.1; done
  [ -n "$display" ] && break
  kill "$xpid" 2>/dev/null
done
cleanup() { [ -n "${gpid:-}" ] && kill "$gpid" 2>/dev/null; kill "$xpid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
[ -n "$display" ] || { echo "no Xvfb display could be started here: skipped"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

# The game is bounded by a timeout so that a lost key press cannot hang the test.
DISPLAY="$display" timeout 90 "$vorn" -C "$work" --window --scale 1 2>"$work/stderr" &
gpid=$!
win=""
for _ in $(seq 300); do
  win="$(DISPLAY="$display" xdotool search --name 'Vorn demo' 2>/dev/null | head -n 1)"
  [ -n "$win" ] && break
  kill -0 "$gpid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$win" ] || fail "the window 'Vorn demo' did not appear: $(cat "$work/stderr")"
for _ in $(seq 300); do grep -q "Entering game loop" "$work/messages.txt" 2>/dev/null && break; sleep 0.1; done
grep -q "Entering game loop" "$work/messages.txt" || fail "the game did not reach its loop"
DISPLAY="$display" xdotool mousemove_relative -- 30 0 >/dev/null 2>&1
# Escape until the game has gone (a key sent before the window has the focus is lost).
for _ in $(seq 60); do
  kill -0 "$gpid" 2>/dev/null || break
  DISPLAY="$display" xdotool key --window "$win" Escape >/dev/null 2>&1
  sleep 0.5
done
wait "$gpid"; rc=$?
gpid=""
[ $rc -eq 0 ] || fail "the game ended with status $rc: $(cat "$work/stderr")"
[ "$(tail -n 1 "$work/messages.txt")" = "Exiting" ] || fail "no orderly shut-down: $(tail -n 3 "$work/messages.txt")"
echo "desktop: passed"
