#!/usr/bin/env bash
# Shows the download dialog as a person sees it: starts a virtual X display,
# makes a fake card (a DCIM folder of JPEG files), runs the download program
# on it, saves the Advanced layout, turns the first thumbnail left and saves
# it again, scrolls to the movie at the end of the card, opens it in its
# cell with a double click and saves it twice while it plays, clicks Standard Dialog (bottom left of the dialog, which opens
# centred on the screen) and saves the Standard layout,
# then presses Return (Get Photos) and lists what landed in the target folder.
#
#   tools/fetchora-dialog-shots.sh [OUTDIR]     (default build/dialog-shots)
#
# Needs a built tree (tools/dev.sh build), Xvfb, ffmpeg and python3. The
# pictures are Xvfb's frame buffer, as in tools/screenshot.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/dialog-shots}
bin=build/${PRESET:-dev}/bin/fetchora
[ -x "$bin" ] || { echo "fetchora-dialog-shots: build the program first (tools/dev.sh build)" >&2; exit 1; }
mkdir -p "$out"

work=$(mktemp -d "${TMPDIR:-/tmp}/dialog-shots.XXXXXX")
chmod 700 "$work"
xvfb_pid= prog_pid=
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null && wait "$prog_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The fake card.
mkdir -p "$work/CARD/DCIM/100TEST01" "$work/target" "$work/runtime" "$work/config" "$work/data" \
  "$work/fb"
chmod 700 "$work/runtime" "$work/fb"
n=1
for colour in red blue green orange purple teal; do
  ffmpeg -loglevel error -y -f lavfi -i "color=c=$colour:s=640x480" -frames:v 1 \
    "$work/CARD/DCIM/100TEST01/$(printf 'IMG_%04d.JPG' $n)"
  n=$((n + 1))
done
# A movie whose frames show their own time, to see it play in its cell.
ffmpeg -loglevel error -y -f lavfi -i "testsrc=duration=30:size=320x240:rate=25" -c:v mpeg4 \
  "$work/CARD/DCIM/100TEST01/MVI_0007.MOV"

# Xvfb takes a free display number and writes it to the file once it listens.
Xvfb -displayfd 3 -screen 0 1280x800x24 -fbdir "$work/fb" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
for _ in $(seq 100); do
  display=$(sed -n 's/^\([0-9][0-9]*\)$/\1/p' "$work/display" 2>/dev/null || true)
  [ -n "$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$display" ] || { echo "fetchora-dialog-shots: Xvfb did not start" >&2; exit 1; }

DISPLAY=":$display" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  QT_QPA_PLATFORM=xcb "$bin" params devType=volume "priDevId=$work/CARD" "targetDir=$work/target" \
  >"$work/program.log" 2>&1 &
prog_pid=$!

# shot NAME: the screen as OUT/NAME.png.
shot() {
  [ -e "$work/fb/Xvfb_screen0" ] || { echo "fetchora-dialog-shots: Xvfb kept no frame buffer file" >&2; exit 1; }
  cp "$work/fb/Xvfb_screen0" "$work/screen.xwd"
  python3 tools/xwd-to-png.py "$work/screen.xwd" "$out/$1.png"
  echo "fetchora-dialog-shots: saved $out/$1.png"
}

# keys KEYSYM...: presses the keys together through the XTEST extension,
# with the pointer over the middle of the screen (no window manager: the
# keyboard follows the pointer).
keys() {
  DISPLAY=":$display" python3 - "$@" <<'PY'
import ctypes, sys, time
x11 = ctypes.CDLL('libX11.so.6'); xtst = ctypes.CDLL('libXtst.so.6')
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XStringToKeysym.restype = ctypes.c_ulong
dpy = ctypes.c_void_p(x11.XOpenDisplay(None))
xtst.XTestFakeMotionEvent(dpy, 0, 640, 400, 0)
codes = [x11.XKeysymToKeycode(dpy, ctypes.c_ulong(x11.XStringToKeysym(k.encode()))) for k in sys.argv[1:]]
for c in codes:
    xtst.XTestFakeKeyEvent(dpy, c, 1, 0)
for c in reversed(codes):
    xtst.XTestFakeKeyEvent(dpy, c, 0, 0)
x11.XFlush(dpy)
time.sleep(0.2)
x11.XCloseDisplay(dpy)
PY
}

# click X Y: a left click at the screen position.
click() {
  DISPLAY=":$display" python3 - "$@" <<'PY'
import ctypes, sys, time
x11 = ctypes.CDLL('libX11.so.6'); xtst = ctypes.CDLL('libXtst.so.6')
x11.XOpenDisplay.restype = ctypes.c_void_p
dpy = ctypes.c_void_p(x11.XOpenDisplay(None))
xtst.XTestFakeMotionEvent(dpy, 0, int(sys.argv[1]), int(sys.argv[2]), 0)
x11.XFlush(dpy); time.sleep(0.2)
xtst.XTestFakeButtonEvent(dpy, 1, 1, 0)
xtst.XTestFakeButtonEvent(dpy, 1, 0, 0)
x11.XFlush(dpy); time.sleep(0.2)
x11.XCloseDisplay(dpy)
PY
}

# dclick X Y: a left double click at the screen position.
dclick() {
  DISPLAY=":$display" python3 - "$@" <<'PY'
import ctypes, sys, time
x11 = ctypes.CDLL('libX11.so.6'); xtst = ctypes.CDLL('libXtst.so.6')
x11.XOpenDisplay.restype = ctypes.c_void_p
dpy = ctypes.c_void_p(x11.XOpenDisplay(None))
xtst.XTestFakeMotionEvent(dpy, 0, int(sys.argv[1]), int(sys.argv[2]), 0)
x11.XFlush(dpy); time.sleep(0.2)
for _ in range(2):
    xtst.XTestFakeButtonEvent(dpy, 1, 1, 0)
    xtst.XTestFakeButtonEvent(dpy, 1, 0, 0)
    x11.XFlush(dpy); time.sleep(0.05)
time.sleep(0.2)
x11.XCloseDisplay(dpy)
PY
}

sleep 6
shot advanced
# The first thumbnail, selected and turned a quarter left (Rotate Left
# under the grid).
click 308 318
click 228 636
sleep 1
shot advanced-rotated
# The movie, the last thumbnail: End selects it and scrolls it into view; a
# double click on its picture opens it in its cell and it plays.
keys End
sleep 1
shot video-cell
dclick 290 510
sleep 3
shot video-playing
sleep 2
shot video-playing-later
click 250 688
sleep 2
shot standard
keys Return
sleep 5
echo "fetchora-dialog-shots: files in the target folder:"
find "$work/target" -type f | sed "s|$work/||" | sort
kill -0 "$prog_pid" 2>/dev/null && echo "fetchora-dialog-shots: the program is still running" ||
  echo "fetchora-dialog-shots: the program has ended"
