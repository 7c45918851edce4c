#!/usr/bin/env bash
# How the window answers a screen reader while a quick search lists a page of many matching links:
# the program runs under Xvfb with its accessibility bridge on, a local server serves one page of
# N links, and accessible_list_bench.py asks the window over AT-SPI every 50 ms.
# Usage: accessible_list_bench.sh QUORLIN_EXECUTABLE [LINKS (200000)] [--stop-after SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != --in-session ]; then
  [ $# -ge 1 ] || { echo "usage: $0 QUORLIN_EXECUTABLE [LINKS] [--stop-after SECONDS]" >&2; exit 2; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$HOME" "$XDG_CONFIG_HOME/Quorlin" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$work/site"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset AT_SPI_BUS_ADDRESS
  program=$(realpath "$1")
  shift
  dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
    "$0" --in-session "$work" "$program" "$@"
  exit
fi

work=$2
program=$3
links=${4:-200000}
shift 4 || shift $#

/usr/bin/python3 - "$work/site/page" "$links" <<'PY'
import sys
with open(sys.argv[1], 'w') as page:
    page.write('<html><body>')
    for i in range(int(sys.argv[2])):
        page.write(f'<a href="/t?id={i}">apple thread {i}</a>\n')
    page.write('</body></html>')
PY
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$work/site" && exec /usr/bin/python3 -c '
import http.server, sys
class Page(http.server.SimpleHTTPRequestHandler):
    def guess_type(self, path): return "text/html; charset=utf-8"
    def log_message(self, *args): pass
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Page).serve_forever()' "$port") &
server=$!
printf '[General]\nURL1=http://127.0.0.1:%s/page\nMenu1=*\nForum1=" "\n' "$port" >"$XDG_CONFIG_HOME/Quorlin/Quorlin.conf"

dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
"$program" >"$work/quorlin.log" 2>&1 &
app=$!
trap 'kill $app $server 2>/dev/null || true' EXIT
sleep 5
xdotool search --name '^Quorlin$' windowactivate --sync >/dev/null 2>&1 || true
xdotool type apple
echo "page of $links matching links"
/usr/bin/python3 "$here/accessible_list_bench.py" "$@"
