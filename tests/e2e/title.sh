#!/usr/bin/env bash
# The desktop game from its title screen, played through a real X server as a
# new player would: the window opens on the title; Enter, then Up twice and
# Enter start the set-up's game (a human against the computer); Tab selects
# unit 0 and a click throws at an enemy it can hit; F10 opens the pause menu,
# Save game puts the game into slot 1; Quit to title, Load game and Enter take
# it back (the hit enemy's health as saved); Escape opens the pause menu
# again and its Quit shuts the game down in order with status 0. The session's
# recording, replayed headless with --title, gives the same log.
set -u
vorn="$(readlink -f "$1")"
data="$(cd "$2" && pwd)"
probe="$(readlink -f "$3")"
missing=""
for tool in Xvfb xdotool xdpyinfo; do
  command -v "$tool" >/dev/null || missing="$missing $tool"
done
[ -z "$missing" ] || { echo "missing:$missing (packages xvfb xdotool x11-utils): skipped"; exit 77; }

work="$(mktemp -d)"
touch "$work/stderr"
desk="$work/desktop" replay="$work/replay" probedir="$work/probe" rec="$work/session.txt"
for d in "$desk" "$replay" "$probedir"; do
  mkdir -p "$d"
  for f in vornmain.res demo.res test.map; do ln -s "$data/$f" "$d/$f"; done
done
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
xvfb_session 171 210 1024x768x24

# press KEY NAME: a key pressed and let go, as the game read it.
press() {
  local mark
  mark=$(lines)
  xdotool key "$1"
  wait_until 5 "the game did not see $1" recorded_after "$mark" "^[0-9]+ key up $2\$"
}
logged() { grep -q "$1" "$desk/messages.txt" 2>/dev/null; }
probe() { sed '$d' "$rec" >"$work/partial.txt" && (cd "$probedir" && "$probe" --title "$1" "$work/partial.txt") >"$work/$1" 2>>"$work/stderr"; }
health_of() { awk -v s="$1" '$1 == "health" && $2 == s {print $3}' "$work/state"; }

timeout 120 "$vorn" -C "$desk" --window --scale 1 --fps 60 --record "$rec" 2>"$work/stderr" &
gpid=$!
wait_until 20 "the game did not reach its loop" in_loop
wait_until 10 "the game never read pointer motion" moved
point_to 600 20      # off the rows: where the pointer rests chooses the row
press Return return  # New game
press Up up
press Up up          # Start
press Return return
wait_until 5 "Start did not begin a new game" logged "^New game.$"

for _ in 1 2 3; do press Tab tab; done  # round to unit 0, centred
wait_until 10 "the game's clock stopped" clock_past $(($(last_tick) + 500))
probe aim || fail "the probe failed"
grep -q '^selected 0$' "$work/aim" || fail "Tab did not select unit 0: $(cat "$work/aim")"
read -r _ slot _ _ ax ay < <(grep '^aim ' "$work/aim") || fail "no enemy in reach of unit 0 on the window"
probe state || fail "the probe failed"
before=$(health_of "$slot")
point_to "$ax" "$ay"
click                # throws
wait_until 10 "the game's clock stopped" clock_past $(($(last_tick) + 2000))
probe state || fail "the probe failed"
hit=$(health_of "$slot")
[ "$hit" = $((before - 5)) ] || fail "the fireball did not hit unit $slot (health $before, then $hit)"

press F10 f10        # the pause menu
press Down down
press Return return  # Save game
press Return return  # slot 1
wait_until 5 "slot 1 was not saved" logged "^Game saved to slot 1.$"
[ -s "$desk/slot1.vsg" ] && [ -s "$desk/slot1.vsi" ] || fail "slot 1's files are missing"
press Escape escape  # back to the pause menu
press Up up
press Up up          # Quit to title
press Return return
press Down down      # Load game
press Return return
press Return return  # slot 1, the one that can be loaded
wait_until 5 "slot 1 was not loaded" logged "^Game loaded from slot 1.$"

press Escape escape  # the pause menu again
press Up up          # Quit
xdotool key Return   # the game ends before it records the key let go
wait_until 10 "Quit did not end the game" game_gone
wait "$gpid"; rc=$?
gpid=""
[ $rc -eq 0 ] || fail "the game ended with status $rc"
[ "$(tail -n 1 "$desk/messages.txt")" = "Exiting" ] || fail "no orderly shut-down: $(tail -n 3 "$desk/messages.txt")"
grep -q "^Total frames = " "$desk/messages.txt" || fail "no statistics at the end"

# The game as loaded from the slot: the enemy hit as it was saved.
(cd "$probedir" && "$probe" --title state "$rec") >"$work/state" 2>>"$work/stderr" || fail "the probe failed"
[ "$(health_of "$slot")" = "$hit" ] || fail "after the load unit $slot has health $(health_of "$slot"), not $hit"

# The replay goes through the title too, saves into its own slot 1 and loads it.
"$vorn" -C "$replay" --headless --title --input "$rec" 2>>"$work/stderr" || fail "the replay failed"
# Timings, and the sound's lines: a desktop game opens an audio device, a headless one none.
untimed() { grep -v -e "FPS = " -e "^No sound: " -e "^Sound latency " "$1"; }
diff <(untimed "$desk/messages.txt") <(untimed "$replay/messages.txt") >"$work/log.diff" ||
  fail "the replay's messages.txt differs: $(head -n 10 "$work/log.diff")"
echo "title: passed (unit $slot hit to $hit, saved to slot 1, loaded from the title)"
