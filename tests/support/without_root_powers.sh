#!/bin/sh
# Runs a command without the powers that let root pass over file permissions, so that a test of a
# read-only file or folder runs as a user meets it. Anyone else runs it as it is.
set -eu
if [ "$(id -u)" -eq 0 ]; then
  exec setpriv --bounding-set=-dac_override,-dac_read_search,-fowner -- "$@"
fi
exec "$@"
