# Sourced by the browser test and the browser benchmark: serves DIR on
# 127.0.0.1 on a free port (scripts/web_serve.js), logging to LOG, and waits
# until it listens. Sets spid (its process id, for the caller to stop) and
# url (its address, empty when it did not start).
start_page_server() {
  local dir="$1" log="$2"
  node "$(dirname "${BASH_SOURCE[0]}")/web_serve.js" "$dir" 0 >"$log" 2>&1 &
  spid=$!
  url=""
  for _ in $(seq 100); do
    url="$(sed -n 's/^Serving .* at \(http:[^ ]*\)$/\1/p' "$log")"
    [ -n "$url" ] && break
    kill -0 "$spid" 2>/dev/null || break
    sleep 0.05
  done
}
