#!/usr/bin/env bash
# Runs a command in a desktop of its own: a session bus and an Xvfb server, a notification daemon
# (dunst) and an XEmbed system tray (trayer), with HOME and the XDG folders under a temporary folder
# so that nothing of the user's is read or touched. Exits with the command's status.
# Usage: desktop_session.sh [--no-tray] [--no-notifications] COMMAND [ARGUMENT...]
set -euo pipefail
source "$(dirname "$0")/private_bus.sh"

usage() {
  echo "usage: $0 [--no-tray] [--no-notifications] COMMAND [ARGUMENT...]" >&2
  exit 2
}

if [ "${1:-}" != --in-session ]; then
  tray=1 notifications=1
  while [ $# -gt 0 ]; do
    case "$1" in
      --no-tray) tray=0 ;;
      --no-notifications) notifications=0 ;;
      --) shift; break ;;
      -*) usage ;;
      *) break ;;
    esac
    shift
  done
  [ $# -ge 1 ] || usage

  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY

  # The standard session bus starts dunst from its service file on the first notice: with
  # --no-notifications there would still be a daemon. This bus starts nothing by itself.
  write_private_bus_config "$work"

  status=0
  # -noreset: a server that resets when its last client leaves signals xvfb-run, which can then
  # report its own clean-up as failed whatever the command said.
  dbus-run-session --config-file="$work/session.conf" -- \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
    "$0" --in-session "$work" "$tray" "$notifications" "$@" || status=$?
  exit "$status"
fi

work=$2
tray=$3
notifications=$4
shift 4

helpers=()
stop_helpers() {
  for pid in "${helpers[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap stop_helpers EXIT

# Waits up to 10 seconds for CHECK to succeed while the helper PID runs; its LOG says why not.
wait_for() {
  local what=$1 pid=$2 log=$3
  shift 3
  for _ in $(seq 100); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "desktop_session.sh: $what did not start; its output:" >&2
  cat "$log" >&2
  exit 1
}

notifications_owned() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q true
}

# No X tool prints a selection's owner; libX11 answers directly.
tray_owned() {
  /usr/bin/python3 - <<'EOF'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetSelectionOwner.restype = ctypes.c_ulong
x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit(1)
sys.exit(0 if x11.XGetSelectionOwner(display, x11.XInternAtom(display, b"_NET_SYSTEM_TRAY_S0", 0)) else 1)
EOF
}

if [ "$notifications" = 1 ]; then
  # Notices stay on screen until closed, so a test can act on them, and closed ones go to the
  # history, where dunstctl lists them.
  cat >"$work/dunstrc" <<'EOF'
[global]
    monitor = 0
    follow = none
    markup = full
    format = "<b>%s</b>\n%b"
    sticky_history = yes
    history_length = 50
    idle_threshold = 0
    show_indicators = no
    # Lowest id first: "dunstctl action N" acts on the N-th notice shown.
    sort = yes

[urgency_low]
    timeout = 0

[urgency_normal]
    timeout = 0

[urgency_critical]
    timeout = 0
EOF
  dunst -config "$work/dunstrc" -verbosity debug >"$work/dunst.log" 2>&1 &
  helpers+=($!)
  wait_for dunst "$!" "$work/dunst.log" notifications_owned
fi

if [ "$tray" = 1 ]; then
  trayer --edge top --align right --widthtype request --height 24 --SetDockType true >"$work/trayer.log" 2>&1 &
  helpers+=($!)
  wait_for trayer "$!" "$work/trayer.log" tray_owned
fi

export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
# A failure on a desktop may be the desktop's: show what its helpers said.
if [ "$status" != 0 ]; then
  for log in "$work"/dunst.log "$work"/trayer.log; do
    [ -s "$log" ] || continue
    echo "desktop_session.sh: $(basename "$log"):" >&2
    grep -v XEvent "$log" | tail -n 60 >&2
  done
fi
exit "$status"
