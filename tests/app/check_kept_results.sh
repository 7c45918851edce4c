#!/usr/bin/env bash
# A watch's kept results and a run's unread sites, as a screen reader user meets them: over the
# accessibility bus of a session of its own.
# Usage: check_kept_results.sh QUORLIN_EXECUTABLE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" != --in-session ]; then
  [ $# -eq 1 ] || { echo "usage: $0 QUORLIN_EXECUTABLE" >&2; exit 2; }
  exec "$here/../support/accessibility_session.sh" "$0" --in-session "$(realpath "$1")"
fi
status=0
/usr/bin/python3 "$here/kept_results.py" "$2" "$QUORLIN_SESSION_WORK" || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- the program's output:"
  cat "$QUORLIN_SESSION_WORK/quorlin.log" || true
fi
exit "$status"
