#!/usr/bin/env bash
# The desktop game uncapped (no --fps: thousands of frames a second under
# Xvfb, most of them shorter than the clock's millisecond) plays the game of
# --fps 60: the right arrow held for a second of game time scrolls the view
# as far (within 10 %), and a fireball thrown at an enemy flies, lands and
# hits it. What the game did is read from its recording, replayed by the
# probe.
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
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
xvfb_session 161 200 1024x768x24

# start_game NAME ARGS...: the game in its own folder, recording to NAME.txt.
start_game() {
  desk="$work/$1" rec="$work/$1.txt"
  shift
  mkdir -p "$desk"
  for f in vornmain.res demo.res test.map; do ln -s "$data/$f" "$desk/$f"; done
  timeout 120 "$vorn" -C "$desk" --play --window --scale 1 --record "$rec" "$@" 2>"$work/stderr" &
  gpid=$!
  wait_until 20 "the game did not reach its loop" in_loop
  wait_until 10 "the game never read pointer motion" moved
}
# press KEY NAME: a key pressed and let go, as the game read it.
press() {
  local mark
  mark=$(lines)
  xdotool key "$1"
  wait_until 5 "the game did not see $1" recorded_after "$mark" "^[0-9]+ key up $2\$"
}
probe_state() { (cd "$desk" && "$probe" state "$rec") >"$work/state" 2>>"$work/stderr" || fail "the probe failed"; }
# Holds the right arrow for a second of game time; sets scrolled to how far the view went.
scroll_a_second() {
  local mark from x0 x1
  probe_state
  read -r _ x0 _ < <(grep '^view ' "$work/state")
  mark=$(lines)
  xdotool keydown Right
  wait_until 5 "the game did not see Right held" recorded_after "$mark" '^[0-9]+ key down right$'
  from=$(last_tick)
  wait_until 10 "the game's clock stopped" clock_past $((from + 1000))
  mark=$(lines)
  xdotool keyup Right
  wait_until 5 "the game did not see Right let go" recorded_after "$mark" '^[0-9]+ key up right$'
  wait_until 10 "the game's clock stopped" clock_past $(($(last_tick) + 500))  # the glide is over
  probe_state
  read -r _ x1 _ < <(grep '^view ' "$work/state")
  scrolled=$((x1 - x0))
}
end_game() {
  escape_ends() { xdotool key Escape; sleep 0.2; game_gone; }
  wait_until 20 "Escape did not end the game" escape_ends
  wait "$gpid" || fail "the game ended with status $?"
  gpid=""
}

start_game capped --fps 60
scroll_a_second
capped=$scrolled
end_game

start_game uncapped
scroll_a_second
uncapped=$scrolled
[ "$capped" -gt 200 ] || fail "with --fps 60 the view moved $capped px in a second"
diff=$((uncapped > capped ? uncapped - capped : capped - uncapped))
[ $((diff * 10)) -le "$capped" ] ||
  fail "uncapped, a second of the right arrow scrolled $uncapped px against $capped px with --fps 60"

# Tab three times selects unit 0 and centres it; an enemy it can hit is on the window.
for _ in 1 2 3; do press Tab tab; done
(cd "$desk" && "$probe" aim "$rec") >"$work/aim" 2>>"$work/stderr" || fail "the probe failed"
grep -q '^selected 0$' "$work/aim" || fail "Tab did not select unit 0: $(cat "$work/aim")"
read -r _ slot _ _ ax ay < <(grep '^aim ' "$work/aim") || fail "no enemy in reach of unit 0 on the window"
probe_state
before=$(awk -v s="$slot" '$1 == "health" && $2 == s {print $3}' "$work/state")
point_to "$ax" "$ay"
click  # throws
wait_until 10 "the game's clock stopped" clock_past $(($(last_tick) + 2000))
probe_state
after=$(awk -v s="$slot" '$1 == "health" && $2 == s {print $3}' "$work/state")
[ "$after" = $((before - 5)) ] || fail "the fireball did not hit unit $slot (health $before, then $after)"
end_game
echo "uncapped: passed (a second of the right arrow: $uncapped px, $capped px with --fps 60; unit $slot hit)"
