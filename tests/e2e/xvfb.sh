# Sourced by the X-server tests: starts Xvfb on the first free display
# between FIRST and LAST with a screen of GEOMETRY (e.g. 1024x768x24) and
# waits until it answers. Sets display (":N", empty when none started) and
# xpid (its process id, for the caller to stop).
start_xvfb() {
  local first="$1" last="$2" geometry="$3" n
  display=""
  for n in $(seq "$first" "$last"); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "$geometry" -nolisten tcp >/dev/null 2>&1 &
    xpid=$!
    for _ in $(seq 50); do xdpyinfo -display ":$n" >/dev/null 2>&1 && { display=":$n"; break; }; sleep 0.1; done
    [ -n "$display" ] && break
    kill "$xpid" 2>/dev/null
  done
}
