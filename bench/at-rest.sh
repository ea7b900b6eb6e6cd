#!/usr/bin/env bash
# At rest: the wake-ups and the CPU time of the running program while it
# shows a folder and nobody touches it. Kelvra is started on its own virtual
# display with a private HOME (the first-start question skipped), its window
# made 1200x760, on an empty folder and on a folder of PHOTOS camera photos
# (hard links to 208 distinct photos of 2 to 6 megapixels, half with a
# camera's EXIF thumbnail, made once by helpers/camera-folder beside this
# script and kept in its camera-photos-at-rest folder, which no other
# benchmark links to), each a first visit, and then on the photos again
# with the cache the first visit left ("cached"). Two
# windows of SECONDS are counted. From launch: the program's first SECONDS,
# its start and the first visit's work included (its CPU time from
# /proc/PID/stat, which keeps the time of threads that ended; the wake-ups
# of its threads, those that ended included: the threads are looked at every
# 0.2 s, and one that ended keeps what it had at the last look). At rest: once its work is done
# (its CPU time stays under 20 ms over 2 s, at most 180 s: after a first
# visit the pane keeps loading the pixels of the cells around the visible
# ones into memory, one a tick, until their budget is covered), the
# wake-ups of all its threads (voluntary context switches in
# /proc/PID/task/*/status, those of threads that ended in the window
# included, as from launch), the wake-ups it causes (perf's
# sched:sched_wakeup, when perf may count them) and its CPU time (the run
# time of its threads in /proc/PID/task/*/schedstat, those that ended
# included). Prints wake-ups a
# second and CPU milliseconds a second for each folder and window, when the
# program came to rest, its main thread's CPU and wake-ups while it settles
# (from 5 s after its window showed until it rests: the goal is at most
# 5 ms/s), and the threads that woke most at rest.
#
#   at-rest [-t SECONDS] [-p PHOTOS] [-n ROUNDS] [-c [-d DIR]] [-k KELVRA]...
#
# With -c only the cached starts are measured: the first visit that makes
# the cache is made once, by the first program and not measured, and every
# program's cached start of every round starts from the home it left.
# With -d DIR (and -c) the photos and that home are kept in DIR (photos/,
# home-photos/) for later runs and other tools, and a DIR that holds them
# already is used as it is, without a first visit.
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
cached_only=0
kept=
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
programs=()
while getopts "t:p:n:cd:k:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    p) photos=$OPTARG ;;
    n) rounds=$OPTARG ;;
    c) cached_only=1 ;;
    d) kept=$OPTARG ;;
    k) programs+=("$OPTARG") ;;
    *) echo "usage: $0 [-t SECONDS] [-p PHOTOS] [-n ROUNDS] [-c [-d DIR]] [-k KELVRA]..." >&2; exit 2 ;;
  esac
done
[ ${#programs[@]} -gt 0 ] || programs=("$here/../bin/kelvra")
for kelvra in "${programs[@]}"; do
  [ -x "$kelvra" ] || { echo "at-rest: no program at $kelvra (build the tree first, or pass -k)" >&2; exit 1; }
done
for tool in Xvfb xdotool convert cjpeg; do
  command -v "$tool" >/dev/null || { echo "at-rest: $tool is missing (tools/dev.sh deps)" >&2; exit 1; }
done
[ -x "$here/helpers/camera-folder" ] || { echo "at-rest: no $here/helpers/camera-folder (build the tree first)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/at-rest.XXXXXX")
chmod 700 "$work"
xvfb_pid=
prog_pid=
cleanup() {
  [ -n "$poller_pid" ] && kill "$poller_pid" 2>/dev/null || true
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

mkdir "$work/empty"
# The photos and the home of their cached starts (a symbolic link would be
# an alias to the program, not the folder).
photos_dir=$work/photos
cached_home=$work/home-photos
if [ -n "$kept" ]; then
  [ "$cached_only" = 1 ] || { echo "at-rest: -d goes with -c" >&2; exit 2; }
  mkdir -p "$kept"
  kept=$(cd "$kept" && pwd)
  photos_dir=$kept/photos
  cached_home=$kept/home-photos
fi
if [ ! -d "$photos_dir" ]; then
  "$here/helpers/camera-folder" "$photos_dir" "$photos" "$here/camera-photos-at-rest" ||
    { echo "at-rest: the photos could not be made" >&2; exit 1; }
fi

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

# CPU time of the whole process in microseconds, the threads that ended
# included: user + system clock ticks.
process_cpu_micros() {
  awk -v t="$tick" '{printf "%d\n", ($14 + $15) * 1000000 / t}' "/proc/$1/stat"
}
# CPU time of the process in microseconds: the scheduler's run time of its
# threads where the kernel keeps it, else process_cpu_micros.
cpu_micros() {
  if [ -r "/proc/$1/schedstat" ]; then
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d\n", s / 1000}'
  else
    process_cpu_micros "$1"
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
# Looks at the threads of process PID every 0.2 s until FILE.stop exists,
# appending each look to FILE: a thread that ends between two looks keeps
# the wake-ups it had at the last, which /proc no longer shows once it has
# ended.
poll_switches() {
  local pid=$1 file=$2
  : >"$file"
  : >"$file.run"
  while [ ! -e "$file.stop" ] && kill -0 "$pid" 2>/dev/null; do
    thread_switches "$pid" >>"$file"
    thread_run_times "$pid" >>"$file.run"
    sleep 0.2
  done
}
# "nanoseconds switches" of the process's main thread: its run time (0
# where the kernel keeps none) and its voluntary context switches.
main_thread() {
  local run=0
  [ -r "/proc/$1/task/$1/schedstat" ] && run=$(cut -d' ' -f1 "/proc/$1/task/$1/schedstat")
  echo "$run $(awk '/^voluntary_ctxt_switches/{print $2}' "/proc/$1/task/$1/status" 2>/dev/null)"
}
# "nanoseconds id" for each thread of the process: the scheduler's run time.
thread_run_times() {
  local t
  for t in /proc/"$1"/task/*; do
    awk -v id="${t##*/}" '{print $1, id}' "$t/schedstat" 2>/dev/null || true
  done
}
# The run time in microseconds of the threads looked at in FILEs, each
# thread at the most it had.
most_run_micros() {
  awk '{ if ($1 + 0 > most[$2] + 0) most[$2] = $1 } END { for (id in most) s += most[id]; printf "%d\n", s / 1000 }' "$@"
}
start_polling() {
  rm -f "$2.stop"
  poll_switches "$1" "$2" &
  poller_pid=$!
}
stop_polling() {
  : >"$1.stop"
  wait "$poller_pid" 2>/dev/null || true
  poller_pid=
}
# The most each thread of the looks in FILE had, as "switches id:name".
most_switches() {
  awk '{ id = $2; sub(/:.*/, "", id); if ($1 + 0 >= most[id] + 0) { most[id] = $1; name[id] = $2 } }
       END { for (id in most) print most[id], name[id] }' "$@"
}
poller_pid=

# measure NAME FOLDER KELVRA [HOME]: a fresh home of its own, or the home
# (and so the cache) an earlier start of the folder left.
# Waits, 2 s a look and at most LOOKS looks, until the program's CPU time
# grows by less than 20 ms over one look; prints the looks taken.
wait_until_quiet() {
  local pid=$1 looks=$2 waited=0 before after
  while [ "$waited" -lt "$looks" ]; do
    before=$(cpu_micros "$pid")
    sleep 2
    after=$(cpu_micros "$pid")
    waited=$((waited + 1))
    [ $(( (after - before) / 1000 )) -lt 20 ] && break
  done
  echo "$waited"
}

# Waits for PID's window to show and makes it 1200x760; OUT holds the
# program's output, shown when it ends first.
show_window() {
  local win=
  until win=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1) && [ -n "$win" ]; do
    kill -0 "$1" 2>/dev/null || { echo "at-rest: kelvra ended early" >&2; cat "$2" >&2; exit 1; }
    sleep 0.1
  done
  xdotool windowsize "$win" 1200 760 2>/dev/null || true
}

measure() {
  local name=$1 folder=$2 kelvra=$3 home=${4:-$work/home-$1}
  if [ -z "${4:-}" ]; then
    rm -rf "$home"
    mkdir -p -m 700 "$home" "$home/runtime"
  fi
  mkdir -p "$home/.local/share/Tovik/Kelvra ZS5"
  : >"$home/.local/share/Tovik/Kelvra ZS5/skip_first_launch_dialog.txt"
  HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_CACHE_HOME= \
    QT_QPA_PLATFORM=xcb "$kelvra" "$folder" >"$work/$name.out" 2>&1 &
  prog_pid=$!
  local launched
  launched=$(date +%s%N)
  start_polling "$prog_pid" "$work/$name.launch"
  show_window "$prog_pid" "$work/$name.out"
  # Settling: from 5 s after the window showed (its first screen drawn)
  # until the program rests, what its main thread does.
  local settle_ns=$(( $(date +%s%N) + 5000000000 ))
  sleep 5
  local main0
  main0=$(main_thread "$prog_pid")
  # From launch: to SECONDS after it.
  local left_ns=$(( launched + seconds * 1000000000 - $(date +%s%N) ))
  [ "$left_ns" -gt 0 ] && sleep "$(awk -v n="$left_ns" 'BEGIN { printf "%.3f", n / 1e9 }')"
  local launch_cpu launch_woke
  launch_cpu=$(process_cpu_micros "$prog_pid")
  thread_switches "$prog_pid" >>"$work/$name.launch"
  stop_polling "$work/$name.launch"
  launch_woke=$(most_switches "$work/$name.launch" | awk '{s += $1} END {print s + 0}')
  # The window's own length, should the window have taken longer to show.
  local launch_ms=$(( ($(date +%s%N) - launched) / 1000000 ))
  wait_until_quiet "$prog_pid" 90 >/dev/null
  local rested_ms=$(( ($(date +%s%N) - launched) / 1000000 ))
  local settled_ms=$(( ($(date +%s%N) - settle_ns) / 1000000 ))
  local main1
  main1=$(main_thread "$prog_pid")
  thread_switches "$prog_pid" | sort -k2 >"$work/$name.s0"
  local schedstat=0
  [ -r "/proc/$prog_pid/schedstat" ] && schedstat=1
  [ "$schedstat" = 1 ] && thread_run_times "$prog_pid" >"$work/$name.r0"
  start_polling "$prog_pid" "$work/$name.rest"
  before=$(cpu_micros "$prog_pid")
  [ "$schedstat" = 1 ] && before=$(most_run_micros "$work/$name.r0")
  local caused=-1
  if [ "$use_perf" = 1 ]; then
    caused=$(perf stat -x, -e sched:sched_wakeup -p "$prog_pid" -- sleep "$seconds" 2>&1 |
      awk -F, '/sched_wakeup/{print $1 + 0}')
  else
    sleep "$seconds"
  fi
  after=$(cpu_micros "$prog_pid")
  thread_switches "$prog_pid" >>"$work/$name.rest"
  if [ "$schedstat" = 1 ]; then
    thread_run_times "$prog_pid" >>"$work/$name.rest.run"
    # Threads that ended in the window keep their time at the last look.
    after=$(most_run_micros "$work/$name.r0" "$work/$name.rest.run")
  fi
  stop_polling "$work/$name.rest"
  most_switches "$work/$name.s0" "$work/$name.rest" | sort -k2 >"$work/$name.s1"
  kill -TERM "$prog_pid" 2>/dev/null || true
  wait "$prog_pid" 2>/dev/null || true
  prog_pid=
  awk -v secs="$seconds" -v name="$name" -v cpu=$(( after - before )) \
      -v launch_cpu="$launch_cpu" -v launch_woke="$launch_woke" -v launch_ms="$launch_ms" -v rested="$rested_ms" \
      -v caused="$caused" -v results="$work/results" -v prog="$kelvra" \
      -v main0="$main0" -v main1="$main1" -v settled="$settled_ms" '
    FNR == NR { $1 += 0; n = $0; sub(/^[0-9]+ ?/, "", n); was[n] += $1; next }
    { n = $0; sub(/^[0-9]+ ?/, "", n); now[n] += $1 }
    END {
      for (n in now) { d = now[n] - was[n]; total += d; if (d > 0) per[n] = d }
      woke = caused >= 0 ? sprintf("  %7.1f caused/s", caused / secs) : ""
      ls = launch_ms / 1000
      printf "  %-7s from launch %7.1f wake-ups/s  %6.2f ms CPU/s (its first %.1f s; resting by %.1f s after launch)\n",
        name, launch_woke / ls, launch_cpu / 1000 / ls, ls, rested / 1000
      split(main0, m0, " "); split(main1, m1, " "); st = settled / 1000
      sw = st > 0 ? (m1[2] - m0[2]) / st : 0; sc = st > 0 ? (m1[1] - m0[1]) / 1e6 / st : 0
      if (st > 0)
        printf "  %-7s settling    %7.1f wake-ups/s  %6.2f ms CPU/s of the main thread (from 5 s after its window showed, %.1f s)\n",
          name, sw, sc, st
      printf "  %-7s at rest     %7.1f wake-ups/s  %6.2f ms CPU/s%s\n", name, total / secs, cpu / 1000 / secs, woke
      printf "%s %s %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f\n", prog, name, total / secs, cpu / 1000 / secs, caused / secs,
        launch_woke / ls, launch_cpu / 1000 / ls, rested / 1000, sw, sc >> results
      for (n in per) printf "          %7.1f/s  %s\n", per[n] / secs, n | "sort -rn | head -6"
    }' "$work/$name.s0" "$work/$name.s1"
}

# prepare KELVRA: the first visit of the photos in a fresh home-photos,
# until the program rests (at most 600 s), not measured.
prepare() {
  local home=$cached_home
  if [ -d "$home" ]; then
    [ -n "$kept" ] && { echo "the cache kept in $home: $(du -sh "$home" | cut -f1)"; return; }
    rm -rf "$home"
  fi
  mkdir -p -m 700 "$home" "$home/runtime" "$home/.local/share/Tovik/Kelvra ZS5"
  : >"$home/.local/share/Tovik/Kelvra ZS5/skip_first_launch_dialog.txt"
  HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_CACHE_HOME= \
    QT_QPA_PLATFORM=xcb "$1" "$photos_dir" >"$work/prepare.out" 2>&1 &
  prog_pid=$!
  show_window "$prog_pid" "$work/prepare.out"
  local waited
  sleep 5
  waited=$(wait_until_quiet "$prog_pid" 300)
  kill -TERM "$prog_pid" 2>/dev/null || true
  wait "$prog_pid" 2>/dev/null || true
  prog_pid=
  echo "first visit made in $((waited * 2 + 5)) s; the cache: $(du -sh "$home" | cut -f1)"
}

echo "at-rest: $seconds s at rest, $photos photos, load $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$cached_only" = 1 ] && prepare "${programs[0]}"
for round in $(seq 1 "$rounds"); do
  for kelvra in "${programs[@]}"; do
    echo "round $round: $kelvra"
    if [ "$cached_only" = 0 ]; then
      measure empty "$work/empty" "$kelvra"
      measure photos "$photos_dir" "$kelvra"
    fi
    measure cached "$photos_dir" "$kelvra" "$cached_home"
  done
done
if [ "$rounds" -gt 1 ] || [ ${#programs[@]} -gt 1 ]; then
  echo "medians over $rounds rounds (at rest: wake-ups/s, ms CPU/s, caused wake-ups/s; from launch: wake-ups/s, ms CPU/s; seconds to rest; the main thread settling: wake-ups/s, ms CPU/s), load $(cut -d' ' -f1-3 /proc/loadavg):"
  for kelvra in "${programs[@]}"; do
    names="empty photos cached"
    [ "$cached_only" = 1 ] && names=cached
    for name in $names; do
      awk -v p="$kelvra" -v n="$name" '$1 == p && $2 == n { print $3, $4, $5, $6, $7, $8, $9, $10 }' "$work/results" |
        awk -v p="$kelvra" -v n="$name" '
          { w[NR] = $1; c[NR] = $2; k[NR] = $3; lw[NR] = $4; lc[NR] = $5; r[NR] = $6; sw[NR] = $7; sc[NR] = $8 }
          function median(a, m,   i, j, t) {
            for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
            return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
          }
          END { printf "  %-7s %7.1f wake-ups/s  %6.2f ms CPU/s  %7.1f caused/s; from launch %7.1f wake-ups/s  %6.2f ms CPU/s; resting by %.1f s; settling %6.1f wake-ups/s  %5.2f ms CPU/s of the main thread  %s\n",
                  n, median(w, NR), median(c, NR), median(k, NR), median(lw, NR), median(lc, NR), median(r, NR), median(sw, NR), median(sc, NR), p }'
    done
  done
fi
