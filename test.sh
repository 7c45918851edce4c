#!/usr/bin/env bash
# Sets up, builds and runs every test. GUI tests run offscreen; web pages come from a local test server.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cd build
ctest --output-on-failure --timeout 600 "$@"
