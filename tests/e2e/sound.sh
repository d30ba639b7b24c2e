#!/usr/bin/env bash
# The desktop game's sound device under Xvfb: with SDL's "disk" audio driver
# (a device that writes what it plays to a file, taking samples at the
# real-time pace) the keys' sounds reach the device and the game logs its
# latency figures; with no device the game goes on silent and says so in
# "messages.txt"; with no device after --volume it ends with status 1 and the
# reason on stderr.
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
xvfb_session 191 220 1024x768x24
desk="$work/desk"
mkdir "$desk"
for f in vornmain.res demo.res test.map sound.res; do ln -s "$data/$f" "$desk/$f"; done
rec="$work/rec.txt"

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/disk.raw" timeout 60 "$vorn" -C "$desk" --play --window --scale 1 --fps 60 \
  --record "$rec" 2>"$work/stderr" &
gpid=$!
find_window() { win="$(xdotool search --name '^Vorn demo$' 2>/dev/null | head -n 1)"; [ -n "$win" ] || game_gone; }
wait_until 20 "the window did not appear" find_window
[ -n "$win" ] || fail "the game ended before its window appeared"
wait_until 20 "the game did not reach its loop" in_loop
saved() { grep -q "^Game saved to save.vsg.$" "$desk/messages.txt"; }
for key in F5 m F5 m; do
  mark=$(lines)
  xdotool key --window "$win" "$key"
  name=$(echo "$key" | tr 'A-Z' 'a-z')
  wait_until 5 "the game did not see $key" recorded_after "$mark" "^[0-9]+ key up $name\$"
done
wait_until 5 "F5 did not save" saved
xdotool key --window "$win" Escape
wait_until 10 "Escape did not end the game" game_gone
wait "$gpid"; rc=$?
gpid=""
[ $rc -eq 0 ] || fail "the game ended with status $rc: $(cat "$work/stderr")"
grep -q "Audio target 'disk' not available" "$desk/messages.txt" && { echo "SDL has no disk audio driver here: skipped"; exit 77; }
[ -s "$work/stderr" ] && fail "the game wrote to stderr: $(cat "$work/stderr")"
grep -Eq "^Sound latency \(disk, [0-9]+ sounds\): median [0-9.]+ ms, max [0-9.]+ ms" "$desk/messages.txt" ||
  fail "no latency figures in messages.txt: $(grep -i sound "$desk/messages.txt")"
grep -q "^No sound" "$desk/messages.txt" && fail "the disk device was not used: $(grep -i sound "$desk/messages.txt")"
# The device got the sounds: samples other than 0 in what it played.
[ -s "$work/disk.raw" ] || fail "the disk device played nothing"
tr -d '\000' <"$work/disk.raw" | head -c 1000 | wc -c | grep -qv '^0$' || fail "the disk device played only silence"

# No device: silent, with a line in the log.
SDL_AUDIODRIVER=none-such timeout 30 "$vorn" -C "$desk" --play --window --scale 1 --frames 20 2>"$work/stderr" ||
  fail "without an audio device the game ended with status $?: $(cat "$work/stderr")"
grep -Eq "^No sound: no audio (device|system) \(.*\); the game is silent.$" "$desk/messages.txt" ||
  fail "no line about the missing device: $(grep -i sound "$desk/messages.txt")"
# No device after --volume: an error.
SDL_AUDIODRIVER=none-such timeout 30 "$vorn" -C "$desk" --play --window --scale 1 --frames 20 --volume 50 2>"$work/stderr"
rc=$?
[ $rc -eq 1 ] || fail "--volume without an audio device ended with status $rc, not 1"
grep -Eq "^vorn: Cannot play the sound asked for: no audio (device|system)" "$work/stderr" ||
  fail "--volume without an audio device: stderr says $(cat "$work/stderr")"
echo "sound test passed"
