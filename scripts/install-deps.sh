#!/usr/bin/env bash
# Installs every Debian package Vell needs to build, run and test. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev fonts-noto-cjk
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev ffmpeg
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us
  libsodium-dev libsecret-1-dev
  libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev libpq-dev postgresql
  libzip-dev unzip
  espeak-ng sox xvfb xauth librsvg2-bin jq python3 sqlite3
  libdbus-1-dev dbus-daemon
  festival festvox-kallpc16k festvox-kdlpc16k festvox-us-slt-hts
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
