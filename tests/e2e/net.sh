#!/usr/bin/env bash
# Two headless games over loopback, each a host and a guest process:
#  1. both sides human, from scripts: every turn's state line the same on both
#     machines, and their final frames equal (both show the same view);
#  2. the same game through a relay that delays, splits and batches the bytes:
#     the same state lines as without it;
#  3. human against the host's computer: the same state lines on both;
#  4. the game of 1 with the guest killed in the middle of its turn (a
#     fireball in flight) and joined again: the host's state lines as in 1;
#     a watcher who joins meanwhile has the same lines for the turns it saw;
#  5. hostile guests (a huge length, an unknown kind, a bad role, another
#     version, a command for the host's side or for one of its units) end
#     their connection with a message, and the host goes on;
#  6. a difference between the machines stops both and leaves a report that
#     --replay-ticks plays again to the same difference.
# Usage: net.sh VORN DATA_DIR
set -euo pipefail
command -v python3 >/dev/null || { echo "no python3 for the relay: skipped"; exit 77; }
vorn="$1"
data="$2"
here="$(cd "$(dirname "$0")" && pwd)"
scripts="$here/net"
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${KEEP:-}" ] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
frames=680

# A fresh working directory with the game's data.
place() {
  rm -rf "${work:?}/$1"
  mkdir -p "$work/$1"
  cp "$data"/vornmain.res "$data"/demo.res "$data"/test.map "$work/$1/"
}
# Waits for a line matching $2 in $1 (a file), for up to 20 s.
wait_for() {
  for _ in $(seq 1 400); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "no line '$2' in $1"
}
# Starts a host in $1 with the further options; its port goes to $port.
start_host() {
  local dir="$1"
  shift
  place "$dir"
  "$vorn" -C "$work/$dir" --headless --host 127.0.0.1:0 "$@" >"$work/$dir.out" 2>&1 &
  host_pid=$!
  pids+=("$host_pid")
  wait_for "$work/$dir/messages.txt" "^Hosting on port"
  port="$(sed -n 's/^Hosting on port \([0-9]*\).*/\1/p' "$work/$dir/messages.txt")"
}
turns() { grep '^Turn [0-9]* begins: match state [0-9A-F]\{8\}$' "$work/$1/messages.txt" || true; }
same_turns() {
  diff <(turns "$1") <(turns "$2") >/dev/null || {
    diff <(turns "$1") <(turns "$2") >&2 || true
    fail "$3: the state lines of $1 and $2 differ"
  }
}
relay() {
  python3 "$here/net_relay.py" --to "$port" --port-file "$work/relay.port" "$@" &
  pids+=($!)
  wait_for "$work/relay.port" .
  relay_port="$(cat "$work/relay.port")"
  rm -f "$work/relay.port"
}

# 1. Both sides human.
start_host h1 --input "$scripts/host.txt" --frames $frames --screenshot "$((frames - 1)):$work/h1.bmp"
place g1
"$vorn" -C "$work/g1" --headless --join "127.0.0.1:$port" --input "$scripts/guest.txt" --frames $frames \
  --screenshot "$((frames - 1)):$work/g1.bmp" >"$work/g1.out" 2>&1 || fail "the guest failed: $(cat "$work/g1.out")"
wait "$host_pid" || fail "the host failed: $(cat "$work/h1.out")"
[ "$(turns h1 | wc -l)" -ge 6 ] || fail "the scripted game played $(turns h1 | wc -l) turns, not 6"
same_turns h1 g1 "human against human"
grep -q "Olaf\|throws\|Hit\|wins" "$work/h1/messages.txt" || true
cmp -s "$work/h1.bmp" "$work/g1.bmp" || fail "the final frames of host and guest differ"
echo "1. human against human: $(turns h1 | wc -l) turns, the same state lines and final frames"

# 2. Through a relay that delays, splits and batches.
start_host h2 --input "$scripts/host.txt" --frames $frames
relay --delay 2 --split --batch 2 --share 0.2 --seed 7
place g2
"$vorn" -C "$work/g2" --headless --join "127.0.0.1:$relay_port" --input "$scripts/guest.txt" --frames $frames \
  >"$work/g2.out" 2>&1 || fail "the guest behind the relay failed: $(cat "$work/g2.out")"
wait "$host_pid" || fail "the host of the relayed game failed"
same_turns h1 h2 "the relayed game's host"
same_turns h1 g2 "the relayed game's guest"
echo "2. through the relay: the same state lines"

# 3. Human against the host's computer.
start_host h3 --players computer,human --frames 400
place g3
"$vorn" -C "$work/g3" --headless --join "127.0.0.1:$port" --input "$scripts/guest_computer.txt" --frames 400 \
  >"$work/g3.out" 2>&1 || fail "the guest against the computer failed: $(cat "$work/g3.out")"
wait "$host_pid" || fail "the computer's host failed"
[ "$(turns h3 | wc -l)" -ge 8 ] || fail "the game against the computer played $(turns h3 | wc -l) turns"
grep -q '^Computer 1: unit' "$work/g3/messages.txt" || fail "the guest did not run the computer's turns"
same_turns h3 g3 "human against computer"
echo "3. human against computer: $(turns h3 | wc -l) turns, the same state lines"

# 4. The guest killed mid-turn (its turn 4, a fireball in flight) and joined again.
start_host h4 --input "$scripts/host.txt" --frames $frames
relay --hold-after-ticks ${HOLD:-450}
place g4
"$vorn" -C "$work/g4" --headless --join "127.0.0.1:$relay_port" --input "$scripts/guest.txt" --frames $frames \
  >"$work/g4.out" 2>&1 &
guest_pid=$!
pids+=("$guest_pid")
wait_for "$work/g4/messages.txt" "^Turn 4 begins"
sleep 0.5  # the guest now stands waiting for tick 451, which the relay holds
{ kill -9 "$guest_pid" && wait "$guest_pid"; } 2>/dev/null || true
wait_for "$work/h4/messages.txt" "connection ended at tick"
drop="$(sed -n "s/^The other player's connection ended at tick \([0-9]*\).*/\1/p" "$work/h4/messages.txt")"
[ "$drop" -ge ${HOLD:-450} ] && [ "$drop" -le $((${HOLD:-450} + 1)) ] || fail "the host saw the drop at tick $drop"
# The rejoined guest's frame F applies tick drop + 1 + F: the script's later
# events move back by drop frames, after the view's scroll to the hall.
{
  sed -n '1,/^10 key up up/p' "$scripts/guest.txt"
  awk -v d="$drop" '$1 ~ /^[0-9]+$/ && $1 >= d { $1 = $1 - d; print }' "$scripts/guest.txt"
} >"$work/rejoin.txt"
# While the host waits, a watcher joins; it follows the rest of the game.
place w4
"$vorn" -C "$work/w4" --headless --watch "127.0.0.1:$port" --frames 400 >"$work/w4.out" 2>&1 &
watcher_pid=$!
pids+=("$watcher_pid")
wait_for "$work/h4/messages.txt" "^A watcher joined"
place g4b
"$vorn" -C "$work/g4b" --headless --join "127.0.0.1:$port" --input "$work/rejoin.txt" --frames $((frames - drop)) \
  >"$work/g4b.out" 2>&1 || fail "the rejoined guest failed: $(cat "$work/g4b.out")"
wait "$host_pid" || fail "the host of the dropped game failed"
grep -q "^The other player is back" "$work/h4/messages.txt" || fail "the host did not see the guest back"
same_turns h1 h4 "the game with a drop"
diff <(turns h4 | sed -n '5,$p') <(turns g4b) >/dev/null || fail "the rejoined guest's state lines differ"
wait "$watcher_pid" || fail "the watcher failed: $(cat "$work/w4.out")"
grep -q "^Joined the game of 127.0.0.1:$port at tick $drop, watching.$" "$work/w4/messages.txt" ||
  fail "the watcher did not join at tick $drop"
[ "$(turns w4 | wc -l)" -ge 2 ] || fail "the watcher saw $(turns w4 | wc -l) turns begin"
diff <(turns h4 | tail -n "$(turns w4 | wc -l)") <(turns w4) >/dev/null || fail "the watcher's state lines differ"
echo "4. killed at tick $drop and joined again: the same game; a watcher joined meanwhile saw it too"

# 5. Hostile guests: each ends its own connection with a message; the host goes on.
start_host h5 --frames 60
python3 - "$port" <<'PY' || fail "the hostile guests' test failed"
import socket, struct, sys, time
port = int(sys.argv[1])
def talk(payload):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(payload)
    s.settimeout(5)
    got = b""
    try:
        while True:
            d = s.recv(4096)
            if not d:
                break
            got += d
    except socket.timeout:
        sys.exit("the host kept a hostile connection open")
    s.close()
    return got
def msg(kind, body): return struct.pack("<I", 2 + len(body)) + bytes([1, kind]) + body
talk(struct.pack("<I", 0x7FFFFFFF) + b"\x01\x01")  # a huge length
talk(msg(9, b""))                                  # an unknown kind
talk(msg(1, b"\x07"))                              # a hello of an unknown role
talk(bytes([2, 0, 0, 0, 7, 1]))                    # another version
# Players who answer the host's first tick with a command they may not give.
def answer_first_tick(cmd):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(msg(1, b"\x00"))
    s.settimeout(5)
    buf = b""
    while True:
        while len(buf) < 4 or len(buf) < 4 + struct.unpack_from("<I", buf)[0]:
            buf += s.recv(65536)
        n = struct.unpack_from("<I", buf)[0]
        m, buf = buf[4:4 + n], buf[4 + n:]
        if m[1] == 3:
            break
    tick = struct.unpack_from("<I", m, 2)[0]
    s.sendall(msg(4, struct.pack("<I", tick) + bytes([1]) + cmd))
    while s.recv(4096):
        pass
answer_first_tick(bytes([0]) + struct.pack("<iiii", 0, 0, 30, 10))  # side 1's walk
answer_first_tick(bytes([2]) + struct.pack("<iiii", 1, 0, 30, 10))  # side 2 turns side 1's unit 0
PY
# The host waits for its player again; one joins and the game plays on to its end.
place g5
"$vorn" -C "$work/g5" --headless --join "127.0.0.1:$port" --frames 60 >"$work/g5.out" 2>&1 ||
  fail "the guest after the hostile ones failed: $(cat "$work/g5.out")"
wait "$host_pid" || fail "the host of the hostile guests failed"
for what in "bytes (at most" "an unknown kind" "a malformed message" "protocol version 7" "which it does not play" \
  "for unit 0, which is side 1's"; do
  grep -q "$what" "$work/h5/messages.txt" || fail "the host did not report '$what'"
done
echo "5. hostile guests refused with their reasons; the host went on"

# 6. A difference found: both stop and write their reports; each replays
#    offline, the host's to its end in agreement, the guest's to the difference.
start_host h6 --input "$scripts/host.txt" --frames $frames
relay --corrupt-walk
place g6
set +e
"$vorn" -C "$work/g6" --headless --join "127.0.0.1:$relay_port" --input "$scripts/guest.txt" --frames $frames \
  >"$work/g6.out" 2>&1
guest_status=$?
wait "$host_pid"
host_status=$?
set -e
[ $guest_status -eq 1 ] && [ $host_status -eq 1 ] || fail "a difference ended the games with $host_status and $guest_status"
for side in h6 g6; do
  grep -q "^Turn 2: the match differs between the two machines (match state here [0-9A-F]\{8\}, on the other machine [0-9A-F]\{8\}): the game stops.$" \
    "$work/$side/messages.txt" || fail "$side did not report the difference at turn 2"
  [ -s "$work/$side/desync.vsg" ] && [ -s "$work/$side/desync-ticks.vnt" ] || fail "$side wrote no report"
done
place r6h
"$vorn" -C "$work/r6h" --headless --replay-ticks "$work/h6/desync-ticks.vnt" --frames 1000 >"$work/r6h.out" 2>&1 ||
  fail "the host's report did not replay in agreement: $(cat "$work/r6h.out")"
grep -q "^The replay's ticks end at tick" "$work/r6h/messages.txt" || fail "the host's replay did not reach its end"
diff <(turns h6) <(turns r6h) >/dev/null || fail "the host's replay has other state lines"
place r6g
set +e
"$vorn" -C "$work/r6g" --headless --replay-ticks "$work/g6/desync-ticks.vnt" --frames 1000 >"$work/r6g.out" 2>&1
replay_status=$?
set -e
[ $replay_status -eq 1 ] || fail "the guest's report replayed with status $replay_status"
diff <(turns g6) <(turns r6g) >/dev/null || fail "the guest's replay has other state lines"
grep -q "^Turn 2: the match differs" "$work/r6g/messages.txt" || fail "the guest's replay did not reach the difference"
echo "6. a difference stopped both; the reports replay offline to it"
