#!/usr/bin/env bash
# At rest: the wake-ups and the CPU time of the running program while it
# shows a folder and nobody touches it. Kelvra is started on its own virtual
# display with a private HOME (the first-start question skipped), on an
# empty folder and on a folder of PHOTOS generated JPEGs; once its window is
# up and its work is done (its CPU time stays under 100 ms over 2 s, at most
# 180 s), the context switches of all its threads (/proc/PID/task/*/status,
# voluntary and not) and its CPU time (/proc/PID/stat) are counted over
# SECONDS. Prints wake-ups a second and CPU milliseconds a second for each
# folder, and the threads that woke most.
#
#   at-rest [-t SECONDS] [-p PHOTOS] [-k KELVRA]
#
# KELVRA defaults to the program of the tree this script was built into
# (../bin/kelvra beside bench/). Needs Xvfb, xdotool, ImageMagick's convert.
set -euo pipefail

seconds=60
photos=200
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
kelvra=$here/../bin/kelvra
while getopts "t:p:k:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    p) photos=$OPTARG ;;
    k) kelvra=$OPTARG ;;
    *) echo "usage: $0 [-t SECONDS] [-p PHOTOS] [-k KELVRA]" >&2; exit 2 ;;
  esac
done
[ -x "$kelvra" ] || { echo "at-rest: no program at $kelvra (build the tree first, or pass -k)" >&2; exit 1; }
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
  rm -rf "$work"
}
trap cleanup EXIT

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

# CPU time of the process in clock ticks (user + system).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# "switches id:name" for each thread of the process.
thread_switches() {
  local t
  for t in /proc/"$1"/task/*; do
    awk -v n="${t##*/}:$(cat "$t/comm" 2>/dev/null)" '/^(non)?voluntary_ctxt_switches/{s+=$2} END{print s, n}' \
      "$t/status" 2>/dev/null || true
  done
}

measure() {
  local name=$1 folder=$2 home=$work/home-$1
  mkdir -p -m 700 "$home" "$home/runtime"
  mkdir -p "$home/.local/share/Tovik/Kelvra ZS5"
  : >"$home/.local/share/Tovik/Kelvra ZS5/skip_first_launch_dialog.txt"
  HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_CACHE_HOME= \
    QT_QPA_PLATFORM=xcb "$kelvra" "$folder" >"$work/$name.out" 2>&1 &
  prog_pid=$!
  until xdotool search --onlyvisible --pid "$prog_pid" >/dev/null 2>&1; do
    kill -0 "$prog_pid" 2>/dev/null || { echo "at-rest: kelvra ended early" >&2; cat "$work/$name.out" >&2; exit 1; }
    sleep 0.1
  done
  local waited=0 before after
  while [ "$waited" -lt 90 ]; do
    before=$(cpu_ticks "$prog_pid")
    sleep 2
    after=$(cpu_ticks "$prog_pid")
    waited=$((waited + 1))
    [ $(( (after - before) * 1000 / tick )) -lt 100 ] && break
  done
  thread_switches "$prog_pid" | sort -k2 >"$work/$name.s0"
  before=$(cpu_ticks "$prog_pid")
  sleep "$seconds"
  after=$(cpu_ticks "$prog_pid")
  thread_switches "$prog_pid" | sort -k2 >"$work/$name.s1"
  kill -TERM "$prog_pid" 2>/dev/null || true
  wait "$prog_pid" 2>/dev/null || true
  prog_pid=
  awk -v secs="$seconds" -v name="$name" -v cpu=$(( (after - before) * 1000 / tick )) '
    FNR == NR { $1 += 0; n = $0; sub(/^[0-9]+ ?/, "", n); was[n] += $1; next }
    { n = $0; sub(/^[0-9]+ ?/, "", n); now[n] += $1 }
    END {
      for (n in now) { d = now[n] - was[n]; total += d; if (d > 0) per[n] = d }
      printf "  %-7s %7.1f wake-ups/s  %6.2f ms CPU/s\n", name, total / secs, cpu / secs
      for (n in per) printf "          %7.1f/s  %s\n", per[n] / secs, n | "sort -rn | head -6"
    }' "$work/$name.s0" "$work/$name.s1"
}

echo "at-rest: $seconds s at rest, load $(cut -d' ' -f1-3 /proc/loadavg)"
measure empty "$work/empty"
measure photos "$work/photos"
