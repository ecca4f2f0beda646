#!/usr/bin/env bash
# Start-up and at-rest figures of the program on a virtual display, beside a
# minimal Qt WebEngine window (one frameless 720 x 320 static page, the bench
# target minimal_webview) measured in the same run, RUNS (default 5) starts
# of each, alternating, each on a display and session bus of its own:
#   - the time from process start to the window being mapped, and to its
#     page's first paint (the page's own performance timeline): the median
#     of the runs, their spread (lowest to highest) and the ratio of medians;
#   - the hand-over of a second start (`--tray open` against the running
#     program, with the session bus and with none), beside the program's own
#     start-to-mapped time;
#   - the program's start-up trace (ORVANE_TRACE=1): the median ms since
#     process start at which each phase was reached;
#   - from the first run of each: the memory of the whole process tree
#     (browser, renderer and GPU processes included) once settled, and the
#     CPU use at rest of the whole tree and of the X server, in % of one
#     core, after a settle of 12 s, over 20 s.
#   bash scripts/bench-startup.sh [program]   (default: the one of the bench build)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/bench/src/app/orvane}
bash scripts/bench-build.sh minimal_webview $([ -n "${1:-}" ] || echo orvane) >/dev/null
program=$(realpath "$program")
minimal=$(realpath build/bench/bench/minimal_webview)
settle=${SETTLE_SECONDS:-12}
span=${MEASURE_SECONDS:-20}
runs=${RUNS:-5}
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

now_ns() { date +%s%N; }

# Milliseconds a command takes, or "-" when it fails.
time_ms() {
  local before
  before=$(now_ns)
  if "$@" >/dev/null 2>&1; then echo $(( ($(now_ns) - before) / 1000000 )); else echo -; fi
}

# measure NAME RUN WINDOW-NAME PAGE-ENDING PROGRAM...: one start of a subject
# on a display of its own; appends its figures to $scratch/NAME.*.
measure() {
  local name=$1 index=$2 window=$3 ending=$4
  shift 4
  local run="$scratch/$name-$index"
  mkdir -p "$run"/{roaming,local,home,tmp,runtime} "$run/user/run/user/$(id -u)" "$run/user/home"
  chmod 700 "$run/runtime" "$run/user/run/user/$(id -u)" "$run/user/home"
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
  # The single-instance claim's folders, of this run's own (a test-hook build).
  export ORVANE_TEST_USER_ROOT="$run/user"
  [ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
  # A keyring already serving the Secret Service, as in a desktop session:
  # otherwise the program's first question would start one and pay for it.
  printf 'orvane-bench' | gnome-keyring-daemon --unlock --components=secrets --daemonize >"$run/keyring"
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.05
  done
  # A set-up user, so that only the island shows.
  mkdir -p "$APPDATA/Orvane"
  sed 's/"setupDone": false/"setupDone": true/' tests/data/settings-default.json \
    >"$APPDATA/Orvane/settings.json"

  local port=$((20000 + RANDOM % 20000)) start mapped painted
  start=$(now_ns)
  ORVANE_TRACE=1 QTWEBENGINE_REMOTE_DEBUGGING="127.0.0.1:$port" setsid "$@" >"$run/output" 2>&1 &
  pid=$!
  disown
  mapped=
  while [ -z "$mapped" ]; do
    if xdotool search --onlyvisible --name "$window" >/dev/null 2>&1; then mapped=$(now_ns); break; fi
    if ! kill -0 "$pid" 2>/dev/null; then cat "$run/output"; echo "$name ended early" >&2; exit 1; fi
    if (( ($(now_ns) - start) > 30000000000 )); then echo "no $name window within 30 s" >&2; exit 1; fi
    sleep 0.01
  done
  painted=$(node --experimental-websocket scripts/bench-first-paint.mjs "$port" "$ending")
  echo $(( (mapped - start) / 1000000 )) >>"$scratch/$name.mapped"
  awk -v p="$painted" -v s="$start" 'BEGIN { printf "%d\n", p - s / 1e6 }' >>"$scratch/$name.painted"

  if [ "$name" = program ]; then
    # The trace of the first start, before any second start adds its own.
    sleep 1
    grep -o 'trace .* ms$' "$run/local/Orvane/orvane.log" >"$run/trace" || true
    sed -E 's/^trace (.*) ([0-9.]+) ms$/\1\t\2/' "$run/trace" >>"$scratch/program.trace"
    time_ms "$@" --tray open >>"$scratch/handover.bus"
    time_ms env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY "$@" --tray open >>"$scratch/handover.none"
  fi

  if [ "$index" = 1 ]; then
    sleep "$settle"
    local pids before xbefore after xafter
    pids=$(ps -o pid= -s "$pid")
    before=$(cpu_ticks $pids)
    xbefore=$(cpu_ticks "$xvfb")
    sleep "$span"
    pids=$(ps -o pid= -s "$pid")
    after=$(cpu_ticks $pids)
    xafter=$(cpu_ticks "$xvfb")
    local pss=0 rss=0 count=0 p s r
    for p in $pids; do
      s=$(awk '/^Pss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
      r=$(awk '/^Rss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
      pss=$((pss + ${s:-0})); rss=$((rss + ${r:-0})); count=$((count + 1))
    done
    eval "${name}_pss=$((pss / 1024))"
    eval "${name}_rss=$((rss / 1024))"
    eval "${name}_count=$count"
    eval "${name}_cpu=$(awk -v t=$((after - before)) -v hz="$ticks" -v s="$span" 'BEGIN { printf "%.2f", 100 * t / hz / s }')"
    eval "${name}_xcpu=$(awk -v t=$((xafter - xbefore)) -v hz="$ticks" -v s="$span" 'BEGIN { printf "%.2f", 100 * t / hz / s }')"
  fi

  kill -KILL -- "-$pid" 2>/dev/null || true
  pid=
  local keyring
  keyring=$(sed -n 's/^GNOME_KEYRING_PID=//p' "$run/keyring")
  [ -n "$keyring" ] && kill "$keyring" 2>/dev/null || true
  kill "$bus" 2>/dev/null || true
  bus=
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
}

for index in $(seq "$runs"); do
  measure program "$index" '^Orvane$' /index.html "$program"
  measure minimal "$index" '^Minimal$' '' "$minimal"
done

# The median of a file's numbers (one a line, "-" for a failure left out),
# and their spread as "lowest–highest".
median() { grep -v '^-$' "$1" | sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
spread() { grep -v '^-$' "$1" | sort -n | awk 'NR == 1 { low = $1 } { high = $1 } END { if (NR) printf "%s-%s", low, high; else print "-" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0 && a != "-") printf "%.2f", a / b; else print "-" }'; }

echo "medians of $runs alternating starts each (spread: lowest-highest, ms)"
printf '%-34s %10s %10s %8s   %s\n' "" "Orvane" "minimal" "ratio" "spread Orvane / minimal"
for figure in mapped painted; do
  label="window mapped after"
  [ "$figure" = painted ] && label="page's first paint after"
  a=$(median "$scratch/program.$figure"); b=$(median "$scratch/minimal.$figure")
  printf '%-34s %7s ms %7s ms %8s   %s / %s\n' "$label" "$a" "$b" "$(ratio "$a" "$b")" \
    "$(spread "$scratch/program.$figure")" "$(spread "$scratch/minimal.$figure")"
done
mapped_median=$(median "$scratch/program.mapped")
for kind in bus none; do
  label="hand-over, session bus"
  [ "$kind" = none ] && label="hand-over, no bus or display"
  a=$(median "$scratch/handover.$kind")
  printf '%-34s %7s ms %7s ms %8s   %s (beside Orvane mapped)\n' "$label" "$a" "$mapped_median" \
    "$(ratio "$a" "$mapped_median")" "$(spread "$scratch/handover.$kind")"
done
echo
echo "start-up trace of Orvane: median ms since process start"
awk -F'\t' '!($1 in seen) { seen[$1] = 1; order[++n] = $1 } { ms[$1] = ms[$1] " " $2 }
  END { for (i = 1; i <= n; i++) print order[i] "\t" ms[order[i]] }' "$scratch/program.trace" |
  while IFS=$'\t' read -r phase values; do
    printf '  %-32s %8s ms\n' "$phase" "$(tr ' ' '\n' <<<"$values" | grep . | sort -n |
      awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }')"
  done
echo
echo "first run of each, at rest"
printf '%-34s %6d MiB %6d MiB %8s\n' "memory (PSS) of the process tree" "$program_pss" "$minimal_pss" \
  "$(ratio "$program_pss" "$minimal_pss")"
printf '%-34s %6d MiB %6d MiB %8s\n' "memory (RSS) of the process tree" "$program_rss" "$minimal_rss" \
  "$(ratio "$program_rss" "$minimal_rss")"
printf '%-34s %10d %10d\n' "processes" "$program_count" "$minimal_count"
printf '%-34s %8s %% %8s %% %8s\n' "CPU at rest, whole tree" "$program_cpu" "$minimal_cpu" \
  "$(ratio "$program_cpu" "$minimal_cpu")"
printf '%-34s %8s %% %8s %% %8s\n' "CPU at rest, X server" "$program_xcpu" "$minimal_xcpu" \
  "$(ratio "$program_xcpu" "$minimal_xcpu")"
printf '%-34s %8s %%\n' "CPU at rest above the minimal" \
  "$(awk -v a="$program_cpu" -v b="$minimal_cpu" 'BEGIN { printf "%.2f", a - b }')"
