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

# xvfb_session FIRST LAST GEOMETRY: start_xvfb, then at exit the game
# ($gpid), the window manager ($wmpid) and the server go and the scratch
# folder ($work) is removed; DISPLAY is set. Exits 77 (skipped) when no
# server could be started.
xvfb_session() {
  start_xvfb "$@"
  trap 'xvfb_session_end' EXIT
  [ -n "$display" ] || { echo "no Xvfb display could be started here: skipped"; exit 77; }
  export DISPLAY="$display"
}
xvfb_session_end() {
  [ -n "${gpid:-}" ] && kill "$gpid" 2>/dev/null
  [ -n "${wmpid:-}" ] && kill "$wmpid" 2>/dev/null
  kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
