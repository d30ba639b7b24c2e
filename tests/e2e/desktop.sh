#!/usr/bin/env bash
# The desktop game played through a real X server (Xvfb) under a small window
# manager, as a player would: the window opens with its title; real relative
# pointer motion and quick clicks select unit 1 and walk it two tiles; Enter
# passes the turn; Alt+Enter twice goes to full screen and back; F12 writes
# "shot0001.bmp"; the window manager closes the window and the game shuts down
# in order with status 0. The session's recording, replayed headless, gives the
# same frames bit for bit, and tells where the unit went and who is on turn.
#
# Every wait is for a condition with a deadline. The recording (written frame
# by frame) is how the test sees what the game has read: a pointer position,
# a click, a key, the game's clock.
set -u
vorn="$(readlink -f "$1")"
data="$(cd "$2" && pwd)"
probe="$(readlink -f "$3")"
missing=""
for tool in Xvfb xdotool xdpyinfo xwininfo xwd openbox wmctrl; do
  command -v "$tool" >/dev/null || missing="$missing $tool"
done
[ -z "$missing" ] || { echo "missing:$missing (packages xvfb xdotool x11-utils x11-apps openbox wmctrl): skipped"; exit 77; }

work="$(mktemp -d)"
desk="$work/desktop" replay="$work/replay" probedir="$work/probe"
for d in "$desk" "$replay" "$probedir"; do
  mkdir -p "$d"
  for f in vornmain.res demo.res test.map; do ln -s "$data/$f" "$d/$f"; done
done
rec="$work/session.txt"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
xvfb_session 90 120 1024x768x24
window_width() { xwininfo -id "$win" | awk '/Width:/ {print $2}'; }
width_is() { [ "$(window_width)" = "$1" ]; }
wm_ready() { wmctrl -m >/dev/null 2>&1; }
probe_layout() {
  sed '$d' "$rec" >"$work/partial.txt"  # whole lines only
  (cd "$probedir" && "$probe" layout "$work/partial.txt") >"$work/layout" 2>>"$work/stderr"
}
settled_with_target() { probe_layout && grep -q '^still 1$' "$work/layout" && grep -q '^target ' "$work/layout"; }

# The window manager now and then fails to come up on a busy machine: it is
# started again, up to three times.
for _ in 1 2 3; do
  openbox --sm-disable >/dev/null 2>&1 &
  wmpid=$!
  for _ in $(seq 100); do wm_ready && break 2; sleep 0.1; done
  kill "$wmpid" 2>/dev/null
done
wait_until 1 "the window manager did not start" wm_ready

shots=()
frames="$(seq 0 20 3000)"
for f in $frames; do shots+=(--screenshot "$f:$work/desk-$f.bmp"); done
timeout 60 "$vorn" -C "$desk" --play --window --scale 1 --fps 60 --record "$rec" "${shots[@]}" 2>"$work/stderr" &
gpid=$!
find_window() { win="$(xdotool search --name '^Vorn demo$' 2>/dev/null | head -n 1)"; [ -n "$win" ] || game_gone; }
wait_until 20 "the window did not appear" find_window
[ -n "$win" ] || fail "the game ended before its window appeared"
[ "$(xdotool getwindowname "$win")" = "Vorn demo" ] || fail "window title '$(xdotool getwindowname "$win")'"
wait_until 20 "the game did not reach its loop" in_loop

# The pointer is the game's once it reports motion (the focus may come late).
wait_until 10 "the game never read pointer motion" moved

# Scroll right for 550 ms of game time, so that unit 1 comes onto the map window.
mark=$(lines)
xdotool keydown Right
wait_until 5 "the game did not see Right held" recorded_after "$mark" '^[0-9]+ key down right$'
wait_until 5 "the game's clock stopped" clock_past $(( $(last_tick) + 550 ))
mark=$(lines)
xdotool keyup Right
wait_until 5 "the game did not see Right let go" recorded_after "$mark" '^[0-9]+ key up right$'
wait_until 15 "the map did not come to rest with unit 1 and a free tile beside it on the map window" settled_with_target
read -r _ ui uj ux uy < <(grep '^unit1 ' "$work/layout")
read -r _ ti tj tx ty < <(grep '^target ' "$work/layout")

point_to "$ux" "$uy"
click  # selects unit 1
point_to "$tx" "$ty"
click  # walks there: two straight steps, 500 ms each
wait_until 10 "the game's clock stopped" clock_past $(( $(last_tick) + 1600 ))

mark=$(lines)
xdotool key Return
wait_until 5 "the game did not see Enter" recorded_after "$mark" '^[0-9]+ key up return$'

xdotool key alt+Return
wait_until 10 "Alt+Enter did not make the window take the whole screen" width_is 1024
xdotool key alt+Return
wait_until 10 "Alt+Enter again did not give the 640 x 480 window back" width_is 640

xdotool key F12
shot_written() { [ "$(stat -c %s "$desk/shot0001.bmp" 2>/dev/null)" = $((54 + 640 * 480 * 3)) ]; }
wait_until 5 "F12 did not write shot0001.bmp" shot_written
grep -q "shot0001.bmp" "$desk/messages.txt" || fail "the F12 picture is not in messages.txt"
xwd -silent -id "$win" -out "$work/window.xwd" || fail "xwd could not capture the window"
"$probe" panels "$work/window.xwd" "$desk/shot0001.bmp" >"$work/panels" || fail "window capture: $(cat "$work/panels")"
lit="$(awk '/map window lit/ {print $4}' "$work/panels")"
[ "${lit%\%}" -ge 50 ] || fail "the captured map window is mostly black ($lit lit)"

wmctrl -i -c "$win" || fail "wmctrl could not ask the window to close"
wait_until 10 "closing the window did not end the game" game_gone
wait "$gpid"; rc=$?
gpid=""
# The shots run to frame 3000, beyond any real-time run: the frames never
# reached are named on stderr and make the status 1, and nothing else may.
if [ $rc -eq 1 ]; then
  grep -v "was not written: the run ended before that frame$" "$work/stderr" | grep -q . ||
    { grep -q "was not written" "$work/stderr" && rc=0; }
fi
[ $rc -eq 0 ] || fail "the game ended with status $rc"
grep -q "^Shutting down...$" "$desk/messages.txt" || fail "no shut-down lines in messages.txt"
[ "$(tail -n 1 "$desk/messages.txt")" = "Exiting" ] || fail "no orderly shut-down: $(tail -n 3 "$desk/messages.txt")"
grep -Eq '^[0-9]+ close$' "$rec" || fail "the closing of the window is not in the recording"

# The replay: the same game, frame for frame.
replay_shots=()
# Only the frames the desktop run reached: a shot of a frame never reached fails the run.
for f in $frames; do [ -e "$work/desk-$f.bmp" ] && replay_shots+=(--screenshot "$f:$work/replay-$f.bmp"); done
"$vorn" -C "$replay" --headless --input "$rec" "${replay_shots[@]}" 2>>"$work/stderr" || fail "the replay failed"
compared=0
for f in $frames; do
  [ -e "$work/desk-$f.bmp" ] || continue
  cmp -s "$work/desk-$f.bmp" "$work/replay-$f.bmp" || fail "frame $f of the replay differs from the desktop's"
  compared=$((compared + 1))
done
[ $compared -ge 5 ] || fail "only $compared desktop frames to compare"
cmp -s "$desk/shot0001.bmp" "$replay/shot0001.bmp" || fail "the replay's F12 picture differs"
# Timings, and the sound's lines: a desktop game opens an audio device, a headless one none.
untimed() { grep -v -e "FPS = " -e "^No sound: " -e "^Sound latency " "$1"; }
diff <(untimed "$desk/messages.txt") <(untimed "$replay/messages.txt") >"$work/log.diff" ||
  fail "the replay's messages.txt differs: $(head -n 10 "$work/log.diff")"

(cd "$probedir" && "$probe" state "$rec") >"$work/state" || fail "the probe could not replay the recording"
grep -q '^selected 1$' "$work/state" || fail "unit 1 was not selected: $(cat "$work/state")"
grep -q "^unit1 $ti $tj\$" "$work/state" || fail "unit 1 did not walk from ($ui, $uj) to ($ti, $tj): $(cat "$work/state")"
grep -q '^player 1$' "$work/state" || fail "the turn did not pass to the second player: $(cat "$work/state")"

# Escape ends a desktop game in order too (a key sent before the window has
# the focus is lost, so it is sent until the game has gone).
rm -f "$desk/messages.txt"
timeout 30 "$vorn" -C "$desk" --play --window --scale 1 2>"$work/stderr" &
gpid=$!
wait_until 20 "the second game did not reach its loop" in_loop
escape_ends() { xdotool key Escape; sleep 0.2; game_gone; }
wait_until 20 "Escape did not end the game" escape_ends
wait "$gpid"; rc=$?
gpid=""
[ $rc -eq 0 ] || fail "the game ended by Escape with status $rc"
[ "$(tail -n 1 "$desk/messages.txt")" = "Exiting" ] || fail "no orderly shut-down after Escape"
echo "desktop: passed ($compared frames compared bit for bit)"
