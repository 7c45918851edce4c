#!/usr/bin/env bash
# Fails when a source file strays from .clang-format; prints what clang-format would change.
set -euo pipefail
cd "$1"
find app bench branding cli common config desktop engine files filters history pages reader search tests tools ui watch -name '*.cpp' -o -name '*.h' |
    xargs clang-format --dry-run --Werror
