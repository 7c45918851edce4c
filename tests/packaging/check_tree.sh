#!/usr/bin/env bash
# Checks an installed Quorlin tree (a prefix, or the /usr of an unpacked package): every file in its
# place and nothing else, the link to the program, the icons at their sizes, and the desktop entry
# and AppStream metadata valid and pointing at one another.
# Usage: check_tree.sh PREFIX BUILD_DIR
set -euo pipefail
prefix=$1
build=$2
app_id=example.quorlin.Quorlin
sizes=(16 22 24 32 48 64 128 256 512)
fail() { echo "FAIL: $*" >&2; exit 1; }

desktop=share/applications/$app_id.desktop
metainfo=share/metainfo/$app_id.metainfo.xml
expected=(
  bin/quorlin bin/quorlin-brand lib/quorlin/quorlin lib/quorlin/Quorlin.chm
  "$desktop" "$metainfo" "share/icons/hicolor/scalable/apps/$app_id.svg"
  lib/systemd/user/quorlin-watch.service lib/systemd/user/quorlin-watch.timer
)
for s in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${s}x${s}/apps/$app_id.png")
done
# The help pages as the build copied them beside the program.
help_pages=$(cd "$build/help" && ls)
[ -n "$help_pages" ] || fail "the build has no help pages in $build/help"
for page in $help_pages; do
  expected+=("lib/quorlin/help/$page")
done
# Anything beyond the list, a stray build file or a file under another name, is a fault too.
diff -u <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) \
  || fail "the installed files differ from the expected ones (- expected, + installed)"

# The program sits beside its help; bin/quorlin is a relative link, so the tree can move.
[ -L "$prefix/bin/quorlin" ] || fail "bin/quorlin is not a link"
[[ $(readlink "$prefix/bin/quorlin") != /* ]] || fail "bin/quorlin is an absolute link"
[ "$(readlink -f "$prefix/bin/quorlin")" = "$(readlink -f "$prefix/lib/quorlin/quorlin")" ] \
  || fail "bin/quorlin does not lead to lib/quorlin/quorlin"
for program in lib/quorlin/quorlin bin/quorlin-brand; do
  [ -x "$prefix/$program" ] || fail "$program is not executable"
done
cmp -s "$prefix/lib/quorlin/Quorlin.chm" "$build/Quorlin.chm" || fail "lib/quorlin/Quorlin.chm is not the built help file"
for page in $help_pages; do
  cmp -s "$prefix/lib/quorlin/help/$page" "$build/help/$page" || fail "lib/quorlin/help/$page is not the built page"
done

for s in "${sizes[@]}"; do
  png=$prefix/share/icons/hicolor/${s}x${s}/apps/$app_id.png
  file -b "$png" | grep -q "^PNG image data, $s x $s," || fail "$png: $(file -b "$png")"
done
file -b "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" | grep -q "SVG" || fail "the scalable icon is not SVG"

# desktop-file-validate exits 0 on warnings; it must say nothing at all.
report=$(desktop-file-validate "$prefix/$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
appstreamcli validate --no-net "$prefix/$metainfo" || fail "appstreamcli validate"
# The tree check also finds the desktop entry the metadata launches.
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree"

# The menu's command and icon are what was installed.
exec_line=$(sed -n 's/^Exec=//p' "$prefix/$desktop")
[ "${exec_line%% *}" = quorlin ] || fail "the menu runs '$exec_line', not the installed bin/quorlin"
[ "$(sed -n 's/^Icon=//p' "$prefix/$desktop")" = "$app_id" ] || fail "the menu entry's icon is not $app_id"
grep -q "<binary>quorlin</binary>" "$prefix/$metainfo" || fail "the metadata does not name the quorlin binary"
grep -q "<image>https://[^<]*\.png</image>" "$prefix/$metainfo" || fail "the metadata has no screenshot"
# The user units: the service runs the installed program, and systemd finds nothing to say of
# either; a tree unpacked elsewhere than its prefix runs the program there.
service=$prefix/lib/systemd/user/quorlin-watch.service
exec_start=$(sed -n 's/^ExecStart=//p' "$service")
[ "${exec_start% watch run}" != "$exec_start" ] || fail "the service runs '$exec_start', not 'quorlin watch run'"
program_path=${exec_start% watch run}
[ "$(basename "$program_path")" = quorlin ] && [ "${program_path#/}" != "$program_path" ] \
  || fail "the service runs '$program_path', not an installed bin/quorlin"
units=$(mktemp -d)
runtime=$(mktemp -d)
trap 'rm -rf "$units" "$runtime"' EXIT
sed "s|^ExecStart=.*|ExecStart=$prefix/bin/quorlin watch run|" "$service" >"$units/quorlin-watch.service"
cp "$prefix/lib/systemd/user/quorlin-watch.timer" "$units/"
chmod 700 "$runtime"
report=$(cd "$units" && XDG_RUNTIME_DIR=$runtime systemd-analyze verify --user quorlin-watch.service quorlin-watch.timer 2>&1) \
  || fail "systemd-analyze verify: $report"
[ -z "$report" ] || fail "systemd-analyze verify: $report"
echo "ok: $prefix"
