#!/usr/bin/env bash
# Shows the download dialog as a person sees it: starts a virtual X display,
# makes a fake card (a DCIM folder of JPEG files), runs the download program
# on it, saves the Advanced layout, turns the first thumbnail left and saves
# it again, clicks Standard Dialog (bottom left of the dialog, which opens
# centred on the screen) and saves the Standard layout,
# then presses Return (Get Photos) and lists what landed in the target folder.
#
#   tools/fetchora-dialog-shots.sh [OUTDIR]     (default build/dialog-shots)
#
# Needs a built tree (tools/dev.sh build), Xvfb, xwd, ffmpeg and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/dialog-shots}
bin=build/${PRESET:-dev}/bin/fetchora
[ -x "$bin" ] || { echo "fetchora-dialog-shots: build the program first (tools/dev.sh build)" >&2; exit 1; }
mkdir -p "$out"

display=99
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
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
mkdir -p "$work/CARD/DCIM/100TEST01" "$work/target" "$work/runtime" "$work/config" "$work/data"
chmod 700 "$work/runtime"
n=1
for colour in red blue green orange purple teal; do
  ffmpeg -loglevel error -y -f lavfi -i "color=c=$colour:s=640x480" -frames:v 1 \
    "$work/CARD/DCIM/100TEST01/$(printf 'IMG_%04d.JPG' $n)"
  n=$((n + 1))
done

Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display}" ] && break; sleep 0.1; done

DISPLAY=":$display" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  QT_QPA_PLATFORM=xcb "$bin" params devType=volume "priDevId=$work/CARD" "targetDir=$work/target" \
  >"$work/program.log" 2>&1 &
prog_pid=$!

# shot NAME: the screen as OUT/NAME.png.
shot() {
  xwd -root -silent -display ":$display" >"$work/screen.xwd"
  python3 - "$work/screen.xwd" "$out/$1.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', data[:100])
header_size, fmt, width, height = h[0], h[2], h[4], h[5]
byte_order, bpp, bpl, ncolors = h[7], h[11], h[12], h[19]
step = bpp // 8
pixels = data[header_size + 12 * ncolors:]
rows = bytearray()
for y in range(height):
    line = pixels[y * bpl:y * bpl + width * step]
    rows.append(0)
    px = bytearray(width * 3)
    if byte_order == 0:
        px[0::3], px[1::3], px[2::3] = line[2::step], line[1::step], line[0::step]
    else:
        o = step - 3
        px[0::3], px[1::3], px[2::3] = line[o::step], line[o + 1::step], line[o + 2::step]
    rows += px
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(bytes(rows), 6)) + chunk(b'IEND', b'')
open(sys.argv[2], 'wb').write(png)
PY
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

sleep 6
shot advanced
# The first thumbnail, selected and turned a quarter left (Rotate Left
# under the grid).
click 308 318
click 228 636
sleep 1
shot advanced-rotated
click 250 688
sleep 2
shot standard
keys Return
sleep 5
echo "fetchora-dialog-shots: files in the target folder:"
find "$work/target" -type f | sed "s|$work/||" | sort
kill -0 "$prog_pid" 2>/dev/null && echo "fetchora-dialog-shots: the program is still running" ||
  echo "fetchora-dialog-shots: the program has ended"
