#!/usr/bin/env bash
# Sets up, builds and starts Quorlin.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Quorlin is a desktop program and needs a graphical display, but neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  echo "Start it from a desktop session (or under Xvfb: xvfb-run ./run.sh)." >&2
  exit 1
fi
exec build/quorlin "$@"
