#!/usr/bin/env bash
# At rest: the wake-ups and the CPU time of the running program while it
# shows a folder and nobody touches it. Kelvra is started on its own virtual
# display with a private HOME (the first-start question skipped), its window
# made 1200x760, on an empty folder and on a folder of PHOTOS generated
# JPEGs; once its window is up and its work is done (its CPU time stays
# under 20 ms over 2 s, at most 180 s: after a first visit the pane keeps
# loading the pixels of the cells around the visible ones into memory, one
# a tick, for some seconds at 40-100 ms a second), the wake-ups of all its
# threads (voluntary context switches in /proc/PID/task/*/status), the wake-ups it
# causes (perf's sched:sched_wakeup, when perf may count them) and its CPU
# time (the run time of its threads in /proc/PID/task/*/schedstat) are
# counted over SECONDS. Prints wake-ups a second
# and CPU milliseconds a second for each folder, and the threads that woke
# most.
#
#   at-rest [-t SECONDS] [-p PHOTOS] [-n ROUNDS] [-k KELVRA]...
#
# KELVRA defaults to the program of the tree this script was built into
# (../bin/kelvra beside bench/). Several -k programs are measured in turn,
# round after round, and the medians of each are printed at the end; a
# peer that takes a folder as its argument can be measured the same way.
# Needs Xvfb, xdotool, ImageMagick's convert.
set -euo pipefail

seconds=60
photos=1000
rounds=1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
programs=()
while getopts "t:p:n:k:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    p) photos=$OPTARG ;;
    n) rounds=$OPTARG ;;
    k) programs+=("$OPTARG") ;;
    *) echo "usage: $0 [-t SECONDS] [-p PHOTOS] [-n ROUNDS] [-k KELVRA]..." >&2; exit 2 ;;
  esac
done
[ ${#programs[@]} -gt 0 ] || programs=("$here/../bin/kelvra")
for kelvra in "${programs[@]}"; do
  [ -x "$kelvra" ] || { echo "at-rest: no program at $kelvra (build the tree first, or pass -k)" >&2; exit 1; }
done
for tool in Xvfb xdotool convert; do
  command -v "$tool" >/dev/null || { echo "at-rest: $tool is missing (tools/dev.sh deps)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/at-rest.XXXXXX")
chmod 700 "$work"
xvfb_pid=
prog_pid=
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null && wait "$prog_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  local left
  left=$(jobs -p)
  [ -z "$left" ] || kill $left 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A stop (Ctrl+C, a time-out's TERM) goes through the same cleanup.
trap 'exit 130' INT
trap 'exit 143' TERM HUP

mkdir "$work/empty" "$work/photos"
convert -size 640x480 plasma:fractal "$work/seed.jpg"
for i in $(seq 1 "$photos"); do
  cp "$work/seed.jpg" "$work/photos/photo-$(printf %05d "$i").jpg"
done

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
for _ in $(seq 100); do
  display=$(sed -n 's/^\([0-9][0-9]*\)$/\1/p' "$work/display" 2>/dev/null || true)
  [ -n "$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$display" ] || { echo "at-rest: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"
tick=$(getconf CLK_TCK)
# perf counts the wake-ups the program causes, where the system lets it.
use_perf=0
if command -v perf >/dev/null && perf stat -e sched:sched_wakeup -- true >/dev/null 2>&1; then
  use_perf=1
fi

# CPU time of the process in microseconds: the scheduler's run time of its
# threads where the kernel keeps it, else user + system clock ticks.
cpu_micros() {
  if [ -r "/proc/$1/schedstat" ]; then
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d\n", s / 1000}'
  else
    awk -v t="$tick" '{printf "%d\n", ($14 + $15) * 1000000 / t}' "/proc/$1/stat"
  fi
}
# "switches id:name" for each thread of the process: its voluntary context
# switches, one for each time it slept and was woken. (Preemptions, the
# involuntary ones, say how busy the machine is, not the program.)
thread_switches() {
  local t
  for t in /proc/"$1"/task/*; do
    awk -v n="${t##*/}:$(cat "$t/comm" 2>/dev/null)" '/^voluntary_ctxt_switches/{s+=$2} END{print s, n}' \
      "$t/status" 2>/dev/null || true
  done
}

measure() {
  local name=$1 folder=$2 kelvra=$3 home=$work/home-$1
  rm -rf "$home"
  mkdir -p -m 700 "$home" "$home/runtime"
  mkdir -p "$home/.local/share/Tovik/Kelvra ZS5"
  : >"$home/.local/share/Tovik/Kelvra ZS5/skip_first_launch_dialog.txt"
  HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_CACHE_HOME= \
    QT_QPA_PLATFORM=xcb "$kelvra" "$folder" >"$work/$name.out" 2>&1 &
  prog_pid=$!
  local win=
  until win=$(xdotool search --onlyvisible --pid "$prog_pid" 2>/dev/null | head -1) && [ -n "$win" ]; do
    kill -0 "$prog_pid" 2>/dev/null || { echo "at-rest: kelvra ended early" >&2; cat "$work/$name.out" >&2; exit 1; }
    sleep 0.1
  done
  xdotool windowsize "$win" 1200 760 2>/dev/null || true
  local waited=0 before after
  while [ "$waited" -lt 90 ]; do
    before=$(cpu_micros "$prog_pid")
    sleep 2
    after=$(cpu_micros "$prog_pid")
    waited=$((waited + 1))
    [ $(( (after - before) / 1000 )) -lt 20 ] && break
  done
  thread_switches "$prog_pid" | sort -k2 >"$work/$name.s0"
  before=$(cpu_micros "$prog_pid")
  local caused=-1
  if [ "$use_perf" = 1 ]; then
    caused=$(perf stat -x, -e sched:sched_wakeup -p "$prog_pid" -- sleep "$seconds" 2>&1 |
      awk -F, '/sched_wakeup/{print $1 + 0}')
  else
    sleep "$seconds"
  fi
  after=$(cpu_micros "$prog_pid")
  thread_switches "$prog_pid" | sort -k2 >"$work/$name.s1"
  kill -TERM "$prog_pid" 2>/dev/null || true
  wait "$prog_pid" 2>/dev/null || true
  prog_pid=
  awk -v secs="$seconds" -v name="$name" -v cpu=$(( after - before )) \
      -v caused="$caused" -v results="$work/results" -v prog="$kelvra" '
    FNR == NR { $1 += 0; n = $0; sub(/^[0-9]+ ?/, "", n); was[n] += $1; next }
    { n = $0; sub(/^[0-9]+ ?/, "", n); now[n] += $1 }
    END {
      for (n in now) { d = now[n] - was[n]; total += d; if (d > 0) per[n] = d }
      woke = caused >= 0 ? sprintf("  %7.1f caused/s", caused / secs) : ""
      printf "  %-7s %7.1f wake-ups/s  %6.2f ms CPU/s%s\n", name, total / secs, cpu / 1000 / secs, woke
      printf "%s %s %.2f %.2f %.2f\n", prog, name, total / secs, cpu / 1000 / secs, caused / secs >> results
      for (n in per) printf "          %7.1f/s  %s\n", per[n] / secs, n | "sort -rn | head -6"
    }' "$work/$name.s0" "$work/$name.s1"
}

echo "at-rest: $seconds s at rest, $photos photos, load $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 1 "$rounds"); do
  for kelvra in "${programs[@]}"; do
    echo "round $round: $kelvra"
    measure empty "$work/empty" "$kelvra"
    measure photos "$work/photos" "$kelvra"
  done
done
if [ "$rounds" -gt 1 ] || [ ${#programs[@]} -gt 1 ]; then
  echo "medians over $rounds rounds (wake-ups/s, ms CPU/s, caused wake-ups/s), load $(cut -d' ' -f1-3 /proc/loadavg):"
  for kelvra in "${programs[@]}"; do
    for name in empty photos; do
      awk -v p="$kelvra" -v n="$name" '$1 == p && $2 == n { print $3, $4, $5 }' "$work/results" |
        awk -v p="$kelvra" -v n="$name" '
          { w[NR] = $1; c[NR] = $2; k[NR] = $3 }
          function median(a, m,   i, j, t) {
            for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
            return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
          }
          END { printf "  %-7s %7.1f wake-ups/s  %6.2f ms CPU/s  %7.1f caused/s  %s\n", n, median(w, NR), median(c, NR), median(k, NR), p }'
    done
  done
fi
