#!/usr/bin/env bash
# Runs a test program with folders of its own in place of the user's: HOME,
# USERPROFILE, APPDATA, LOCALAPPDATA and the XDG folders point into a fresh
# temporary folder, removed afterwards, and there is no session bus (tests
# that need one start their own). So no test reads or writes the user's
# settings, log, data or keyring.
set -euo pipefail
root=$(mktemp -d "${TMPDIR:-/tmp}/orvane-test-XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/{home,roaming,local,config,data,cache,state,runtime}
chmod 700 "$root/runtime"
export HOME="$root/home" USERPROFILE="$root/home" APPDATA="$root/roaming" \
  LOCALAPPDATA="$root/local" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
  XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state" XDG_RUNTIME_DIR="$root/runtime"
unset DBUS_SESSION_BUS_ADDRESS
"$@"
