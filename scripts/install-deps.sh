#!/usr/bin/env bash
# Installs everything the build, the program and the tests need, from Debian's
# packages and the npm registry. Does nothing when it is all present already.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git clang-format
  nlohmann-json3-dev libcurl4-openssl-dev libssl-dev openssl libbrotli-dev libasio-dev
  libsecret-1-dev libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev qt6-tools-dev-tools
  libqt6svg6 qt6-image-formats-plugins librsvg2-bin icoutils
  libx11-dev libxext-dev libxfixes-dev libxi-dev libgl-dev libgl1-mesa-dri libglx-mesa0
  g++-mingw-w64-x86-64 mingw-w64-x86-64-dev wine64
  gnome-keyring libsecret-tools dbus dbus-x11
  xvfb xauth xdotool x11-utils procps xterm imagemagick picom weston xwayland xfwm4
  fonts-noto-cjk fonts-dejavu-core
)
# The machine's own Node.js (with npm) is used when there is one.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The pages' tool chain, pinned by web/package-lock.json.
if [ -f web/package-lock.json ]; then
  stamp=web/node_modules/.orvane-lock
  if [ ! -f "$stamp" ] || ! cmp -s web/package-lock.json "$stamp"; then
    (cd web && npm ci --no-audit --no-fund --loglevel=error)
    cp web/package-lock.json "$stamp"
  fi
fi
