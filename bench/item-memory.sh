#!/usr/bin/env bash
# Item memory: the resident memory the running program keeps for each item
# of a cached folder it shows. Kelvra is started on its own virtual display
# with a private HOME (the first-start question skipped), its window made
# 1200x760, on a folder of 100 and a folder of PHOTOS photos as a person
# meets them (hard links to 208 distinct camera photos of 2 to 6
# megapixels, half with a camera's EXIF thumbnail, made once by
# helpers/camera-folder beside this script and kept in its
# camera-photos-item-memory folder); each folder is opened once first and left until
# the program's work is done, so that the cache holds it. Then, round after
# round, the program is started on each folder and, once it rests (its CPU
# time under 40 ms over 2 s, then 3 s more), /proc/PID/smaps_rollup is read:
# Rss, Pss and the anonymous memory. Prints each start's figures and the
# medians, and the difference between the folders over the PHOTOS - 100
# items between them, less THUMB bytes (-b: the pixels of the thumbnails
# the large folder keeps beyond the small one's, as heaptrack shows them).
#
#   item-memory [-p PHOTOS] [-n ROUNDS (0: heaptrack's start alone)] [-b THUMB] [-H FILE] [-k KELVRA]... [-e | -s]
#
# KELVRA defaults to the program of the tree this script was built into
# (../bin/kelvra beside bench/). Several -k programs are measured in turn,
# round after round, on the same cached folders. With -H, one more start of
# the first program on the large folder runs under heaptrack, which writes
# its record to FILE, and is stopped at rest (read it with heaptrack_print;
# what was live then shows as leaked). Needs Xvfb, xdotool, ImageMagick's
# convert. The difference holds the cell images the large folder keeps
# beyond the small one's (at most the pane's budget for them), unless -b
# takes them out. With -e the files are empty, without a name extension;
# with -s they are copies of one small JPEG (96x64): the cost of an item
# with next to no picture.
set -euo pipefail

photos=10000
rounds=3
thumb=0
heaptrack_file=
empty=
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
programs=()
camera=1
while getopts "p:n:b:H:k:ecs" opt; do
  case $opt in
    p) photos=$OPTARG ;;
    n) rounds=$OPTARG ;;
    b) thumb=$OPTARG ;;
    H) heaptrack_file=$OPTARG ;;
    k) programs+=("$OPTARG") ;;
    e) empty=1; camera= ;;
    c) camera=1; empty= ;;
    s) camera=; empty= ;;
    *) echo "usage: $0 [-p PHOTOS] [-n ROUNDS] [-b THUMB] [-H FILE] [-k KELVRA]... [-e | -s]" >&2; exit 2 ;;
  esac
done
[ "$photos" -gt 100 ] || { echo "item-memory: PHOTOS must be over 100" >&2; exit 2; }
[ ${#programs[@]} -gt 0 ] || programs=("$here/../bin/kelvra")
for kelvra in "${programs[@]}"; do
  [ -x "$kelvra" ] || { echo "item-memory: no program at $kelvra (build the tree first, or pass -k)" >&2; exit 1; }
done
for tool in Xvfb xdotool convert; do
  command -v "$tool" >/dev/null || { echo "item-memory: $tool is missing (tools/dev.sh deps)" >&2; exit 1; }
done
[ -z "$heaptrack_file" ] || command -v heaptrack >/dev/null ||
  { echo "item-memory: heaptrack is missing" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/item-memory.XXXXXX")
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

[ -z "$camera" ] || [ -x "$here/helpers/camera-folder" ] ||
  { echo "item-memory: no $here/helpers/camera-folder (build the tree first)" >&2; exit 1; }

mkdir "$work/small" "$work/large"
if [ -n "$camera" ]; then
  for folder in small large; do
    count=100
    [ "$folder" = small ] || count=$photos
    "$here/helpers/camera-folder" "$work/$folder" "$count" "$here/camera-photos-item-memory" ||
      { echo "item-memory: the photos could not be made" >&2; exit 1; }
  done
elif [ -n "$empty" ]; then
  : >"$work/seed.jpg"
else
  convert -size 96x64 plasma:fractal "$work/seed.jpg"
fi
suffix=.jpg
[ -z "$empty" ] || suffix=
if [ -z "$camera" ]; then
  for i in $(seq 1 100); do cp "$work/seed.jpg" "$work/small/view-$((100000 + i))$suffix"; done
  for i in $(seq 1 "$photos"); do cp "$work/seed.jpg" "$work/large/view-$((100000 + i))$suffix"; done
fi

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
for _ in $(seq 100); do
  display=$(sed -n 's/^\([0-9][0-9]*\)$/\1/p' "$work/display" 2>/dev/null || true)
  [ -n "$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$display" ] || { echo "item-memory: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"
tick=$(getconf CLK_TCK)

home=$work/home
mkdir -p -m 700 "$home" "$home/runtime"
mkdir -p "$home/.local/share/Tovik/Kelvra ZS5"
: >"$home/.local/share/Tovik/Kelvra ZS5/skip_first_launch_dialog.txt"

cpu_ms() { awk -v t="$tick" '{ sub(/^.*\) /, ""); printf "%d\n", ($12 + $13) * 1000 / t }' "/proc/$1/stat"; }

# The pid of the program itself, the process named NAME at or below PID (a
# wrapper such as heaptrack runs it as a descendant).
program_pid() {
  local pid=$1 name=$2 p up
  for _ in $(seq 50); do
    for p in $(pgrep -x "$name" || true); do
      up=$p
      while [ -n "$up" ] && [ "$up" -gt 1 ]; do
        [ "$up" = "$pid" ] && { echo "$p"; return; }
        up=$(awk '{ sub(/^.*\) /, ""); print $2 }' "/proc/$up/stat" 2>/dev/null || true)
      done
    done
    sleep 0.2
  done
  echo "$pid"
}

# start FOLDER KELVRA [WRAPPER...]: starts the program, waits for its
# window, makes it 1200x760 and waits until it rests (LIMIT ms of CPU in 2 s).
start() {
  local folder=$1 kelvra=$2 limit=$3
  shift 3
  HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_CACHE_HOME= \
    QT_QPA_PLATFORM=xcb "$@" "$kelvra" "$folder" >>"$work/out.log" 2>&1 &
  prog_pid=$!
  local win= pid
  until win=$(xdotool search --onlyvisible --pid "$(program_pid "$prog_pid" "$(basename "$kelvra" | cut -c1-15)")" 2>/dev/null | head -1) &&
    [ -n "$win" ]; do
    kill -0 "$prog_pid" 2>/dev/null || { echo "item-memory: kelvra ended early" >&2; tail "$work/out.log" >&2; exit 1; }
    sleep 0.2
  done
  xdotool windowsize "$win" 1200 760 2>/dev/null || true
  pid=$(program_pid "$prog_pid" "$(basename "$kelvra" | cut -c1-15)")
  local waited=0 before after
  while [ "$waited" -lt 300 ]; do
    before=$(cpu_ms "$pid")
    sleep 2
    after=$(cpu_ms "$pid")
    waited=$((waited + 1))
    [ $((after - before)) -lt "$limit" ] && break
  done
  sleep 3
  echo "$pid" >"$work/pid"
}

# Quits as a person does (Ctrl+Q), and stops the program if it is still up a
# minute later.
quit() {
  local pid win
  pid=$(cat "$work/pid")
  win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
  [ -n "$win" ] && xdotool windowactivate --sync "$win" key ctrl+q 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 600); do
    kill -0 "$prog_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM "$prog_pid" 2>/dev/null || true
  wait "$prog_pid" 2>/dev/null || true
  prog_pid=
}

rollup() { awk '/^(Rss|Pss|Anonymous):/ { v[$1] = $2 } END { print v["Rss:"], v["Pss:"], v["Anonymous:"] }' "/proc/$1/smaps_rollup"; }

echo "item-memory: caching 100 and $photos photos, load $(cut -d' ' -f1-3 /proc/loadavg)"
start "$work/small" "${programs[0]}" 100
quit
start "$work/large" "${programs[0]}" 100
quit

for round in $(seq 1 "$rounds"); do
  for kelvra in "${programs[@]}"; do
    for name in small large; do
      start "$work/$name" "$kelvra" 40
      read -r rss pss anon < <(rollup "$(cat "$work/pid")")
      quit
      echo "$kelvra $name $rss $pss $anon" >>"$work/results"
      printf "  round %d %-5s Rss %7d kB  Pss %7d kB  anon %7d kB  %s\n" "$round" "$name" "$rss" "$pss" "$anon" "$kelvra"
    done
  done
done

if [ -n "$heaptrack_file" ]; then
  # Stopped at rest, not quit: what it had not freed then is what
  # heaptrack_print reports as leaked (--print-leaks, or
  # -F FILE --flamegraph-cost-type leaked for each stack).
  start "$work/large" "${programs[0]}" 40 heaptrack -o "$heaptrack_file"
  kill -KILL "$(cat "$work/pid")" 2>/dev/null || true
  wait "$prog_pid" 2>/dev/null || true
  prog_pid=
  echo "  heaptrack's record of the large folder: $(ls -t "$heaptrack_file" "$heaptrack_file".zst "$heaptrack_file".gz 2>/dev/null | head -1)"
fi

[ "$rounds" -gt 0 ] || exit 0
echo "medians over $rounds rounds, load $(cut -d' ' -f1-3 /proc/loadavg):"
for kelvra in "${programs[@]}"; do
  awk -v p="$kelvra" -v items=$((photos - 100)) -v thumb="$thumb" '
    function median(a, m,   i, j, t) {
      for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    }
    $1 == p && $2 == "small" { ns++; rs[ns] = $3; ps[ns] = $4; as[ns] = $5 }
    $1 == p && $2 == "large" { nl++; rl[nl] = $3; pl[nl] = $4; al[nl] = $5 }
    END {
      r0 = median(rs, ns); r1 = median(rl, nl); p0 = median(ps, ns); p1 = median(pl, nl)
      a0 = median(as, ns); a1 = median(al, nl); t = thumb / 1024
      printf "  Rss  %7d kB -> %7d kB: %6.2f KB per item\n", r0, r1, (r1 - r0 - t) / items
      printf "  Pss  %7d kB -> %7d kB: %6.2f KB per item\n", p0, p1, (p1 - p0 - t) / items
      printf "  anon %7d kB -> %7d kB: %6.2f KB per item  %s\n", a0, a1, (a1 - a0 - t) / items, p
    }' "$work/results"
done
