#!/usr/bin/env bash
# Start-up and at-rest figures of the program on a virtual display, beside a
# minimal Qt WebEngine window (one frameless 720 x 320 static page, the bench
# target minimal_webview) measured in the same run:
#   - the time from process start to the window being mapped;
#   - the memory of the whole process tree (browser, renderer and GPU
#     processes included) once settled;
#   - the CPU use at rest of the whole tree and of the X server, in % of one
#     core, after a settle of 12 s, over 20 s.
# It prints both and their ratio.
#   bash scripts/bench-startup.sh [program]   (default: the one of the bench build)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/bench/src/app/orvane}
bash scripts/bench-build.sh minimal_webview $([ -n "${1:-}" ] || echo orvane) >/dev/null
program=$(realpath "$program")
minimal=$(realpath build/bench/bench/minimal_webview)
settle=${SETTLE_SECONDS:-12}
span=${MEASURE_SECONDS:-20}
ticks=$(getconf CLK_TCK)

scratch=$(mktemp -d)
cleanup() {
  [ -n "${pid:-}" ] && kill -KILL -- "-$pid" 2>/dev/null || true
  [ -n "${bus:-}" ] && kill "$bus" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# The CPU ticks (user and system) the processes have used so far.
cpu_ticks() {
  local total=0 p
  for p in "$@"; do
    local fields
    fields=$(sed 's/^.*) //' "/proc/$p/stat" 2>/dev/null) || continue
    # Fields after the name: state is the first, utime the 12th, stime the 13th.
    total=$((total + $(awk '{ print $12 + $13 }' <<<"$fields")))
  done
  echo "$total"
}

# measure NAME WINDOW-NAME PROGRAM...: one subject on a display of its own.
measure() {
  local name=$1 window=$2
  shift 2
  local run="$scratch/$name"
  mkdir -p "$run"/{roaming,local,home,tmp,runtime}
  chmod 700 "$run/runtime"
  exec 3>"$run/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$run/display" ] && break; sleep 0.05; done
  exec 3>&-
  export DISPLAY=":$(head -n1 "$run/display")"
  eval "$(dbus-launch --sh-syntax)"
  bus=$DBUS_SESSION_BUS_PID
  export APPDATA="$run/roaming" LOCALAPPDATA="$run/local" USERPROFILE="$run/home" \
    HOME="$run/home" TMPDIR="$run/tmp" XDG_RUNTIME_DIR="$run/runtime" \
    XDG_CONFIG_HOME="$run/home/.config"
  [ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
  # A set-up user, so that only the island shows.
  mkdir -p "$APPDATA/Orvane"
  sed 's/"setupDone": false/"setupDone": true/' tests/data/settings-default.json \
    >"$APPDATA/Orvane/settings.json"

  local start mapped
  start=$(date +%s%N)
  setsid "$@" >"$run/output" 2>&1 &
  pid=$!
  disown
  mapped=
  while [ -z "$mapped" ]; do
    if xdotool search --onlyvisible --name "$window" >/dev/null 2>&1; then mapped=$(date +%s%N); break; fi
    if ! kill -0 "$pid" 2>/dev/null; then cat "$run/output"; echo "$name ended early" >&2; exit 1; fi
    if (( ($(date +%s%N) - start) > 30000000000 )); then echo "no $name window within 30 s" >&2; exit 1; fi
    sleep 0.01
  done
  sleep "$settle"

  local pids before xbefore after xafter
  pids=$(ps -o pid= -s "$pid")
  before=$(cpu_ticks $pids)
  xbefore=$(cpu_ticks "$xvfb")
  sleep "$span"
  pids=$(ps -o pid= -s "$pid")
  after=$(cpu_ticks $pids)
  xafter=$(cpu_ticks "$xvfb")

  local pss=0 count=0 p s
  for p in $pids; do
    s=$(awk '/^Pss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
    pss=$((pss + ${s:-0})); count=$((count + 1))
  done
  eval "${name}_mapped=$(( (mapped - start) / 1000000 ))"
  eval "${name}_pss=$((pss / 1024))"
  eval "${name}_count=$count"
  eval "${name}_cpu=$(awk -v t=$((after - before)) -v hz="$ticks" -v s="$span" 'BEGIN { printf "%.2f", 100 * t / hz / s }')"
  eval "${name}_xcpu=$(awk -v t=$((xafter - xbefore)) -v hz="$ticks" -v s="$span" 'BEGIN { printf "%.2f", 100 * t / hz / s }')"

  kill -KILL -- "-$pid" 2>/dev/null || true
  pid=
  kill "$bus" 2>/dev/null || true
  bus=
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
}

measure program '^Orvane$' "$program"
measure minimal '^Minimal$' "$minimal"

printf '%-34s %10s %10s %8s\n' "" "Orvane" "minimal" "ratio"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
printf '%-34s %7d ms %7d ms %8s\n' "window mapped after" "$program_mapped" "$minimal_mapped" \
  "$(ratio "$program_mapped" "$minimal_mapped")"
printf '%-34s %6d MiB %6d MiB %8s\n' "memory (PSS) of the process tree" "$program_pss" "$minimal_pss" \
  "$(ratio "$program_pss" "$minimal_pss")"
printf '%-34s %10d %10d\n' "processes" "$program_count" "$minimal_count"
printf '%-34s %8s %% %8s %% %8s\n' "CPU at rest, whole tree" "$program_cpu" "$minimal_cpu" \
  "$(ratio "$program_cpu" "$minimal_cpu")"
printf '%-34s %8s %% %8s %% %8s\n' "CPU at rest, X server" "$program_xcpu" "$minimal_xcpu" \
  "$(ratio "$program_xcpu" "$minimal_xcpu")"
printf '%-34s %8s %%\n' "CPU at rest above the minimal" \
  "$(awk -v a="$program_cpu" -v b="$minimal_cpu" 'BEGIN { printf "%.2f", a - b }')"
