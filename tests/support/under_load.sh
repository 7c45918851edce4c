#!/usr/bin/env bash
# Runs a command on a busy machine: CPU hogs (stress-ng), six for each core, keep every core busy
# as a build or a video call does (a load average of about 12 on two cores), until the command
# ends. Exits with the command's status.
# Usage: under_load.sh COMMAND [ARGUMENT...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 COMMAND [ARGUMENT...]" >&2; exit 2; }

stress-ng --cpu "$(($(nproc) * 6))" --cpu-method int64 --timeout 2h --quiet &
hogs=$!
trap 'kill "$hogs" 2>/dev/null || true; wait "$hogs" 2>/dev/null || true' EXIT
# The hogs are all running before the command starts.
for _ in $(seq 50); do
  [ "$(pgrep -c -P "$hogs" || true)" -ge "$(($(nproc) * 6))" ] && break
  sleep 0.1
done
status=0
"$@" || status=$?
exit "$status"
