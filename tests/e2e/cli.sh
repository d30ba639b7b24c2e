#!/usr/bin/env bash
# The game's command line as a user meets it: a headless run to its orderly
# end, refusals of bad options and scripts, and no silent success without a display.
set -u
vorn="$(readlink -f "$1")"
data="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for f in vornmain.res demo.res test.map; do ln -s "$data/$f" "$work/$f"; done
fail() { echo "FAIL: $*"; exit 1; }

"$vorn" -C "$work" --headless --frames 200 --screenshot 150:"$work/shot.bmp"
[ $? -eq 0 ] || fail "headless run did not exit 0"
grep -q "^Total frames = 201$" "$work/messages.txt" || fail "no frame total in messages.txt"
grep -q "^AVG FPS = " "$work/messages.txt" || fail "no statistics in messages.txt"
[ "$(tail -n 1 "$work/messages.txt")" = "Exiting" ] || fail "messages.txt does not end with Exiting"
[ "$(head -c 2 "$work/shot.bmp")" = "BM" ] || fail "no screenshot"
[ "$(stat -c %s "$work/shot.bmp")" -eq $((54 + 640 * 480 * 3)) ] || fail "screenshot is not 640x480x24"

"$vorn" --bogus 2>"$work/err"; [ $? -eq 2 ] || fail "unknown option must give status 2"
grep -q "usage:" "$work/err" || fail "no usage message"

printf '0 move 10 10\n1 wiggle\n' > "$work/bad.txt"
"$vorn" -C "$work" --headless --input "$work/bad.txt" 2>"$work/err"; [ $? -eq 2 ] || fail "bad script must give status 2"
grep -q "bad.txt:2: unknown event 'wiggle'" "$work/err" || fail "bad script message: $(cat "$work/err")"

(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$vorn" 2>"$work/err"); rc=$?
[ $rc -ne 0 ] || fail "no display must not exit 0"
grep -q "no display" "$work/err" || fail "no display message: $(cat "$work/err")"

# A display that does not answer is no display either (SDL would fall back to
# an invisible off-screen driver and report success).
(cd "$work" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:1987 "$vorn" --frames 3 2>"$work/err"); rc=$?
[ $rc -ne 0 ] || fail "a display without a server must not exit 0"
grep -q "no display" "$work/err" || fail "dead display message: $(cat "$work/err")"
# Data files and scripts that are not regular files (here FIFOs without a
# writer, whose open would block) are refused at once: status 1 for data, 2 for the script.
for f in vornmain.res demo.res test.map; do
  case_dir="$work/fifo-$f"
  mkdir "$case_dir"
  for g in vornmain.res demo.res test.map; do [ "$g" = "$f" ] || ln -s "$data/$g" "$case_dir/$g"; done
  mkfifo "$case_dir/$f"
  timeout 20 "$vorn" -C "$case_dir" --headless --frames 3; rc=$?
  [ $rc -eq 1 ] || fail "a FIFO as $f must give status 1, not $rc"
  grep -q "$f" "$case_dir/errors.txt" && grep -q "not a regular file" "$case_dir/errors.txt" ||
    fail "FIFO $f report: $(cat "$case_dir/errors.txt")"
done
mkfifo "$work/script.fifo"
timeout 20 "$vorn" -C "$work" --headless --input "$work/script.fifo" 2>"$work/err"; rc=$?
[ $rc -eq 2 ] || fail "a FIFO as input script must give status 2, not $rc"
grep -q "script.fifo: the input script is not a regular file" "$work/err" || fail "FIFO script message: $(cat "$work/err")"

# A requested screenshot that is not written ends the run, after the orderly
# shut-down, with a message and a failure status.
while read -r shot reason; do
  rm -f "$work/messages.txt"
  "$vorn" -C "$work" --headless --frames 5 --screenshot "$shot" 2>"$work/err"; rc=$?
  [ $rc -ne 0 ] || fail "unwritten screenshot $shot must not exit 0"
  grep -q "was not written: $reason" "$work/err" || fail "screenshot $shot message: $(cat "$work/err")"
  [ "$(tail -n 1 "$work/messages.txt")" = "Exiting" ] || fail "screenshot $shot: no orderly shut-down"
done <<EOF_SHOTS
3:$work/no/such/dir/shot.bmp the file could not be written
6:$work/late.bmp the run ended before that frame
EOF_SHOTS
[ ! -e "$work/late.bmp" ] || fail "a frame beyond --frames was written"
echo "cli: all passed"
