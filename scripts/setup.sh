#!/usr/bin/env bash
# Installs the Debian packages Quorlin needs (only the missing ones) and builds it into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libqt6webenginecore6-bin qt6-qpa-plugins
  libgl1-mesa-dri fonts-dejavu-core fonts-liberation
  xvfb xauth
  libqt6sql6-sqlite qcoro-qt6-dev
  dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi
  libxcb1-dev fp-utils libchm-dev
  librsvg2-bin desktop-file-utils appstream xdotool file dpkg-dev
  clang-format
  dunst trayer libx11-6 python3 openssl stress-ng qt6-gtk-platformtheme systemd
  libgumbo-dev libjs-jquery
  libcurl4-openssl-dev python3-aiosmtpd
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  webext-ublock-origin-chromium
  python3-feedparser
  qtkeychain-qt6-dev gnome-keyring libsecret-tools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

build_type="${QUORLIN_BUILD_TYPE:-RelWithDebInfo}"
cmake -S . -B build -DCMAKE_BUILD_TYPE="$build_type" >/dev/null
cmake --build build --parallel "$(nproc)"
