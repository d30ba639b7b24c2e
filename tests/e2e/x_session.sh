# Sourced by the X-server tests that play the desktop game: waits with
# deadlines and what the game has read, from its recording. The caller sets
# work (a scratch folder holding "stderr"), rec (the recording), desk (the
# game's folder) and gpid (the game's process, once started).
fail() {
  echo "FAIL: $*"
  echo "--- stderr"; cat "$work/stderr" 2>/dev/null
  echo "--- end of the recording"; tail -n 15 "$rec" 2>/dev/null
  exit 1
}
now_ms() { local t="$EPOCHREALTIME"; echo $(( ${t%.*} * 1000 + 10#${t#*.} / 1000 )); }
# wait_until SECONDS WHAT COMMAND...: polls COMMAND every 50 ms until it holds.
wait_until() {
  local seconds="$1" what="$2" deadline=$(( $(now_ms) + $1 * 1000 ))
  shift 2
  until "$@"; do
    [ "$(now_ms)" -lt "$deadline" ] || fail "$what (not within $seconds s)"
    sleep 0.05
  done
}
lines() { wc -l <"$rec"; }
# recorded_after N REGEX: a line of the recording after line N matches.
recorded_after() { tail -n "+$(( $1 + 1 ))" "$rec" | grep -Eq "$2"; }
# The game's clock at the last whole line's frame, from the tick and later lines.
last_tick() {
  sed '$d' "$rec" | awk '$1 ~ /^[0-9]+$/ { f = $1 }
    $2 == "tick" || $2 == "later" {
      ms = $2 == "tick" ? $3 : ms + (f - 1 - at) * step + $3
      step = NF > 3 ? substr($4, 2) + 0 : 0
      at = f
    }
    END { print ms + (f - at) * step }'
}
clock_past() { [ "$(last_tick)" -ge "$1" ]; }
# The game's pointer: the last recorded position (which rests on the screen's
# edge when it went past it), the screen centre before any.
pointer() {
  grep -E '^[0-9]+ move ' "$rec" | tail -n 1 |
    awk '{ x = $3 < 0 ? 0 : $3 > 639 ? 639 : $3; y = $4 < 0 ? 0 : $4 > 479 ? 479 : $4; print x, y }' | grep . ||
    echo "320 240"
}
# point_to X Y: real relative motion until the game has read the pointer at (X, Y).
point_to() {
  local at mark
  read -r -a at <<<"$(pointer)"
  mark=$(lines)
  xdotool mousemove_relative -- $(( $1 - at[0] )) $(( $2 - at[1] ))
  wait_until 5 "the game did not see the pointer reach $1 $2" recorded_after "$mark" "^[0-9]+ move $1 $2\$"
}
click() {
  local mark
  mark=$(lines)
  xdotool click 1
  wait_until 5 "the game did not see the quick click" recorded_after "$mark" '^[0-9]+ release left$'
}
game_gone() { ! kill -0 "$gpid" 2>/dev/null; }
in_loop() { grep -q "Entering game loop" "$desk/messages.txt" 2>/dev/null; }
moved() { xdotool mousemove_relative -- 1 0; sleep 0.05; grep -Eq '^[0-9]+ move ' "$rec"; }
