#!/usr/bin/env bash
# Fails when a source file strays from .clang-format; prints what clang-format would change.
# Usage: check_format.sh SOURCE_DIR FOLDER...
set -euo pipefail
cd "$1"
shift
find "$@" -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run --Werror
