#!/usr/bin/env bash
# Runs a command in a session of its own that a screen reader could read: a D-Bus session bus with
# its accessibility bus and registry (AT-SPI), and an Xvfb server, with HOME and the XDG folders
# under a temporary folder (named by QUORLIN_SESSION_WORK) so that nothing of the user's is read or
# touched. Qt programs started by the command report to the bus. Exits with the command's status.
# Usage: accessibility_session.sh COMMAND [ARGUMENT...]
set -euo pipefail

if [ "${1:-}" != --in-session ]; then
  [ $# -ge 1 ] || { echo "usage: $0 COMMAND [ARGUMENT...]" >&2; exit 2; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # Set before the buses start, so that their sockets and dconf's files go under $work too.
  export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
  export XDG_RUNTIME_DIR=$work/runtime QUORLIN_SESSION_WORK=$work
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset AT_SPI_BUS_ADDRESS
  status=0
  # -noreset: a server that resets when its last client leaves signals xvfb-run, which can then
  # report its own clean-up as failed whatever the command said.
  dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" "$0" --in-session "$@" ||
    status=$?
  exit "$status"
fi
shift
fail() { echo "FAIL: $*" >&2; exit 1; }

# No systemd here: the session bus starts the accessibility bus launcher from its service file,
# and the launcher's bus starts the registry the same way. Asking each for something starts it now
# and says plainly when it cannot be had.
a11y_bus=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress) ||
  fail "the accessibility bus did not start"
read -r a11y_bus <<<"$a11y_bus"
dbus-send --bus="$a11y_bus" --print-reply --dest=org.a11y.atspi.Registry /org/a11y/atspi/registry \
  org.freedesktop.DBus.Peer.Ping >/dev/null || fail "the accessibility registry did not start"

# Qt's bridge reports to the bus without asking whether a screen reader runs.
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
"$@"
