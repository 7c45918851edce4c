#!/usr/bin/env bash
# Every control of the main window is announced with its label, read as a screen reader reads it:
# over the accessibility bus (AT-SPI) of a D-Bus session of its own, under Xvfb.
# Usage: check_accessible_names.sh QUORLIN_EXECUTABLE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# The system's interpreter: the AT-SPI bindings are Debian packages, not in another Python on PATH.
python=/usr/bin/python3

if [ "${1:-}" != --in-session ]; then
  [ $# -eq 1 ] || { echo "usage: $0 QUORLIN_EXECUTABLE" >&2; exit 2; }
  program=$(realpath "$1")
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # Set before the buses start, so that their sockets, dconf's files and the site table all go
  # under $work and nothing of the user's is read or touched.
  export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset AT_SPI_BUS_ADDRESS
  # -noreset: a server that resets when its last client leaves signals xvfb-run, which can then
  # report its own clean-up as failed whatever the check said.
  dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" "$0" --in-session "$program" "$work"
  exit
fi

program=$2
work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

# No systemd here: the session bus starts the accessibility bus launcher from its service file,
# and the launcher's bus starts the registry the same way. Asking each for something starts it now
# and says plainly when it cannot be had.
a11y_bus=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress) ||
  fail "the accessibility bus did not start"
read -r a11y_bus <<<"$a11y_bus"
dbus-send --bus="$a11y_bus" --print-reply --dest=org.a11y.atspi.Registry /org/a11y/atspi/registry \
  org.freedesktop.DBus.Peer.Ping >/dev/null || fail "the accessibility registry did not start"

# A one-site table, so that the deep search box shows an address, as it does for a user. The
# address is never loaded: no search is started.
mkdir -p "$XDG_CONFIG_HOME/Quorlin"
printf '[General]\nURL1=http://forum.quorlin.invalid/\nMenu1=*\nForum1=*\n' >"$XDG_CONFIG_HOME/Quorlin/Quorlin.conf"

# Qt's bridge reports to the bus without asking whether a screen reader runs.
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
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
