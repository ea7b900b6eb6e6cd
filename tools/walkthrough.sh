#!/usr/bin/env bash
# Walks through Kelvra as a person would, on a virtual display: mouse and keys
# go through XTEST (xdotool), so they take the program's own input path.
# Saves a picture at each step into OUTDIR and checks what a person would see:
#
#   1-first-start.png   the browser window with the start-at-login question
#   2-window.png        the window once the question is answered
#   3-menu.png          the application menu open
#   4-about.png         the about box, its credits scrolling after 6 s
#   4b-legal.png        the about box after a click on Legal Notices
#   5-after-escape.png  Escape has closed the about box
#   5b-preferences.png  the preferences dialog that Ctrl+K opens
#   6-second-start.png  the next start, which asks nothing
#
# Then Ctrl+K (Preferences), closed with Escape and once more with Cancel,
# Ctrl+Q (Quit): the program ends by itself and has written its
# preferences. Last, SIGTERM with the about box open ends it too,
# preferences written.
#
#   tools/walkthrough.sh [-k KELVRA] OUTDIR [FOLDER]
#
# KELVRA defaults to build/dev/bin/kelvra; FOLDER to six generated JPEGs.
# The program gets a private HOME. Needs Xvfb, xdotool, python3 and, for the
# generated folder, ImageMagick's convert.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kelvra=$root/build/${KELVRA_PRESET:-dev}/bin/kelvra
while getopts "k:" opt; do
  case $opt in
    k) kelvra=$OPTARG ;;
    *) echo "usage: $0 [-k KELVRA] OUTDIR [FOLDER]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
out=${1:?usage: $0 [-k KELVRA] OUTDIR [FOLDER]}
folder=${2:-}
[ -x "$kelvra" ] || { echo "walkthrough: no program at $kelvra (tools/dev.sh build)" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/walkthrough.XXXXXX")
chmod 700 "$work"
xvfb_pid=
prog_pid=
cleanup() {
  [ -n "$prog_pid" ] && kill -9 "$prog_pid" 2>/dev/null && wait "$prog_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

home=$work/home
mkdir -p -m 700 "$home" "$home/runtime"
if [ -z "$folder" ]; then
  folder=$home/Pictures
  mkdir -p "$folder"
  for i in 1 2 3 4 5 6; do convert -size 1200x800 plasma:fractal "$folder/photo-$i.jpg"; done
fi
folder=$(cd "$folder" && pwd)

mkdir -m 700 "$work/fb"
Xvfb -displayfd 3 -screen 0 1280x800x24 -fbdir "$work/fb" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
for _ in $(seq 100); do
  display=$(sed -n 's/^\([0-9][0-9]*\)$/\1/p' "$work/display" 2>/dev/null || true)
  [ -n "$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$display" ] || { echo "walkthrough: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"

failures=0
check() { # check WHAT CONDITION...
  local what=$1
  shift
  if "$@"; then echo "  ok    $what"; else echo "  FAILED $what"; failures=$((failures + 1)); fi
}
shot() { python3 "$root/tools/xwd-to-png.py" "$work/fb/Xvfb_screen0" "$out/$1"; }
windows() { xdotool search --onlyvisible --pid "$prog_pid" 2>/dev/null | wc -l; }
# Waits up to 30 s for the program to show at least N windows.
wait_windows() {
  for _ in $(seq 300); do
    [ "$(windows)" -ge "$1" ] && return 0
    kill -0 "$prog_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# The top-left corner of the program's first window.
origin() { xdotool search --onlyvisible --pid "$prog_pid" | head -1 | xargs xdotool getwindowgeometry --shell | sed -n 's/^[XY]=//p' | tr '\n' ' '; echo; }
# The top-left corner of the program's smallest window (an alert).
alert_origin() {
  local w best= area= g
  for w in $(xdotool search --onlyvisible --pid "$prog_pid"); do
    g=$(xdotool getwindowgeometry --shell "$w")
    eval "$g"
    if [ -z "$area" ] || [ $((WIDTH * HEIGHT)) -lt "$area" ]; then area=$((WIDTH * HEIGHT)); best="$X $Y"; fi
  done
  echo "$best"
}
start() {
  HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_CACHE_HOME= \
    QT_QPA_PLATFORM=xcb "$kelvra" "$folder" >>"$work/kelvra.out" 2>&1 &
  prog_pid=$!
}
prefs=$home/.config/com.tovik.Kelvra.plist

echo "walkthrough: $kelvra on $folder, pictures in $out"
start
check "the first start shows the window and the start-at-login question" wait_windows 2
sleep 2
shot 1-first-start.png
# The question's No button, 99 pixels down and 238 across its window.
read -r ax ay < <(alert_origin)
xdotool mousemove $((ax + 238)) $((ay + 99)) click 1
sleep 1
check "answering the question leaves the browser window" test "$(windows)" -eq 1
shot 2-window.png

read -r x y < <(origin)
# The application menu is the first title of the window's menu bar, and
# About its first item.
xdotool mousemove $((x + 28)) $((y + 9)) click 1
sleep 1
shot 3-menu.png
xdotool mousemove $((x + 77)) $((y + 29)) click 1
check "About opens the about box: its picture, text and button windows" wait_windows 4
sleep 6
shot 4-about.png
# Legal Notices, on the button strip (the smallest window), 316 across and
# 13 down: the box stays and shows the legal part.
read -r sx sy < <(alert_origin)
xdotool mousemove $((sx + 316)) $((sy + 13)) click 1
sleep 1
check "a click on Legal Notices leaves the about box open" test "$(windows)" -eq 4
shot 4b-legal.png
xdotool key Escape
sleep 1
check "Escape closes the about box" test "$(windows)" -eq 1
shot 5-after-escape.png

xdotool key ctrl+k
sleep 2
check "the program still runs after Ctrl+K" kill -0 "$prog_pid"
check "Ctrl+K opens the preferences dialog" test "$(windows)" -ge 2
shot 5b-preferences.png
# Escape, with the pointer where the About item was, is Cancel.
xdotool key Escape
sleep 1
check "Escape closes the preferences dialog" test "$(windows)" -eq 1
xdotool key ctrl+k
sleep 2
check "Ctrl+K opens it again" test "$(windows)" -ge 2
# Its Cancel button, at the bottom right of the dialog (here the larger window).
dialog=$(for w in $(xdotool search --onlyvisible --pid "$prog_pid"); do
  eval "$(xdotool getwindowgeometry --shell "$w")"; echo "$((WIDTH * HEIGHT)) $w"; done | sort -n | tail -1 | cut -d' ' -f2)
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove --window "$dialog" $((WIDTH - 89)) $((HEIGHT - 26)) click 1
sleep 1
check "Cancel closes the preferences dialog" test "$(windows)" -eq 1
xdotool key ctrl+q
for _ in $(seq 100); do kill -0 "$prog_pid" 2>/dev/null || break; sleep 0.1; done
check "Ctrl+Q quits" sh -c "! kill -0 $prog_pid 2>/dev/null"
wait "$prog_pid" 2>/dev/null || true
prog_pid=
check "the preferences were written, with the question asked" grep -q RunOnStartupDialogDisplayed "$prefs"

start
wait_windows 1 || true
sleep 3
check "the second start asks nothing" test "$(windows)" -eq 1
shot 6-second-start.png

# A quit from the desktop (SIGTERM, as at logout) while the about box waits.
read -r x y < <(origin)
xdotool mousemove $((x + 28)) $((y + 9)) click 1
sleep 1
xdotool mousemove $((x + 77)) $((y + 29)) click 1
wait_windows 2 || true
rm -f "$prefs"
kill -TERM "$prog_pid"
for _ in $(seq 100); do kill -0 "$prog_pid" 2>/dev/null || break; sleep 0.1; done
check "SIGTERM while the about box is open ends the program" sh -c "! kill -0 $prog_pid 2>/dev/null"
wait "$prog_pid" 2>/dev/null || true
prog_pid=
check "and it wrote its preferences on the way out" test -s "$prefs"

if [ "$failures" -gt 0 ]; then
  echo "walkthrough: $failures step(s) failed; the program's output:" >&2
  grep -v '^<TestData' "$work/kelvra.out" | tail -40 >&2
  exit 1
fi
echo "walkthrough: every step as expected"
