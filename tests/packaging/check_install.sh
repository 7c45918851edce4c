#!/usr/bin/env bash
# cmake --install into a temporary prefix, then the tree check.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
here=$(dirname "$0")
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
"$here/check_tree.sh" "$prefix" "$build"
