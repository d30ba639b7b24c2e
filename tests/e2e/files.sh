#!/usr/bin/env bash
# Every file the game opens, put in the way: a FIFO, a device, a folder or a
# link where the game reads or writes never blocks it and never redirects a
# write; a log that cannot be written is named once; a stale temporary save
# goes; a file name cannot break a log line. One small case each, as found.
set -u
vorn="$(readlink -f "$1")"
data="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
f5='5 key down f5\n7 key up f5\n'
f9='5 key down f9\n7 key up f9\n'

# case NAME: a fresh folder with the data files, the victim file outside it.
case_dir=""
new_case() {
  case_dir="$work/$1"
  mkdir "$case_dir"
  for g in vornmain.res demo.res test.map sound.res; do [ -e "$data/$g" ] && ln -s "$data/$g" "$case_dir/$g"; done
  printf 'keep me' >"$work/victim-$1"
}
run() { timeout 20 "$vorn" -C "$case_dir" --headless --frames 10 "$@" 2>"$case_dir/err"; }
expect() {  # STATUS RC FILE TEXT: the run's status and a line of FILE holding TEXT
  [ "$2" -eq "$1" ] || fail "$case_dir: status $2, not $1 ($(cat "$case_dir/err"))"
  grep -qF -- "$4" "$3" || fail "$case_dir: no '$4' in $3: $(cat "$3")"
}
victim_kept() { [ "$(cat "$work/victim-$1")" = "keep me" ] || fail "$1: the victim was written"; }

new_case load-fifo; mkfifo "$case_dir/save.vsg"; printf "$f9" >"$case_dir/in.txt"
run --input "$case_dir/in.txt"; expect 0 $? "$case_dir/messages.txt" "Cannot load save.vsg: it is not a regular file; the game goes on."

new_case start-fifo; mkfifo "$case_dir/in.vsg"
run --load "$case_dir/in.vsg"; expect 1 $? "$case_dir/err" "Cannot load $case_dir/in.vsg: it is not a regular file."

new_case start-device
run --load /dev/zero; expect 1 $? "$case_dir/err" "Cannot load /dev/zero: it is not a regular file."

new_case save-fifo; mkfifo "$case_dir/save.vsg"; printf "$f5" >"$case_dir/in.txt"
run --input "$case_dir/in.txt"
expect 0 $? "$case_dir/messages.txt" "Cannot save the game to save.vsg: cannot replace save.vsg (it is not a regular file)."

new_case save-link; ln -s "$work/victim-save-link" "$case_dir/save.vsg"; printf "$f5" >"$case_dir/in.txt"
run --input "$case_dir/in.txt"; expect 0 $? "$case_dir/messages.txt" "Game saved to save.vsg."
victim_kept save-link
[ -f "$case_dir/save.vsg" ] && [ ! -L "$case_dir/save.vsg" ] || fail "save-link: the link was not replaced"

new_case temp-link; ln -s "$work/victim-temp-link" "$case_dir/save.vsg.tmp"; printf "$f5" >"$case_dir/in.txt"
run --input "$case_dir/in.txt"; expect 0 $? "$case_dir/messages.txt" "Game saved to save.vsg."
victim_kept temp-link

new_case stale-temp; printf 'half a save' >"$case_dir/save.vsg.999999999.tmp"; printf 'old' >"$case_dir/save.vsg.tmp"
printf "$f5" >"$case_dir/in.txt"
run --input "$case_dir/in.txt"; expect 0 $? "$case_dir/messages.txt" "Game saved to save.vsg."
[ -z "$(ls "$case_dir" | grep '\.tmp$')" ] || fail "stale-temp: left $(ls "$case_dir")"

for kind in fifo link folder; do
  new_case "log-$kind"
  case $kind in
    fifo) mkfifo "$case_dir/messages.txt" ;;
    link) ln -s "$work/victim-log-$kind" "$case_dir/messages.txt" ;;
    folder) mkdir "$case_dir/messages.txt" ;;
  esac
  run; expect 0 $? "$case_dir/err" "cannot write messages.txt"
  [ "$(grep -c 'cannot write messages.txt' "$case_dir/err")" -eq 1 ] || fail "log-$kind: named more than once"
  victim_kept "log-$kind"
done

new_case errors-fifo; rm "$case_dir/demo.res"; mkfifo "$case_dir/errors.txt"
run; expect 1 $? "$case_dir/err" "cannot write errors.txt"

new_case record-fifo; mkfifo "$case_dir/rec.txt"
run --record "$case_dir/rec.txt"; expect 2 $? "$case_dir/err" "cannot create the recording (it is not a regular file)"

new_case shot-fifo; mkfifo "$case_dir/shot.bmp"
run --screenshot "3:$case_dir/shot.bmp"; expect 1 $? "$case_dir/err" "cannot write screenshot"

new_case shot-link; ln -s "$work/victim-shot-link" "$case_dir/shot.bmp"
run --screenshot "3:$case_dir/shot.bmp"; expect 0 $? "$case_dir/messages.txt" "Exiting"
victim_kept shot-link

new_case audio-fifo; mkfifo "$case_dir/sound.wav"
run --audio-out "$case_dir/sound.wav"; expect 1 $? "$case_dir/err" "cannot create the sound file (it is not a regular file)"

new_case line-break
run --load "$case_dir/two
lines.vsg"; expect 1 $? "$case_dir/messages.txt" "Cannot load $case_dir/two\\nlines.vsg: it cannot be opened."
grep -q "^lines.vsg" "$case_dir/messages.txt" && fail "line-break: the name broke a log line"

echo "files: all passed"
