#!/usr/bin/env bash
# Runs a command on a D-Bus session bus of its own with a secret service (gnome-keyring-daemon, its
# login collection created and unlocked), or with none, and with HOME and the XDG folders under a
# temporary folder (named by QUORLIN_SESSION_WORK) so that nothing of the user's is read or touched.
# The bus starts nothing by itself: without the daemon no secret service can appear behind the
# test's back. Exits with the command's status.
# --kde VERSION makes it a KDE desktop of that version, on which QtKeychain asks the wallet first.
# Usage: secret_session.sh [--no-secret-service] [--kde VERSION] COMMAND [ARGUMENT...]
set -euo pipefail
source "$(dirname "$0")/private_bus.sh"

if [ "${1:-}" != --in-session ]; then
  usage() {
    echo "usage: $0 [--no-secret-service] [--kde VERSION] COMMAND [ARGUMENT...]" >&2
    exit 2
  }
  service=1 kde=""
  while [ $# -gt 0 ]; do
    case "$1" in
      --no-secret-service) service=0 ;;
      --kde) [ $# -ge 2 ] || usage; kde=$2; shift ;;
      --) shift; break ;;
      -*) usage ;;
      *) break ;;
    esac
    shift
  done
  [ $# -ge 1 ] || usage
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # The XDG folders under HOME, so that one search of HOME finds whatever anything wrote.
  export HOME=$work/home
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
  export XDG_RUNTIME_DIR=$work/runtime QUORLIN_SESSION_WORK=$work
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # The desktop decides which store QtKeychain picks; on a KDE desktop it would be the wallet.
  unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_KEYRING_CONTROL
  if [ -n "$kde" ]; then
    export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=$kde
  fi
  write_private_bus_config "$work"
  status=0
  dbus-run-session --config-file="$work/session.conf" -- "$0" --in-session "$work" "$service" "$@" || status=$?
  exit "$status"
fi

work=$2
service=$3
shift 3
fail() { echo "secret_session.sh: $*" >&2; exit 1; }

daemon=""
stop_daemon() {
  if [ -n "$daemon" ]; then
    kill "$daemon" 2>/dev/null || true
    wait "$daemon" 2>/dev/null || true
  fi
}
trap stop_daemon EXIT

secrets_owned() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true
}

if [ "$service" = 1 ]; then
  # --foreground keeps it our child, to stop at the end. The password on stdin creates the login
  # collection and unlocks it, so that nothing asks for one.
  printf 'quorlin-test' | gnome-keyring-daemon --foreground --unlock --components=secrets \
    >"$work/keyring.log" 2>&1 &
  daemon=$!
  for _ in $(seq 100); do
    secrets_owned && break
    kill -0 "$daemon" 2>/dev/null || break
    sleep 0.1
  done
  secrets_owned || { cat "$work/keyring.log" >&2; fail "gnome-keyring-daemon did not come up on the session bus"; }
  # The collection takes a secret and gives it back before the command relies on it.
  probe=probe-$RANDOM
  printf '%s' "$probe" | secret-tool store --label=probe quorlin-session probe ||
    { cat "$work/keyring.log" >&2; fail "secret-tool could not store in the login collection"; }
  [ "$(secret-tool lookup quorlin-session probe)" = "$probe" ] ||
    { cat "$work/keyring.log" >&2; fail "secret-tool did not read back what it stored"; }
  secret-tool clear quorlin-session probe
elif secrets_owned; then
  fail "a secret service answers on a bus that should have none"
fi

"$@"
