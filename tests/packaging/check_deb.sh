#!/usr/bin/env bash
# Builds the Debian package with CPack, checks its dependencies, and checks the tree it unpacks
# like an installed one.
# Usage: check_deb.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack"; }
debs=("$out"/quorlin_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one quorlin_*.deb, found: ${debs[*]}"
deb=${debs[0]}
dpkg-deb -I "$deb"

# The libraries from dpkg-shlibdeps, and the parts loaded only at run time.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6webenginecore6 libqt6webenginecore6-bin qt6-qpa-plugins; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong architecture"

dpkg-deb -x "$deb" "$out/root"
[ "$(ls -A "$out/root")" = usr ] || fail "the package installs outside /usr: $(ls -A "$out/root")"
"$here/check_tree.sh" "$out/root/usr" "$build"
