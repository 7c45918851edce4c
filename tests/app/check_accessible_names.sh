#!/usr/bin/env bash
# Every control of the main window is announced with its label, read as a screen reader reads it:
# over the accessibility bus (AT-SPI) of a session of its own, under Xvfb.
# Usage: check_accessible_names.sh QUORLIN_EXECUTABLE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# The system's interpreter: the AT-SPI bindings are Debian packages, not in another Python on PATH.
python=/usr/bin/python3

if [ "${1:-}" != --in-session ]; then
  [ $# -eq 1 ] || { echo "usage: $0 QUORLIN_EXECUTABLE" >&2; exit 2; }
  exec "$here/../support/accessibility_session.sh" "$0" --in-session "$(realpath "$1")"
fi

program=$2
work=$QUORLIN_SESSION_WORK

# A one-site table, so that the deep search box shows an address, as it does for a user. The
# address is never loaded: no search is started.
mkdir -p "$XDG_CONFIG_HOME/Quorlin"
printf '[General]\nURL1=http://forum.quorlin.invalid/\nMenu1=*\nForum1=*\n' >"$XDG_CONFIG_HOME/Quorlin/Quorlin.conf"

"$program" >"$work/quorlin.log" 2>&1 &
pid=$!
stop_program() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
trap stop_program EXIT

status=0
"$python" "$here/accessible_names.py" --app Quorlin --window Quorlin --pid "$pid" --timeout 30 \
  "$here/main_window_accessible_names.txt" || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- the program's output:"
  cat "$work/quorlin.log"
fi
exit "$status"
