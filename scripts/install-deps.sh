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
  openbox sway x11-xserver-utils wmctrl
  fonts-noto-cjk fonts-dejavu-core
)
# The machine's own Node.js (with npm) is used when there is one.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

# A package whose triggers are still to run (another apt-get is at work) is
# installed all the same.
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null |
    grep -Eq "^install ok (installed|triggers-pending|triggers-awaited)$" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  # Another apt-get may hold the package lock: wait for it, ten minutes at most.
  lock_wait=(-o DPkg::Lock::Timeout=600)
  $SUDO apt-get "${lock_wait[@]}" update -qq
  $SUDO apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# The pages' tool chain, pinned by web/package-lock.json.
if [ -f web/package-lock.json ]; then
  stamp=web/node_modules/.orvane-lock
  if [ ! -f "$stamp" ] || ! cmp -s web/package-lock.json "$stamp"; then
    (cd web && npm ci --no-audit --no-fund --loglevel=error)
    cp web/package-lock.json "$stamp"
  fi
fi
