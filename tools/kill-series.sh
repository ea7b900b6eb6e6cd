#!/usr/bin/env bash
# Kills Kelvra (SIGKILL) over and over while it writes, on a private X
# display, and checks after each kill what the files and the next start's
# cache hold (tools/road/KillSeries.cpp says what is driven and checked).
# CTest runs a short series (tools/road/CMakeLists.txt); the long one runs
# by hand. Its moves onto another volume mount a tmpfs, which takes root.
#
#   tools/kill-series.sh [-p PRESET | -b BUILD] [-m METADATA] [-r RENAME] [-v MOVES | -V MOVES]
#                        [-s SEED] [REPORT]
#
# METADATA, RENAME and MOVES are how many runs of each kind end in a kill
# (97, 22 and 12 by default; 0 leaves a kind out; -V MOVES runs them as root
# and leaves them out for another user; KILL_SERIES_KIND=0..3 in
# the environment keeps the metadata runs to ratings, labels, keyword ticks
# or descriptions). The figures (kills, kills mid-write, files checked,
# faults) go to REPORT (default kill-series.txt) and to the output.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=ci build= metadata=97 rename=22 moves=12 seed=$RANDOM
while getopts "p:b:m:r:v:V:s:" opt; do
  case $opt in
    p) preset=$OPTARG ;;
    b) build=$OPTARG ;;
    V) if [ "$(id -u)" -eq 0 ]; then moves=$OPTARG; else moves=0; fi ;;
    m) metadata=$OPTARG ;;
    r) rename=$OPTARG ;;
    v) moves=$OPTARG ;;
    s) seed=$OPTARG ;;
    *) echo "usage: $0 [-p PRESET | -b BUILD] [-m METADATA] [-r RENAME] [-v MOVES | -V MOVES] [-s SEED] [REPORT]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
report=$(realpath -m "${1:-kill-series.txt}")
build=${build:-$root/build/$preset}
series=$build/tools/road/road_kill_series
reader=$build/core/startup/core_startup_tests
for program in "$series" "$reader" "$build/bin/kelvra"; do
  [ -x "$program" ] || { echo "kill-series: no $program (tools/dev.sh build $preset)" >&2; exit 1; }
done
if [ "$moves" -gt 0 ] && [ "$(id -u)" -ne 0 ]; then
  echo "kill-series: the moves mount a tmpfs: run as root, or with -v 0" >&2
  exit 1
fi
for tool in Xvfb exiftool identify convert; do
  command -v "$tool" >/dev/null || { echo "kill-series: $tool is needed" >&2; exit 1; }
done
echo "kill-series: seed $seed; $metadata metadata, $rename rename and $moves move runs end in a kill"
KILL_SERIES_READER=$reader KILL_SERIES_METADATA=$metadata KILL_SERIES_RENAME=$rename KILL_SERIES_MOVES=$moves \
  KILL_SERIES_SEED=$seed KILL_SERIES_REPORT=$report "$series" --gtest_filter='*KillSeries.EveryKindOfWrite*'
