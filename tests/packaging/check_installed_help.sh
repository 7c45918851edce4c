#!/usr/bin/env bash
# The installed program, started through its bin/quorlin link, opens its own help page on F1: the
# keywords' page, where the focus is at start.
# Needs an X server (run it under xvfb-run) and xdotool. The desktop opener is xdg-open; a stand-in
# on PATH records what it is given.
# Usage: check_installed_help.sh BUILD_DIR
set -euo pipefail
build=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
mkdir -p "$work/opener" "$work/config"
cat >"$work/opener/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$*" >>"$work/opened"
OPENER
chmod +x "$work/opener/xdg-open"

# Started from elsewhere, so neither the working folder nor the build tree can supply the page.
cd "$work"
PATH=$work/opener:$PATH XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb "$prefix/bin/quorlin" \
  >"$work/quorlin.log" 2>&1 &
pid=$!

window=
for _ in $(seq 300); do
  window=$(xdotool search --pid "$pid" --onlyvisible --name '^Quorlin$' 2>/dev/null | head -n1) || true
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/quorlin.log"; fail "quorlin ended early"; }
  sleep 0.1
done
[ -n "$window" ] || { cat "$work/quorlin.log"; fail "no main window appeared"; }
xdotool windowfocus --sync "$window"
xdotool key --window "$window" F1

for _ in $(seq 100); do
  [ -s "$work/opened" ] && break
  sleep 0.1
done
[ -s "$work/opened" ] || { cat "$work/quorlin.log"; fail "F1 opened nothing"; }
opened=$(head -n1 "$work/opened")
opened=${opened#file://}
page=$prefix/lib/quorlin/help/keywords.htm
[ "$opened" = "$page" ] || fail "F1 opened '$opened', not $page"
echo "ok: F1 opened $opened"
