#!/usr/bin/env bash
# Launch time: from exec to the first mapped window, for Kelvra and for geeqie
# on the same folder, each started RUNS times on a private virtual display and
# ended by SIGTERM. Prints each program's median (and range), the ratio, and
# the timed steps of Kelvra's own log from its median run.
#
#   launch-time [-n RUNS] [-k KELVRA] [FOLDER]
#
# KELVRA defaults to the program of the tree this script was built into
# (../bin/kelvra beside bench/); FOLDER to 60 generated JPEGs. Each program
# gets its own HOME, settled by one run that is not counted (it builds the
# cache and answers the first-start questions), so the timed runs are warm
# starts. The window is watched by polling xdotool every 5 ms for a viewable
# window of the program's process, which is finer than `xdotool search
# --sync` (it sleeps half a second between looks). Needs Xvfb, xdotool,
# geeqie, ImageMagick's convert and python3.
set -euo pipefail

runs=10
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
kelvra=$here/../bin/kelvra
while getopts "n:k:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    k) kelvra=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [-k KELVRA] [FOLDER]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
folder=${1:-}
[ "$runs" -ge 1 ] 2>/dev/null || { echo "launch-time: RUNS must be a whole number above 0" >&2; exit 2; }
[ -x "$kelvra" ] || { echo "launch-time: no program at $kelvra (build the tree first, or pass -k)" >&2; exit 1; }
for tool in Xvfb xdotool geeqie python3; do
  command -v "$tool" >/dev/null || { echo "launch-time: $tool is missing (tools/dev.sh deps)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/launch-time.XXXXXX")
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

if [ -z "$folder" ]; then
  command -v convert >/dev/null || { echo "launch-time: convert is missing (tools/dev.sh deps)" >&2; exit 1; }
  folder=$work/photos
  mkdir "$folder"
  convert -size 1200x800 plasma:fractal "$folder/seed.jpg"
  for i in $(seq -w 1 60); do
    convert "$folder/seed.jpg" -modulate 100,100,$((40 + 10#$i)) "$folder/photo-$i.jpg"
  done
  rm "$folder/seed.jpg"
fi
folder=$(cd "$folder" && pwd)

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
for _ in $(seq 100); do
  display=$(sed -n 's/^\([0-9][0-9]*\)$/\1/p' "$work/display" 2>/dev/null || true)
  [ -n "$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$display" ] || { echo "launch-time: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"

# One start of a program: prints the seconds from exec to its first
# viewable window, and leaves its output in $work/NAME.out.
start_once() {
  local name=$1 home=$2
  shift 2
  local t0 t1
  t0=$(date +%s%N)
  HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_CACHE_HOME= \
    QT_QPA_PLATFORM=xcb "$@" >"$work/$name.out" 2>&1 &
  prog_pid=$!
  until xdotool search --onlyvisible --pid "$prog_pid" >/dev/null 2>&1; do
    if ! kill -0 "$prog_pid" 2>/dev/null; then
      echo "launch-time: $name ended before it showed a window" >&2
      cat "$work/$name.out" >&2
      exit 1
    fi
    sleep 0.005
  done
  t1=$(date +%s%N)
  kill -TERM "$prog_pid" 2>/dev/null || true
  wait "$prog_pid" 2>/dev/null || true
  prog_pid=
  echo $(( (t1 - t0) / 1000 ))
}

# Median, lowest and highest of microsecond figures, in seconds.
summary() { sort -n | awk '{v[NR]=$1} END{m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2; printf "%.3f %.3f %.3f\n", m/1e6, v[1]/1e6, v[NR]/1e6}'; }

measure() {
  local name=$1
  shift
  local home=$work/home-$name times=() t i
  mkdir -p -m 700 "$home" "$home/runtime"
  start_once "$name" "$home" "$@" >/dev/null
  if [ "$name" = kelvra ]; then
    # Kelvra writes its log of timed steps to standard output.
    python3 - "$home/.config/com.tovik.Kelvra.plist" <<'EOF'
import plistlib, sys, os
path = sys.argv[1]
prefs = {}
if os.path.exists(path):
    with open(path, 'rb') as f:
        prefs = plistlib.load(f)
prefs['CreateLog'] = True
prefs['LogFileName'] = 'stdout'
with open(path, 'wb') as f:
    plistlib.dump(prefs, f, sort_keys=True)
EOF
  fi
  for i in $(seq "$runs"); do
    t=$(start_once "$name" "$home" "$@")
    times+=("$t")
    cp "$work/$name.out" "$work/$name.$t.out"
  done
  printf '%s\n' "${times[@]}" >"$work/$name.times"
}

measure kelvra "$kelvra" "$folder"
measure geeqie geeqie "$folder"

read -r km klo khi < <(summary <"$work/kelvra.times")
read -r gm glo ghi < <(summary <"$work/geeqie.times")
files=$(find "$folder" -maxdepth 1 -type f | wc -l)
echo "launch-time: $runs warm starts each, $files files in $folder, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '  %-7s median %s s (%s to %s)\n' kelvra "$km" "$klo" "$khi" geeqie "$gm" "$glo" "$ghi"
awk -v k="$km" -v g="$gm" 'BEGIN{printf "  ratio kelvra / geeqie: %.2f (goal: at most 1.00)\n", k/g}'

# The log of the run nearest the median.
near=$(awk -v m="$km" '{d=$1/1e6-m; if(d<0)d=-d; if(NR==1||d<b){b=d;v=$1}} END{print v}' "$work/kelvra.times")
echo "  kelvra's timed steps in its median run:"
sed -n 's/^<p>\( *[^<]*: [0-9.]* ms\)<\/p>$/   \1/p' "$work/kelvra.$near.out"
