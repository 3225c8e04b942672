#!/usr/bin/env bash
# Installs every Debian package the suite needs to build, run and test.
# Does nothing when all of them are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libjsoncpp-dev libsimdjson-dev libcurl4-openssl-dev libssl-dev
  zlib1g-dev libminizip-dev libpng-dev
  libopencv-dev
  libmariadb-dev mariadb-server
  qt6-base-dev qt6-translations-l10n libx11-dev libxext-dev libfreetype-dev libfontconfig-dev libgif-dev libatspi2.0-dev at-spi2-core dbus-daemon
  libavcodec-dev libavutil-dev libswscale-dev libx264-dev
  libcpp-httplib-dev libqrencode-dev
  fonts-noto-cjk xvfb openbox x11-utils xdotool imagemagick curl jq locales
  desktop-file-utils libglib2.0-bin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "installing the missing packages needs root or sudo: run as root 'apt-get install ${missing[*]}'" >&2
    exit 1
  fi
  SUDO=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
