#!/usr/bin/env bash
# Shows the browser window working on a real folder, as a person would use
# it, on a virtual display: mouse and keys go through XTEST (xdotool), so
# they take the program's own input path. Saves a picture at each step:
#
#   1-browser.png    the window on the folder: panels, tool bar, path bar,
#                    thumbnails and status text
#   2-selected.png   the first item clicked, then Right: the second selected
#   3-folder.png     a double-click on the folder "Holiday" has opened it
#   4-back.png       the Back button has returned to the folder
#   5-details.png    Ctrl+backslash has switched the content to details
#   6-list.png       once more: the list view, its column header over the rows
#   7-search.png     back in thumbnails, "beach" typed in the quick-search
#                    field and Return: the search bar over the results
#   8-quickmenu.png  the quick-search field's menu button: the criteria, the
#                    recent search "beach" and Clear Recent Search Menu
#   9-cleared.png    the menu closed, a click on the clear mark at the
#                    field's right end: the field is empty
#
# Each step must change the picture; the pictures are for a person to check.
#
#   tools/browser-walkthrough.sh [-k KELVRA] OUTDIR [FOLDER]
#
# KELVRA defaults to build/dev/bin/kelvra. FOLDER defaults to a generated
# one: the folder "Holiday" (three photos) and eight photos. The program
# gets a private HOME. Needs Xvfb, xdotool, python3 and ImageMagick.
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
[ -x "$kelvra" ] || { echo "browser-walkthrough: no program at $kelvra (tools/dev.sh build)" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/browser-walkthrough.XXXXXX")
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
  mkdir -p "$folder/Holiday"
  for i in 1 2 3 4 5 6 7 8; do convert -size 640x480 plasma:fractal "$folder/photo-$i.jpg"; done
  for i in 1 2 3; do convert -size 480x640 gradient:skyblue-navy "$folder/Holiday/beach-$i.jpg"; done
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
[ -n "$display" ] || { echo "browser-walkthrough: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"

failures=0
check() { # check WHAT CONDITION...
  local what=$1
  shift
  if "$@"; then echo "  ok    $what"; else echo "  FAILED $what"; failures=$((failures + 1)); fi
}
shot() { python3 "$root/tools/xwd-to-png.py" "$work/fb/Xvfb_screen0" "$out/$1"; }
differs() { ! cmp -s "$out/$1" "$out/$2"; }
windows() { xdotool search --onlyvisible --pid "$prog_pid" 2>/dev/null | wc -l; }
wait_windows() {
  for _ in $(seq 300); do
    [ "$(windows)" -ge "$1" ] && return 0
    kill -0 "$prog_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# The top-left corner of the program's largest window (the browser) and of
# its smallest (an alert).
corner() {
  local w best= area= g
  for w in $(xdotool search --onlyvisible --pid "$prog_pid"); do
    g=$(xdotool getwindowgeometry --shell "$w")
    eval "$g"
    if [ -z "$area" ] || { [ "$1" = big ] && [ $((WIDTH * HEIGHT)) -gt "$area" ]; } ||
      { [ "$1" = small ] && [ $((WIDTH * HEIGHT)) -lt "$area" ]; }; then
      area=$((WIDTH * HEIGHT))
      best="$X $Y"
    fi
  done
  echo "$best"
}

echo "browser-walkthrough: $kelvra on $folder, pictures in $out"
HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_CACHE_HOME= \
  QT_QPA_PLATFORM=xcb "$kelvra" "$folder" >>"$work/kelvra.out" 2>&1 &
prog_pid=$!
check "the program shows its window" wait_windows 1
sleep 2
# The first start asks whether to start at login: No (238, 99 in the alert).
if [ "$(windows)" -ge 2 ]; then
  read -r ax ay < <(corner small)
  xdotool mousemove $((ax + 238)) $((ay + 99)) click 1
  sleep 1
fi
sleep "${BROWSER_WALKTHROUGH_SETTLE:-4}"
shot 1-browser.png
read -r x y < <(corner big)

# Places inside the window, from its top-left corner.
first_x=${FIRST_X:-330} first_y=${FIRST_Y:-170}   # the first thumbnail: the folder
back_x=${BACK_X:-14} back_y=${BACK_Y:-36}          # the Back button
search_x=${SEARCH_X:-600} search_y=${SEARCH_Y:-35} # the quick-search field
menu_x=${MENU_X:-514} clear_x=${CLEAR_X:-692}      # its menu button and clear mark

xdotool mousemove $((x + first_x)) $((y + first_y)) click 1
sleep 0.5
xdotool key Right
sleep 1
shot 2-selected.png
check "Right moves the selection" differs 1-browser.png 2-selected.png

xdotool mousemove $((x + first_x)) $((y + first_y)) click --repeat 2 --delay 80 1
sleep 3
shot 3-folder.png
check "a double-click opens the folder" differs 2-selected.png 3-folder.png

xdotool mousemove $((x + back_x)) $((y + back_y)) click 1
sleep 3
shot 4-back.png
check "Back returns to the folder" differs 3-folder.png 4-back.png

xdotool key ctrl+backslash
sleep 2
shot 5-details.png
check "Ctrl+backslash switches to details" differs 4-back.png 5-details.png

xdotool key ctrl+backslash
sleep 2
shot 6-list.png
check "Ctrl+backslash again switches to the list with its header" differs 5-details.png 6-list.png

xdotool key ctrl+backslash
sleep 1
xdotool mousemove $((x + search_x)) $((y + search_y)) click 1
sleep 0.5
xdotool type --delay 60 beach
xdotool key Return
sleep 4
shot 7-search.png
check "a quick search shows its results under the search bar" differs 6-list.png 7-search.png

xdotool mousemove $((x + menu_x)) $((y + search_y)) click 1
sleep 2
shot 8-quickmenu.png
check "the quick-search menu opens from its button" differs 7-search.png 8-quickmenu.png
xdotool key Escape
sleep 1
xdotool mousemove $((x + clear_x)) $((y + search_y)) click 1
sleep 2
shot 9-cleared.png
check "the clear mark empties the quick-search field" differs 8-quickmenu.png 9-cleared.png
check "the program still runs" kill -0 "$prog_pid"

if [ "$failures" -gt 0 ]; then
  echo "browser-walkthrough: $failures step(s) failed; the program's output:" >&2
  tail -40 "$work/kelvra.out" >&2
  exit 1
fi
echo "browser-walkthrough: every step changed the picture; look at them"
