#!/usr/bin/env bash
# jpeg-compare-table.sh - jpeg-compare's worst ratio for each scale and layout, warm and in fresh processes.
#
# Usage: bench/jpeg-compare-table.sh JPEG_COMPARE [RUNS [FILE.jpg ...]]
#   JPEG_COMPARE  the built jpeg-compare (build/release/bench/jpeg-compare)
#   RUNS          fresh processes for each file and scale (default 5, three
#                 times as many for a small file); the median of their
#                 ratios counts
#   FILE.jpg      more files beside the generated corpus; without any, the
#                 camera files and other encoders' files of the test data
# Warm: one jpeg-compare run over every file, its medians of many decodes in
# one process. Fresh: for each file and each of 1, 1/2, 1/4 and 1/8, RUNS
# processes that each time their first decode of each decoder (our decoder's
# and libjpeg-turbo's; JPEG_COMPARE_RUNS=1, one scale a process), ours
# first in every other process and the reference's in the rest, as which
# goes first moves a fresh ratio by up to a tenth. Layouts
# are told from the file names the corpus is saved under: 4:2:0, 4:2:2,
# 4:4:0, 4:4:4, grey, CMYK (and YCCK), progressive, and small (the
# thumbnails, previews and camera file of 640x480 and less, whatever their
# layout, and the test data's or given files). Pin it to a core (taskset) on a
# quiet machine. With JPEG_TABLE_KEEP=folder the ratios of every file are
# kept there (warm.txt, fresh.txt: layout, scale, ratio, file).
set -euo pipefail

compare=${1:?usage: jpeg-compare-table.sh JPEG_COMPARE [RUNS [FILE.jpg ...]]}
runs=${2:-5}
shift $(($# < 2 ? $# : 2))
work=$(mktemp -d "${TMPDIR:-/tmp}/jpeg-compare-table.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A stop (Ctrl+C, a time-out's TERM) goes through the same cleanup.
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Generating the corpus times each case once too; that run is not counted.
JPEG_COMPARE_RUNS=1 JPEG_COMPARE_SAVE="$work" "$compare" >"$work/corpus.txt"
if [ $# -eq 0 ]; then
  root=$(cd "$(dirname "$0")/.." && pwd)
  set -- "$root"/fetchora/imagelibrary/media/tests/data/cameras/*.jpg \
    "$root"/fetchora/imagelibrary/metadata/tests/data/*.jpg \
    "$root"/formats/handlers/tests/data/*.jpg "$root"/formats/jpeg/tests/data/*.jpg
fi
files=("$work"/*.jpg "$@")

layout() {
  local name
  name=$(basename "$1")
  case "$name" in
    thumb-*|preview-*|camera-*) echo small; return ;;
  esac
  case "$1" in
    "$work"/*) ;;
    *) echo small; return ;;
  esac
  case "$name" in
    *progressive*) echo progressive ;;
    *cmyk*|*ycck*) echo CMYK ;;
    *grey*) echo grey ;;
    *444*) echo 4:4:4 ;;
    *440*) echo 4:4:0 ;;
    *422*) echo 4:2:2 ;;
    *) echo 4:2:0 ;;
  esac
}

# Lines "layout scale ratio".
: >"$work/warm.txt"
"$compare" "${files[@]}" 2>/dev/null | while read -r line; do
  set -- $line
  file=$1 scale=$2
  ratio=$(awk '{for (i = 1; i <= NF; ++i) if ($i == "ratio") print $(i + 1)}' <<<"$line")
  [ -n "$ratio" ] && echo "$(layout "$file") $scale $ratio $(basename "$file")" >>"$work/warm.txt"
done

: >"$work/fresh.txt"
for file in "${files[@]}"; do
  # A small file's fresh processes spread by a third around their median,
  # and cost little: they run three times as often.
  n=$runs
  [ "$(layout "$file")" = small ] && n=$((runs * 3))
  for scale in 1 2 4 8; do
    ratios=()
    for ((i = 0; i < n; ++i)); do
      first=ours
      ((i % 2 == 0)) || first=turbo
      r=$(JPEG_COMPARE_FIRST=$first JPEG_COMPARE_RUNS=1 JPEG_COMPARE_SCALES=$scale "$compare" "$file" 2>/dev/null |
          awk '{for (i = 1; i <= NF; ++i) if ($i == "ratio") print $(i + 1)}')
      [ -n "$r" ] && ratios+=("$r")
    done
    [ ${#ratios[@]} -gt 0 ] || continue
    median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
    name=full
    [ "$scale" = 1 ] || name=1/$scale
    echo "$(layout "$file") $name $median $(basename "$file")" >>"$work/fresh.txt"
  done
done

if [ -n "${JPEG_TABLE_KEEP:-}" ]; then
  mkdir -p "$JPEG_TABLE_KEEP"
  cp "$work/warm.txt" "$work/fresh.txt" "$JPEG_TABLE_KEEP/"
fi

for kind in warm fresh; do
  echo "$kind: worst ratio of our decode to libjpeg-turbo's (lower is faster)"
  awk '{ key = $1 " " $2; if (!(key in worst) || $3 > worst[key]) { worst[key] = $3; file[key] = $4 } layouts[$1] = 1 }
       END {
         printf "  %-12s %7s %7s %7s %7s\n", "layout", "full", "1/2", "1/4", "1/8"
         n = split("4:2:0 4:2:2 4:4:0 4:4:4 grey CMYK progressive small", order, " ")
         for (i = 1; i <= n; ++i) {
           l = order[i]
           if (!(l in layouts)) continue
           printf "  %-12s", l
           m = split("full 1/2 1/4 1/8", scales, " ")
           for (j = 1; j <= m; ++j) {
             k = l " " scales[j]
             if (k in worst) printf " %7.3f", worst[k]; else printf " %7s", "-"
           }
           printf "\n"
         }
         # The goals: at most 1.0 at full size, 1/2 and 1/4, 0.9 at 1/8.
         printf "  the worst files over their goal:"
         for (k in file) {
           goal = k ~ / 1\/8$/ ? 0.9 : 1.0
           if (worst[k] > goal) printf " %s %s (%s)", k, file[k], worst[k]
         }
         printf "\n"
       }' "$work/$kind.txt"
done
