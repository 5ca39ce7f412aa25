#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the editor need — only those missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev libgl-dev libmpv-dev libicu-dev libbenchmark-dev
  xvfb xauth fonts-ipafont-gothic fonts-ipafont-mincho ffmpeg
  qt6-translations-l10n openbox x11-utils xdotool
  desktop-file-utils libxml2-utils shared-mime-info libglib2.0-bin dpkg-dev file python3
  clang libclang-rt-14-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libswscale-dev libx264-dev
  chromium xdg-utils
  libxtst-dev
  libmecab-dev mecab-ipadic-utf8
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
