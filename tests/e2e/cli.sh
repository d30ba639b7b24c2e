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

# Relative paths are the starting directory's, even after -C (and with a kept settings file there).
mkdir "$work/from" && printf '2 key down f5\n4 key up f5\n' > "$work/from/rel.txt" && echo "scale 1" > "$work/settings.txt"
(cd "$work/from" && "$vorn" -C .. --headless --frames 6 --input rel.txt --screenshot 3:rel.bmp --record rec.txt) ||
  fail "a run with relative paths after -C did not exit 0"
[ -f "$work/from/rel.bmp" ] && [ -f "$work/from/rec.txt" ] || fail "relative paths were not taken from the starting directory"
rm -f "$work/save.vsg" "$work/settings.txt"

# F5 saves, --load starts from the save; a save that cannot be loaded ends with status 1.
printf '5 key down f5\n7 key up f5\n' > "$work/f5.txt"
"$vorn" -C "$work" --headless --frames 10 --input "$work/f5.txt" || fail "the saving run did not exit 0"
[ -s "$work/save.vsg" ] || fail "F5 wrote no save.vsg"
grep -q "^Game saved to save.vsg.$" "$work/messages.txt" || fail "no save line in messages.txt"
"$vorn" -C "$work" --headless --frames 10 --load "$work/save.vsg" || fail "--load of a good save did not exit 0"
grep -q "^Game loaded from $work/save.vsg.$" "$work/messages.txt" || fail "no load line in messages.txt"
head -c 100 "$work/save.vsg" > "$work/cut.vsg"
"$vorn" -C "$work" --headless --frames 10 --load "$work/cut.vsg" 2>"$work/err"; [ $? -eq 1 ] || fail "a cut save must give status 1"
grep -q "Cannot load $work/cut.vsg: the file ends early." "$work/err" || fail "cut save message: $(cat "$work/err")"
grep -q "^Cannot load $work/cut.vsg: the file ends early.$" "$work/messages.txt" || fail "no refusal in messages.txt"
"$vorn" --help | grep -q -- "--load FILE" || fail "--help does not list --load"

# Two computers play a whole game unattended; the log names the winner.
"$vorn" -C "$work" --headless --players computer,computer --frames 200
[ $? -eq 0 ] || fail "computer game did not exit 0"
grep -Eq "^Computer [12] wins after [0-9]+ turns\.$" "$work/messages.txt" || fail "no winner in messages.txt"
"$vorn" --players human,robot 2>"$work/err"; [ $? -eq 2 ] || fail "a bad --players must give status 2"
grep -q "players takes two to four sides" "$work/err" || fail "bad --players message: $(cat "$work/err")"
# More sides than the level has: refused once the level is known.
"$vorn" -C "$work" --headless --frames 3 --players computer,computer,human 2>"$work/err"; rc=$?
[ $rc -eq 2 ] || fail "--players of three sides on a level of two must give status 2, not $rc"
grep -q "players names 3 sides, but the level test.map has 2" "$work/err" ||
  fail "too many sides message: $(cat "$work/err")"

# Levels: a shipped level by its name, a random dungeon, a level source's
# errors with their places (status 1), a bad dungeon specifier (status 2).
ln -s "$data/keep.map" "$work/keep.map"
"$vorn" -C "$work" --headless --frames 3 --level keep.map --players computer,computer,computer \
  || fail "the shipped keep.map did not play"
grep -q "^Map loaded$" "$work/messages.txt" || fail "keep.map was not loaded"
"$vorn" -C "$work" --headless --players computer,computer,computer --level dungeon:5:40:3 --frames 400
[ $? -eq 0 ] || fail "a dungeon game did not exit 0"
grep -Eq "^Computer [123] wins after [0-9]+ turns\.$" "$work/messages.txt" || fail "no winner on the dungeon"
printf 'size 6 4\nfloor . "Floor Flagstone"\nwall | "Wall L Brick"\n' > "$work/bad_level.txt"
"$vorn" -C "$work" --headless --frames 3 --level "$work/bad_level.txt" 2>"$work/err"; rc=$?
[ $rc -eq 1 ] || fail "a bad level source must give status 1, not $rc"
grep -q "bad_level.txt:3:1: unknown keyword 'wall'" "$work/err" || fail "bad level message: $(cat "$work/err")"
"$vorn" --level dungeon:1:500 2>"$work/err"; [ $? -eq 2 ] || fail "a bad dungeon must give status 2"
grep -q "the level dungeon:1:500 is no dungeon" "$work/err" || fail "bad dungeon message: $(cat "$work/err")"

"$vorn" --bogus 2>"$work/err"; [ $? -eq 2 ] || fail "unknown option must give status 2"
grep -q "usage:" "$work/err" || fail "no usage message"

printf '0 move 10 10\n1 wiggle\n' > "$work/bad.txt"
"$vorn" -C "$work" --headless --input "$work/bad.txt" 2>"$work/err"; [ $? -eq 2 ] || fail "bad script must give status 2"
grep -q "bad.txt:2: unknown event 'wiggle'" "$work/err" || fail "bad script message: $(cat "$work/err")"

printf '3 close\n' > "$work/close.txt"
"$vorn" -C "$work" --headless --input "$work/close.txt"; [ $? -eq 0 ] || fail "closing the window must give status 0"
grep -q "^AVG FPS = " "$work/messages.txt" || fail "closing the window lost the statistics"
[ "$(tail -n 1 "$work/messages.txt")" = "Exiting" ] || fail "closing the window lost the shut-down lines"

# A headless session recorded at one clock step replays at the default one:
# the same frames, the same log (timings aside), and the same recording again.
printf '0 move 300 150\n2 press left\n4 release left\n6 key down right\n30 key up right\n40 key down return\n41 key up return\n' >"$work/play.txt"
"$vorn" -C "$work" --headless --clock-step 7 --frames 120 --input "$work/play.txt" --record "$work/rec.txt" \
  --screenshot 60:"$work/a60.bmp" --screenshot 119:"$work/a119.bmp" || fail "the recorded run did not exit 0"
mv "$work/messages.txt" "$work/recorded.txt"
"$vorn" -C "$work" --headless --input "$work/rec.txt" --record "$work/again.txt" \
  --screenshot 60:"$work/b60.bmp" --screenshot 119:"$work/b119.bmp" || fail "the replay did not exit 0"
for f in 60 119; do cmp -s "$work/a$f.bmp" "$work/b$f.bmp" || fail "frame $f of the replay differs"; done
diff <(grep -v "FPS = " "$work/recorded.txt") <(grep -v "FPS = " "$work/messages.txt") >/dev/null ||
  fail "the replay's messages.txt differs"
cmp -s "$work/rec.txt" "$work/again.txt" || fail "recording the replay gave another recording"
"$vorn" -C "$work" --headless --record "$work/no-such-dir/rec.txt" 2>"$work/err"; [ $? -eq 2 ] ||
  fail "a recording that cannot be created must give status 2"
grep -q "no-such-dir/rec.txt: cannot create the recording" "$work/err" || fail "recording message: $(cat "$work/err")"

"$vorn" --fps 1001 2>"$work/err"; [ $? -eq 2 ] || fail "--fps above 1000 must give status 2"

# A fatal report reaches the terminal, with the source named inside the
# repository, also where "errors.txt" cannot be written.
broken="$work/broken"; mkdir "$broken"
for f in vornmain.res demo.res; do ln -s "$data/$f" "$broken/$f"; done
for errors in file directory; do
  [ $errors = directory ] && { rm -f "$broken/errors.txt"; mkdir "$broken/errors.txt"; }
  "$vorn" -C "$broken" --headless --frames 3 2>"$work/err"; rc=$?
  [ $rc -eq 1 ] || fail "a missing map file must give status 1, not $rc"
  grep -q "^Abnormal termination at " "$work/err" || fail "no report on stderr ($errors): $(cat "$work/err")"
  grep -q "^Error: Cannot open map file" "$work/err" || fail "report without its text: $(cat "$work/err")"
  grep -Eq "^File [a-z]+/[a-z_]+\.cpp on line [0-9]+\.$" "$work/err" || fail "source not named in the repository: $(cat "$work/err")"
done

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
