#!/usr/bin/env bash
# Runs a command inside a private D-Bus session whose Secret Service name is
# owned by a stand-in that never answers (the first argument, the program
# stalled_secret_service).
set -euo pipefail
if [ -z "${ORVANE_STALLED_SESSION:-}" ]; then
  export ORVANE_STALLED_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi
stand_in=$1
shift
scratch=$(mktemp -d)
trap 'if [ -n "${stand_in_pid:-}" ]; then kill "$stand_in_pid" 2>/dev/null || true; fi; rm -rf "$scratch"' EXIT
export XDG_RUNTIME_DIR="$scratch/run" HOME="$scratch/home"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
"$stand_in" >"$scratch/ready" &
stand_in_pid=$!
for _ in $(seq 100); do
  grep -q ready "$scratch/ready" && break
  sleep 0.05
done
grep -q ready "$scratch/ready"
"$@"
