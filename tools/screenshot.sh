#!/usr/bin/env bash
# Shows a program as a person would see it: starts a virtual X display, runs
# the program on it, waits, saves the screen as a PNG and stops both.
#
#   tools/screenshot.sh [-w SECONDS] [-s WxH] OUT.png PROGRAM [ARGS...]
#
# The display has no window manager, so windows have no title bars. The
# program gets its own private XDG_RUNTIME_DIR. Needs Xvfb and python3.
#
# The picture is the display's frame buffer itself, which Xvfb keeps in a
# file (-fbdir), not what xwd reads back: Qt gives each window a colormap of
# its own, and xwd then pieces the screen together window by window and
# shows a window lying wholly inside another one (a pop-up over its window)
# as black.
set -euo pipefail

wait_secs=3
size=1280x800
while getopts "w:s:" opt; do
  case $opt in
    w) wait_secs=$OPTARG ;;
    s) size=$OPTARG ;;
    *) echo "usage: $0 [-w SECONDS] [-s WxH] OUT.png PROGRAM [ARGS...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
out=${1:?usage: $0 [-w SECONDS] [-s WxH] OUT.png PROGRAM [ARGS...]}
shift
[ $# -ge 1 ] || { echo "usage: $0 [-w SECONDS] [-s WxH] OUT.png PROGRAM [ARGS...]" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/screenshot.XXXXXX")
chmod 700 "$work"
xvfb_pid=
prog_pid=
# Asks a process to end and waits for it, up to 10 s; then kills it outright
# and says so, so that a process that will not end never holds the script.
stop() {
  local pid=$1 what=$2
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
    sleep 0.1
  done
  echo "screenshot: $what did not end 10 s after SIGTERM; killing it" >&2
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  [ -n "$prog_pid" ] && stop "$prog_pid" "the program"
  [ -n "$xvfb_pid" ] && stop "$xvfb_pid" "Xvfb"
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 700 "$work/fb"
# Xvfb takes the first display number nobody uses and writes it to the file
# once it listens, so two runs side by side never share a display.
Xvfb -displayfd 3 -screen 0 "${size}x24" -fbdir "$work/fb" -nolisten tcp \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
for _ in $(seq 100); do
  display=$(sed -n 's/^\([0-9][0-9]*\)$/\1/p' "$work/display" 2>/dev/null || true)
  [ -n "$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$display" ] || { echo "screenshot: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

mkdir -m 700 "$work/runtime"
DISPLAY=":$display" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$@" &
prog_pid=$!
sleep "$wait_secs"
if ! kill -0 "$prog_pid" 2>/dev/null; then
  echo "screenshot: the program ended before the picture was taken" >&2
fi

# A copy of the frame buffer as it is now (an XWD image: ZPixmap of 32 bits
# per pixel at depth 24), then the copy to PNG.
[ -e "$work/fb/Xvfb_screen0" ] || { echo "screenshot: Xvfb kept no frame buffer file" >&2; exit 1; }
cp "$work/fb/Xvfb_screen0" "$work/screen.xwd"

python3 "$(dirname "$0")/xwd-to-png.py" "$work/screen.xwd" "$out"
echo "screenshot: saved $out (${size}, display :$display)"
